#include "env/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The whole file; nullopt when it does not exist. Raises ERegistryException when it cannot be
// read.
std::optional<std::string> ReadFileBytes(const fs::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        FailIo("Cannot read settings file", file, errno);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) return bytes;
        if (n < 0) {
            if (errno == EINTR) continue;
            FailIo("Cannot read settings file", file, errno);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

fs::path Folder(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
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
        return ParseRegFile(*bytes, rootName);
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
            hive_ = ParseRegFile(*bytes, rootName_);
        } catch (const ERegistryException& e) {
            if (readOnly_) {
                diag << "Settings file '" << file_.string() << "' cannot be read (" << e.Message()
                     << "); its settings are ignored." << std::endl;
                return;
            }
            // Under the lock: another process may have replaced the file meanwhile.
            FileLock lock(file_);
            hive_ = ReadLocked(file_, rootName_, diag);
        }
    } catch (const ERegistryException& e) {
        diag << e.Message() << "; the settings start empty." << std::endl;
        hive_ = Hive();
    }
}

void SettingsStore::Save() {
    if (readOnly_ || !hive_.HasChanges()) return;
    const fs::path folder = Folder(file_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throw ERegistryException("Cannot create folder '" + folder.string() + "': " + ec.message());
    }
    FileLock lock(file_);
    RemoveStaleTemporaries(file_);
    Hive merged = ReadLocked(file_, rootName_, *diag_);
    for (const detail::Change& change : hive_.impl_->changes)
        merged.impl_->Apply(change);
    ReplaceFile(file_, FormatRegFile(merged, rootName_), beforeReplace_);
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
