#include "env/app_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kestrine {
namespace {

constexpr std::string_view kCurrentVersionKey = R"(Software\Microsoft\Windows\CurrentVersion)";

// An unset variable reads the same as an empty one; building a string from the null pointer would
// be undefined.
std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Home() {
    return EnvText("HOME");
}

// The folder named by key in user-dirs.dirs ("$HOME/..." or an absolute path), else
// $HOME/<fallback>; "" without a home.
std::string XdgUserDir(std::string_view key, std::string_view fallback) {
    const std::string home = Home();
    std::string config = EnvText("XDG_CONFIG_HOME");
    // The default that the XDG convention gives for an unset configuration folder. If the file
    // cannot be opened, the loop below ends at once and the fallback is used.
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t eq = line.find('=');
            if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
            // The key must match exactly up to the "=", with no trimming of blanks.
            if (std::string_view(line).substr(0, eq) != key) continue;
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            // With a home of /home/u, "$HOME/Desktop" loses its first five characters and becomes
            // /home/u/Desktop.
            if (value.starts_with("$HOME")) {
                if (home.empty()) return {};
                value = home + value.substr(5);
            }
            // A relative value is ignored and the search goes on, so the first line with an
            // absolute path for the key wins.
            if (value.starts_with('/')) return value;
        }
    }
    if (home.empty()) return {};
    return home + "/" + std::string(fallback);
}

// The fallback serves a missing key, an empty value and a failed read alike. It is returned as
// given, so callers must pass it with its closing "/".
std::string FolderFromRegistry(const Hive& machine, std::string_view name,
                               std::string_view fallback) {
    if (!machine.KeyExists(kCurrentVersionKey)) return std::string(fallback);
    try {
        const std::string text = ReadText(machine, kCurrentVersionKey, name);
        // An absent or empty value would make the root folder the programs folder.
        if (text.empty()) return std::string(fallback);
        return AddTrailingBackslash(text);
    } catch (const ERegistryException&) {
        return std::string(fallback);
    }
}

// Changes bytes in place and leaves those outside a-z alone, so an offset found in the result is
// valid in the original too. FindMakerFolder relies on this.
std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace

std::string PosixPathsPlatform::DesktopFolder() const {
    return XdgUserDir("XDG_DESKTOP_DIR", "Desktop");
}

std::string PosixPathsPlatform::DocumentsFolder() const {
    return XdgUserDir("XDG_DOCUMENTS_DIR", "Documents");
}

std::string PosixPathsPlatform::ExecutablePath() const {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A link that cannot be read gives "" instead of an exception.
    return ec ? std::string() : exe.string();
}

std::string AddTrailingBackslash(std::string_view path) {
    std::string out(path);
    // Empty stays empty, so an unknown folder does not turn into the root folder.
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

std::string FileBaseName(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // Looked for only after the folder is cut off, so a dot in a folder name does no harm. Only
    // the last extension goes: "/opt/a.b/app.tar.gz" gives "app.tar".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string AppRegistryKey(std::string_view appName, const PathsPlatform& platform) {
    const std::string name = appName.empty() ? platform.ExecutablePath() : std::string(appName);
    return R"(Software\Marrowfield\)" + FileBaseName(name);
}

std::string FindMakerFolder(std::string_view programFilesFolder, std::string_view exeFolder) {
    const std::string upper = ToUpperAscii(exeFolder);
    // The order sets the priority: the second name is tried only if the first occurs nowhere in
    // the path. "/opt/7mf/bin/" gives "/opt/7mf/". The fallback needs programFilesFolder to end
    // with "/".
    for (std::string_view name : {"MARROWFIELD", "7MF"}) {
        const std::size_t at = upper.find(name);
        // Names are case-sensitive here: keep the folder's own spelling.
        if (at != std::string::npos)
            return std::string(exeFolder.substr(0, at + name.size())) + "/";
    }
    return std::string(programFilesFolder) + "Marrowfield/";
}

std::string HelpFolder(std::string_view exeFolder) {
    const std::string beside = std::string(exeFolder) + "Help";
    if (exeFolder.empty()) return beside;
    const auto hasPage = [](const std::filesystem::path& folder) {
        std::error_code ec;
        return std::filesystem::is_regular_file(folder / "Index.htm", ec);
    };
    if (hasPage(beside)) return beside;
    const std::filesystem::path shared =
        (std::filesystem::path(exeFolder) / "../share/kestrine/Help").lexically_normal();
    return hasPage(shared) ? shared.string() : beside;
}

std::string GetProgramFilesFolder(const Hive& machine) {
    return FolderFromRegistry(machine, "ProgramFilesDir", "/opt/");
}

std::string GetCommonFilesFolder(const Hive& machine) {
    return FolderFromRegistry(machine, "CommonFilesDir", "/opt/Common Files/");
}

std::string GetMyDocumentsFolder(const PathsPlatform& platform) {
    std::string folder = platform.DocumentsFolder();
    if (folder.empty()) throw EPathError("Could not find My Documents folder location.");
    return folder;
}

AppPaths ResolveAppPaths(const PathsPlatform& platform, const Hive& machine) {
    AppPaths paths;
    paths.DesktopFolder = AddTrailingBackslash(platform.DesktopFolder());
    paths.WindowsFolder = platform.WindowsFolder();
    paths.SystemFolder = platform.SystemFolder();
    paths.ProgramFilesFolder = GetProgramFilesFolder(machine);
    paths.CommonFilesFolder = GetCommonFilesFolder(machine);
    const std::string exe = platform.ExecutablePath();
    paths.ExeBaseName = FileBaseName(exe);
    // Keeps the closing "/". With no slash, or an empty path, npos + 1 wraps to 0 and the folder
    // is empty.
    paths.ExeFolder = exe.substr(0, exe.find_last_of('/') + 1);
    // May throw, and does so before any folder has been created.
    paths.MyDocumentsFolder = AddTrailingBackslash(GetMyDocumentsFolder(platform));
    paths.UserFolder = paths.MyDocumentsFolder + "Marrowfield/" + paths.ExeBaseName + "/";
    std::error_code ec;
    std::filesystem::create_directories(paths.UserFolder, ec);
    // Errors land in ec instead of being thrown, and the second test confirms that a folder really
    // is there. UserFolder needs ExeFolder to be set by now for the fallback.
    if (ec || !std::filesystem::is_directory(paths.UserFolder, ec))
        paths.UserFolder = paths.ExeFolder;
    // Uses ProgramFilesFolder and ExeFolder, and DataFolder in turn uses this result.
    paths.MakerFolder = FindMakerFolder(paths.ProgramFilesFolder, paths.ExeFolder);
    paths.DataFolder = paths.MakerFolder + "Common Files/";
    return paths;
}

}  // namespace kestrine
