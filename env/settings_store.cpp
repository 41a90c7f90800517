#include "env/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "env/hive_tree.h"
#include "env/reg_file.h"

namespace kestrine {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void FailIo(std::string_view what, const fs::path& path, int error) {
    throw ERegistryException(std::string(what) + " '" + path.string() +
                             "': " + std::strerror(error));
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return fd_; }
    int Close() {
        const int r = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return r;
    }

  private:
    int fd_;
};

// Writers take "<file>.lock" exclusively. The lock file stays: removing it would let two
// writers hold locks on different files.
class FileLock {
  public:
    explicit FileLock(const fs::path& file)
        : path_(WithSuffix(file, ".lock")),
          fd_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_.Get() < 0) FailIo("Cannot open lock file", path_, errno);
        while (::flock(fd_.Get(), LOCK_EX) != 0) {
            if (errno != EINTR) FailIo("Cannot lock", path_, errno);
        }
    }

  private:
    fs::path path_;
    Fd fd_;
};

fs::path Folder(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// What a regular file holds, up to the size cap.
struct FileBytes {
    std::string bytes;
    bool tooLarge = false;
};

// The file; nullopt when it does not exist. Raises ERegistryException when it cannot be read,
// and for anything but a regular file: a FIFO or a device could block or never end.
std::optional<FileBytes> ReadFileBytes(const fs::path& file) {
    // Non-blocking, so that a FIFO in the file's place cannot stall the open.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        FailIo("Cannot read settings file", file, errno);
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) FailIo("Cannot read settings file", file, errno);
    if (!S_ISREG(st.st_mode)) {
        throw ERegistryException("Cannot read settings file '" + file.string() +
                                 "': not a regular file");
    }
    FileBytes result;
    if (st.st_size > static_cast<off_t>(SettingsStore::MaxFileBytes)) {
        result.tooLarge = true;
        return result;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) return result;
        if (n < 0) {
            if (errno == EINTR) continue;
            FailIo("Cannot read settings file", file, errno);
        }
        // The file may grow while it is read: the cap holds for what is read.
        if (result.bytes.size() + static_cast<std::size_t>(n) > SettingsStore::MaxFileBytes) {
            result.bytes.clear();
            result.tooLarge = true;
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Raises ERegistryException for a file that is too large or cannot be parsed.
Hive ParseFileBytes(const FileBytes& file, std::string_view rootName) {
    if (file.tooLarge) {
        throw ERegistryException("the file is larger than " +
                                 std::to_string(SettingsStore::MaxFileBytes) + " bytes");
    }
    return ParseRegFile(file.bytes, rootName);
}

// The file that a path names, through any symbolic links in its last part; a save replaces
// that file and leaves the links. A loop of links is left for the open to report.
fs::path LinkTarget(const fs::path& file) {
    fs::path target = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : Folder(target) / next;
    }
    return target;
}

void SyncFolder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) FailIo("Cannot open folder", folder, errno);
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) FailIo("Cannot sync folder", folder, errno);
}

// Renames the file to "<file>.corrupt-<UTC time>[-n]", never over another file. Call with the
// lock held.
fs::path MoveAside(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    for (int n = 1;; ++n) {
        std::string suffix = std::string(".corrupt-") + stamp;
        if (n > 1) suffix += "-" + std::to_string(n);
        const fs::path aside = WithSuffix(file, suffix);
        struct stat st;
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(file.c_str(), aside.c_str()) != 0) {
            FailIo("Cannot move aside unreadable settings file", file, errno);
        }
        SyncFolder(Folder(file));
        return aside;
    }
}

// The file as a writer holding the lock sees it; an unparseable file is moved aside, so that
// the save that follows cannot destroy it.
Hive ReadLocked(const fs::path& file, std::string_view rootName, std::ostream& diag) {
    const auto bytes = ReadFileBytes(file);
    if (!bytes) return Hive();
    try {
        return ParseFileBytes(*bytes, rootName);
    } catch (const ERegistryException& e) {
        const fs::path aside = MoveAside(file);
        diag << "Settings file '" << file.string() << "' cannot be read (" << e.Message()
             << "); it was moved to '" << aside.string() << "' and its settings start empty."
             << std::endl;
        return Hive();
    }
}

// Temporary files of writers that died before their rename; only a lock holder may call this.
void RemoveStaleTemporaries(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(Folder(file), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void WriteAll(int fd, std::string_view data, const fs::path& path) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            FailIo("Cannot write settings file", path, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplaceFile(const fs::path& file, std::string_view contents,
                 const std::function<void()>& beforeReplace) {
    const fs::path temp = WithSuffix(file, ".tmp-" + std::to_string(::getpid()));
    try {
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (fd.Get() < 0) FailIo("Cannot create settings file", temp, errno);
        struct stat old;
        if (::stat(file.c_str(), &old) == 0) ::fchmod(fd.Get(), old.st_mode & 07777);
        WriteAll(fd.Get(), contents, temp);
        if (::fsync(fd.Get()) != 0) FailIo("Cannot write settings file", temp, errno);
        if (fd.Close() != 0) FailIo("Cannot write settings file", temp, errno);
        if (beforeReplace) beforeReplace();
        if (::rename(temp.c_str(), file.c_str()) != 0) {
            FailIo("Cannot replace settings file", file, errno);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    SyncFolder(Folder(file));
}

}  // namespace

SettingsStore::SettingsStore(fs::path file, std::string rootName, bool readOnly, std::ostream& diag)
    : file_(std::move(file)), rootName_(std::move(rootName)), readOnly_(readOnly), diag_(&diag) {
    try {
        const auto bytes = ReadFileBytes(file_);
        if (!bytes) return;
        try {
            hive_ = ParseFileBytes(*bytes, rootName_);
        } catch (const ERegistryException& e) {
            if (readOnly_) {
                diag << "Settings file '" << file_.string() << "' cannot be read (" << e.Message()
                     << "); its settings are ignored." << std::endl;
                return;
            }
            // Under the lock: another process may have replaced the file meanwhile.
            const fs::path target = LinkTarget(file_);
            FileLock lock(target);
            hive_ = ReadLocked(target, rootName_, diag);
        }
    } catch (const ERegistryException& e) {
        // Told once: every save would meet the same file, and replacing what could not be read
        // (a file this user may not read, a device) could destroy it.
        diag << e.Message() << "; the settings start empty"
             << (readOnly_ ? "." : ", and the settings of this run are not saved.") << std::endl;
        hive_ = Hive();
        unread_ = true;
    }
}

void SettingsStore::Save() {
    if (readOnly_ || unread_ || !hive_.HasChanges()) return;
    const fs::path target = LinkTarget(file_);
    // Replacing a FIFO or a device (or /dev/null, put there to keep no settings) would destroy
    // what the user put there; one that was there at load has been reported then.
    if (struct stat st; ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *diag_ << "Settings file '" << file_.string()
               << "' is not a regular file; the settings of this run are not saved." << std::endl;
        return;
    }
    const fs::path folder = Folder(target);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throw ERegistryException("Cannot create folder '" + folder.string() + "': " + ec.message());
    }
    FileLock lock(target);
    RemoveStaleTemporaries(target);
    Hive merged = ReadLocked(target, rootName_, *diag_);
    for (const detail::Change& change : hive_.impl_->changes)
        merged.impl_->Apply(change);
    const std::string contents = FormatRegFile(merged, rootName_);
    // A file past the cap would be moved aside by the next load, with the settings of every
    // program that shares it: it stays as it is, and this run's changes stay in Root().
    if (contents.size() > MaxFileBytes) {
        if (!reportedTooLarge_) {
            reportedTooLarge_ = true;
            *diag_ << "Settings file '" << file_.string() << "' would grow to " << contents.size()
                   << " bytes, more than the " << MaxFileBytes
                   << " that can be read back; it is kept as it is and the settings of this run "
                      "are not saved."
                   << std::endl;
        }
        return;
    }
    ReplaceFile(target, contents, beforeReplace_);
    hive_ = std::move(merged);
}

SettingsPaths DefaultSettingsPaths() {
    const auto env = [](const char* name) -> std::optional<fs::path> {
        const char* v = std::getenv(name);
        if (!v || !*v) return std::nullopt;
        return fs::path(v);
    };
    SettingsPaths paths;
    if (auto user = env("KESTRINE_USER_REGISTRY")) {
        paths.User = *user;
    } else {
        // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
        fs::path config;
        if (auto xdg = env("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) {
            config = *xdg;
        } else if (auto home = env("HOME")) {
            config = *home / ".config";
        } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
            config = fs::path(pw->pw_dir) / ".config";
        }
        paths.User = config / "Marrowfield" / "user.reg";
    }
    paths.Machine = env("KESTRINE_MACHINE_REGISTRY").value_or("/etc/xdg/Marrowfield/machine.reg");
    return paths;
}

}  // namespace kestrine
