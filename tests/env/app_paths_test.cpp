/*
 * Checks how the program works out its folders, from small text helpers up to ResolveAppPaths,
 * which fills a whole AppPaths. Platform answers come from FakePathsPlatform and registry values
 * from a hive parsed out of text, so most results do not depend on the machine. Tests that need
 * real files make them in a TempFolder. The last tests run the real PosixPathsPlatform, with
 * ScopedEnv changing the process environment and putting it back; such tests must not run side by
 * side in one process.
 */
#include "env/app_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "env/reg_file.h"
#include "fake_paths_platform.h"
#include "temp_folder.h"

namespace kestrine {
namespace {

// Wraps `values` in the header and the one key that holds the program folders, then parses the
// text like a .reg file. The caller passes complete lines, each ending in \r\n; with no values the
// key is there but empty.
Hive MachineHive(std::string_view values) {
    return ParseRegFile(std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
                                    "CurrentVersion]\r\n") +
                            std::string(values),
                        "HKEY_LOCAL_MACHINE");
}

TEST(PathText, TrailingSeparatorBaseNameAndRegistryKey) {
    // The separator added is the platform's "/", whatever the function's name says. An empty path
    // stays empty, so an unknown folder does not turn into the root "/".
    EXPECT_EQ(AddTrailingBackslash("/data"), "/data/");
    EXPECT_EQ(AddTrailingBackslash("/data/"), "/data/");
    EXPECT_EQ(AddTrailingBackslash(""), "");

    // Both kinds of slash separate folders, and only the last extension goes, which leaves
    // "my.calc". The dot in "v1.2" belongs to a folder and is not taken for an extension.
    EXPECT_EQ(FileBaseName(R"(C:\Tools\my.calc.exe)"), "my.calc");
    EXPECT_EQ(FileBaseName("/opt/v1.2/kestrine"), "kestrine");
    EXPECT_EQ(FileBaseName("kestrine.bin"), "kestrine");
    EXPECT_EQ(FileBaseName("/usr/bin/"), "");

    FakePathsPlatform platform;
    platform.exe = "/opt/tools/Kestrine";
    // An empty path means the platform's own executable; any other path supplies the last part of
    // the key itself.
    EXPECT_EQ(AppRegistryKey("", platform), R"(Software\Marrowfield\Kestrine)");
    EXPECT_EQ(AppRegistryKey("/x/other.exe", platform), R"(Software\Marrowfield\other)");
}

TEST(MakerFolder, FoundInTheExecutablesFolderInItsOwnSpelling) {
    struct Row {
        const char* name;
        const char* exeFolder;
        const char* maker;
    };
    // The search ignores case but returns the path as it was spelled. The maker's name wins over
    // the alternative "7mf" even when it comes later in the path. It is matched as text within the
    // path, not as a whole folder name, and the result ends right after the match with a
    // separator. Only when neither name occurs does the programs folder count.
    const Row rows[] = {
        {"installed below the maker", "/opt/Marrowfield/Kestrine/", "/opt/Marrowfield/"},
        {"lower-case folder keeps its case", "/srv/apps/marrowfield/kestrine/",
         "/srv/apps/marrowfield/"},
        {"alternative folder", "/home/u/tools/7mf/calc/", "/home/u/tools/7mf/"},
        {"alternative folder upper case", "/home/u/7MF/calc/", "/home/u/7MF/"},
        {"maker name before the alternative", "/a/7mf/Marrowfield/b/", "/a/7mf/Marrowfield/"},
        {"name inside a longer folder name", "/OldMarrowfieldSuite/bin/", "/OldMarrowfield/"},
        {"elsewhere: below the programs folder", "/home/u/calc/", "/opt/Marrowfield/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindMakerFolder("/opt/", row.exeFolder), row.maker);
    }
}

TEST(HelpFolder, BesideTheProgramElseTheInstalledShareFolder) {
    struct Row {
        const char* name;
        bool beside;  // bin/Help/Index.htm exists
        bool shared;  // share/kestrine/Help/Index.htm exists
        const char* folder;
    };
    const Row rows[] = {
        {"beside the program", true, false, "bin/Help"},
        {"installed share folder", false, true, "share/kestrine/Help"},
        {"both: the one beside the program", true, true, "bin/Help"},
        {"neither: beside the program all the same", false, false, "bin/Help"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder temp;
        // Since the folder exists in each row, a check for the folder alone would pick it every
        // time. Index.htm has to decide.
        std::filesystem::create_directories(temp / "bin/Help");  // a folder without the page
        if (row.beside) temp.Write("bin/Help/Index.htm", "<html></html>");
        if (row.shared) temp.Write("share/kestrine/Help/Index.htm", "<html></html>");
        // Compared as text, so the shared folder must come back without a leftover "bin/.." in it,
        // and without a trailing separator.
        EXPECT_EQ(HelpFolder((temp / "bin/").string()), (temp / row.folder).string());
    }
    // With no executable folder the result is a relative path, not one at the root.
    EXPECT_EQ(HelpFolder(""), "Help");
}

TEST(ProgramFolders, ComeFromTheMachineHiveWithDefaults) {
    struct Row {
        const char* name;
        std::optional<Hive> machine;
        const char* programs;
        const char* common;
    };
    // A value of the wrong type and an empty text count as missing and give the default. A folder
    // read from the registry gets a closing separator only where it lacks one: "/srv/apps" gains
    // it, "/srv/common/" stays as it is.
    const Row rows[] = {
        {"no key", Hive(), "/opt/", "/opt/Common Files/"},
        {"texts",
         MachineHive("\"ProgramFilesDir\"=\"/srv/apps\"\r\n"
                     "\"CommonFilesDir\"=\"/srv/common/\"\r\n"),
         "/srv/apps/", "/srv/common/"},
        {"number instead of text", MachineHive("\"ProgramFilesDir\"=dword:00000001\r\n"), "/opt/",
         "/opt/Common Files/"},
        {"empty text", MachineHive("\"CommonFilesDir\"=\"\"\r\n"), "/opt/", "/opt/Common Files/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row sets `machine`, so it is dereferenced without a check; a row that left it empty
        // would be undefined behaviour.
        EXPECT_EQ(GetProgramFilesFolder(*row.machine), row.programs);
        EXPECT_EQ(GetCommonFilesFolder(*row.machine), row.common);
    }
}

TEST(ResolvePaths, FillsEveryValueAndCreatesTheUserFolder) {
    TempFolder temp;
    FakePathsPlatform platform;
    platform.desktop = (temp / "Desktop").string();
    platform.documents = (temp / "Documents").string();
    // The hive is empty, so the program folders are the defaults, while the executable's folder
    // and name come from the fake's preset path.
    const AppPaths paths = ResolveAppPaths(platform, Hive());
    EXPECT_EQ(paths.DesktopFolder, platform.desktop + "/");
    EXPECT_EQ(paths.WindowsFolder, "/usr");
    EXPECT_EQ(paths.SystemFolder, "/usr/lib");
    EXPECT_EQ(paths.ProgramFilesFolder, "/opt/");
    EXPECT_EQ(paths.CommonFilesFolder, "/opt/Common Files/");
    EXPECT_EQ(paths.ExeBaseName, "kestrine");
    EXPECT_EQ(paths.ExeFolder, "/opt/Marrowfield/Kestrine/");
    EXPECT_EQ(paths.MyDocumentsFolder, platform.documents + "/");
    EXPECT_EQ(paths.UserFolder, platform.documents + "/Marrowfield/kestrine/");
    // The test never makes the documents folder, so the missing parents have to be created along
    // with the user folder.
    EXPECT_TRUE(std::filesystem::is_directory(paths.UserFolder));
    EXPECT_EQ(paths.MakerFolder, "/opt/Marrowfield/");
    EXPECT_EQ(paths.DataFolder, "/opt/Marrowfield/Common Files/");
}

TEST(ResolvePaths, UnknownDesktopStaysEmptyAndAnUncreatableUserFolderFallsBack) {
    TempFolder temp;
    FakePathsPlatform platform;
    // Below a plain file no folder can be made, whoever runs the test.
    platform.documents = (temp.Write("Documents", "not a folder") / "inside").string();
    // The fake's desktop is left empty and must not become "/". Creating the user folder fails
    // here without an exception reaching the caller, and the executable's folder takes its place.
    const AppPaths paths = ResolveAppPaths(platform, Hive());
    EXPECT_EQ(paths.DesktopFolder, "");
    EXPECT_EQ(paths.UserFolder, paths.ExeFolder);
}

TEST(ResolvePaths, NoDocumentsFolderIsAnError) {
    FakePathsPlatform platform;
    try {
        ResolveAppPaths(platform, Hive());
        // Reached only if nothing was thrown. An exception of another type passes the handler and
        // is reported by GoogleTest as a failure.
        FAIL() << "resolved without a documents folder";
    } catch (const EPathError& e) {
        EXPECT_STREQ(e.what(), "Could not find My Documents folder location.");
    }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before anything changes, because setenv and unsetenv may
        // invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable, which is not the same as setting it to an empty text.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was set but empty is held as an empty string and set again; only one
        // that did not exist is removed.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // The pointer is kept, not the text, so the name must outlive the object. String literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PosixPlatform, FollowsTheXdgUserDirectories) {
    TempFolder temp;
    const std::string home = (temp / "home").string();
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv configEnv("XDG_CONFIG_HOME", (temp / "config").c_str());
    PosixPathsPlatform platform;
    // No user-dirs.dirs exists yet, so both folders fall back to their usual names below HOME.
    EXPECT_EQ(platform.DocumentsFolder(), home + "/Documents");
    EXPECT_EQ(platform.DesktopFolder(), home + "/Desktop");

    temp.Write("config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"/srv/desk\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The same platform object sees the new file, so the answers must not be remembered from the
    // first calls. $HOME is expanded inside the quoted value, and an absolute path is taken as it
    // is.
    EXPECT_EQ(platform.DocumentsFolder(), home + "/Papers");
    EXPECT_EQ(platform.DesktopFolder(), "/srv/desk");

    // A second guard on the same variable works because destructors run in reverse order: this one
    // puts the temporary home back, then homeEnv restores the original.
    ScopedEnv noHome("HOME", nullptr);
    // Without HOME, "$HOME/Papers" cannot be resolved and the result is empty, meaning unknown.
    // The desktop needs no HOME, since its path is absolute and the file is found through
    // XDG_CONFIG_HOME.
    EXPECT_EQ(platform.DocumentsFolder(), "");
    EXPECT_EQ(platform.DesktopFolder(), "/srv/desk");
}

TEST(PosixPlatform, KnowsItsOwnExecutable) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the executable is Node.js";
#endif
    PosixPathsPlatform platform;
    // This is the name of the test program itself, so renaming that program means changing the
    // text here.
    EXPECT_EQ(FileBaseName(platform.ExecutablePath()), "env_tests");
}

}  // namespace
}  // namespace kestrine
