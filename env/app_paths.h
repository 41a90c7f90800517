#pragma once

#include <string>
#include <string_view>

#include "env/hive.h"

// The folders a run works with, resolved once at start-up. Paths use "/" and folder values end
// with it.
namespace kestrine {

// Raised when the user's documents folder cannot be determined.
class EPathError : public Exception {
  public:
    using Exception::Exception;
};

// What the folders come from. The desktop and documents folders follow the XDG user
// directories; an empty answer means the folder cannot be determined.
class PathsPlatform {
  public:
    virtual ~PathsPlatform() = default;
    virtual std::string DesktopFolder() const = 0;
    virtual std::string DocumentsFolder() const = 0;
    // The nearest analogues of the Windows and system folders.
    virtual std::string WindowsFolder() const = 0;
    virtual std::string SystemFolder() const = 0;
    // The running executable's full path.
    virtual std::string ExecutablePath() const = 0;
};

// The real platform: XDG user directories from $XDG_CONFIG_HOME/user-dirs.dirs (else
// ~/Desktop and ~/Documents), "/usr" and "/usr/lib" for the Windows and system folders, and
// /proc/self/exe.
class PosixPathsPlatform : public PathsPlatform {
  public:
    std::string DesktopFolder() const override;
    std::string DocumentsFolder() const override;
    std::string WindowsFolder() const override { return "/usr"; }
    std::string SystemFolder() const override { return "/usr/lib"; }
    std::string ExecutablePath() const override;
};

struct AppPaths {
    std::string DesktopFolder;
    std::string WindowsFolder;
    std::string SystemFolder;
    std::string ProgramFilesFolder;
    std::string CommonFilesFolder;
    std::string ExeBaseName;
    std::string ExeFolder;
    std::string MyDocumentsFolder;
    std::string UserFolder;
    std::string MakerFolder;
    std::string DataFolder;
};

// The platform's folder separator ("/") appended unless the text is empty or ends with one.
std::string AddTrailingBackslash(std::string_view path);
// The file name without folder (after the last "/" or "\") and without its extension.
std::string FileBaseName(std::string_view fileName);
// "Software\Marrowfield\" + the base name of appName, or of the executable when it is empty.
std::string AppRegistryKey(std::string_view appName, const PathsPlatform& platform);
// The maker's folder: the part of exeFolder up to and including a "Marrowfield" (or else
// "7mf") matched without regard to case, in the folder's own spelling; otherwise
// programFilesFolder + "Marrowfield/".
std::string FindMakerFolder(std::string_view programFilesFolder, std::string_view exeFolder);

// The folder of the help page "Index.htm", without a trailing "/": "Help" in exeFolder when
// the page is there, else "share/kestrine/Help" beside exeFolder's parent (where an installed
// program in <prefix>/bin/ has it) when the page is there, else "Help" in exeFolder.
std::string HelpFolder(std::string_view exeFolder);

// From the machine hive's "Software\Microsoft\Windows\CurrentVersion"; "/opt/" and
// "/opt/Common Files/" when the key or a usable text value is missing.
std::string GetProgramFilesFolder(const Hive& machine);
std::string GetCommonFilesFolder(const Hive& machine);
// Raises EPathError "Could not find My Documents folder location." when there is none.
std::string GetMyDocumentsFolder(const PathsPlatform& platform);

// Every value in order; creates UserFolder with its parents, or falls back to ExeFolder.
// Raises EPathError when the documents folder cannot be determined.
AppPaths ResolveAppPaths(const PathsPlatform& platform, const Hive& machine);

}  // namespace kestrine
