#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "env/hive.h"

// The settings store: registry hives kept in files of the registry export text format.
namespace kestrine {

// A hive backed by a file. Loading never fails: an absent file is an empty hive; a file that
// cannot be parsed or is larger than MaxFileBytes is renamed aside ("<name>.corrupt-<UTC
// time>") with a message on diag, leaving an empty hive; a file that cannot be read (anything
// but a regular file: a folder, a FIFO, a device; one this user may not read) is reported once,
// read as an empty hive and never written: its saves do nothing. Save locks the file (an
// advisory lock on "<file>.lock"), re-reads it, replays this run's changes onto it and
// replaces it atomically, keeping the file's mode; it raises ERegistryException when the file
// cannot be written. A save whose file would be larger than MaxFileBytes leaves the
// file as it is and says so on diag, once a store. A symbolic link is followed: the file it leads
// to is the one locked, moved aside and replaced, and the link stays.
class SettingsStore {
  public:
    // Far above any real settings file; a larger one is not read.
    static constexpr std::size_t MaxFileBytes = std::size_t{16} << 20;

    SettingsStore(std::filesystem::path file, std::string rootName, bool readOnly,
                  std::ostream& diag);

    Hive& Root() { return hive_; }
    const Hive& Root() const { return hive_; }
    const std::filesystem::path& File() const { return file_; }
    bool ReadOnly() const { return readOnly_; }
    // Does nothing when nothing changed or the store is read-only. Afterwards Root() is the
    // merged hive, so pointers into it do not survive a save; a save refused for its size
    // leaves Root() and its changes as they were.
    void Save();

    // Test hook: runs after the new contents are safely in the temporary file and before that
    // file replaces the settings file.
    void SetBeforeReplaceHookForTest(std::function<void()> hook) {
        beforeReplace_ = std::move(hook);
    }

  private:
    std::filesystem::path file_;
    std::string rootName_;
    bool readOnly_;
    std::ostream* diag_;
    Hive hive_;
    std::function<void()> beforeReplace_;
    bool reportedTooLarge_ = false;
    bool unread_ = false;  // the file could not be read at load
};

// The two hives of a run: the user's settings (read and written) and the machine's (read
// only). Paths from KESTRINE_USER_REGISTRY and KESTRINE_MACHINE_REGISTRY, otherwise
// $XDG_CONFIG_HOME/Marrowfield/user.reg (default ~/.config) and /etc/xdg/Marrowfield/machine.reg.
struct SettingsPaths {
    std::filesystem::path User;
    std::filesystem::path Machine;
};
SettingsPaths DefaultSettingsPaths();

}  // namespace kestrine
