/*
 * Tests the two commands that report on an installation and on a file's version, by calling them
 * in-process and checking the returned status and the text sent to string streams. The info tests
 * share a fixture that points a fake platform and both settings files into a temporary folder; a
 * test writes files or changes the platform first, then runs the command. The version-info tests
 * pass real file paths, good and bad, as arguments. Streams keep their text between runs, so a
 * second exact check needs an emptied stream.
 */
#include "cli/env_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../env/fake_paths_platform.h"
#include "../env/temp_folder.h"
#include "cli/commands.h"
#include "env/version_block.h"

namespace kestrine::cli {
namespace {

// Both settings paths name files that do not exist until a test writes them, so a test starts with
// no settings. Run reads the members at the time of the call, so changes made after construction
// count.
class InfoTest : public testing::Test {
  protected:
    InfoTest() {
        platform.documents = (temp / "Documents").string();
        // The expected folders derive from this path: its folder is /opt/7mf/bin/, the maker
        // folder is one level up at /opt/7mf/, and the data folder is Common Files below that.
        platform.exe = "/opt/7mf/bin/kestrine-cli";
        settings.User = temp / "user.reg";
        settings.Machine = temp / "machine.reg";
    }
    int Run() { return RunInfo({}, platform, settings, out, err); }

    TempFolder temp;
    FakePathsPlatform platform;
    SettingsPaths settings;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(InfoTest, ShowsWhatTheCalculatorBesideResolves) {
    temp.Write("user.reg",
               "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Marrowfield]\r\n\"user\"=\"Design office\"\r\n");
    temp.Write("machine.reg",
               "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
               "\"RegisteredOwner\"=\"Ann\"\r\n");
    ASSERT_EQ(Run(), 0) << err.str();
    const std::string text = out.str();
    // Each entry ends in a line break, so a value with extra text after it fails. The order of the
    // lines is not checked. The settings written above give no company, so Marrowfield has to come
    // from elsewhere.
    const std::string lines[] = {"version: (No Version Info Available.)\n",
                                 "calculator: /opt/7mf/bin/kestrine (absent)\n",
                                 "user settings: " + settings.User.string() + "\n",
                                 "registry key: Software\\Marrowfield\\kestrine\n",
                                 "ExeFolder: /opt/7mf/bin/\n",
                                 "UserFolder: " + platform.documents + "/Marrowfield/kestrine/\n",
                                 "MakerFolder: /opt/7mf/\n",
                                 "DataFolder: /opt/7mf/Common Files/\n",
                                 "company: Marrowfield\n",
                                 "user: Design office\n",
                                 "registered owner: Ann\n"};
    for (const std::string& line : lines) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
    }
    // The test itself never makes this folder; the run has to create it.
    EXPECT_TRUE(std::filesystem::is_directory(platform.documents + "/Marrowfield/kestrine"));
}

// Settings that cannot be parsed do not fail the run: the status stays 0, the error text names the
// file, and its content must be unchanged afterwards.
TEST_F(InfoTest, DamagedSettingsAreReportedAndLeftInPlace) {
    const std::string damaged = "not a settings file";
    temp.Write("user.reg", damaged);
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(err.str().find(settings.User.string()), std::string::npos) << err.str();
    EXPECT_EQ(TempFolder::Read(settings.User), damaged);
}

TEST_F(InfoTest, StartUpErrorsEndWithStatusOne) {
    platform.documents.clear();
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err.str().find("Could not find My Documents folder location."), std::string::npos);
    // Here company is a number where text is expected. The documents folder is set again below so
    // that the first error does not recur and hide this one.
    temp.Write("user.reg",
               "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Marrowfield]\r\n\"company\"=dword:00000001\r\n");
    platform.documents = (temp / "Documents").string();
    err.str("");
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err.str().find("Invalid data type for 'company'"), std::string::npos) << err.str();
}

TEST_F(InfoTest, VersionIsTheCalculatorsBesideThisProgram) {
    const std::vector<std::uint8_t> block =
        BuildVersionBlock(KestrineVersionBlockSpec({2, 10, 0, 300}, "2.10", "Marrowfield"));
    // Only the calculator's file holds a version block; the program's own file is plain text, so
    // the version shown can only come from its neighbour.
    temp.Write("bin/kestrine", std::string(block.begin(), block.end()));
    temp.Write("bin/kestrine-cli", "not the calculator");
    platform.exe = (temp / "bin" / "kestrine-cli").string();
    ASSERT_EQ(Run(), 0) << err.str();
    EXPECT_NE(out.str().find("version: Kestrine 2.10.0.300\n"), std::string::npos) << out.str();
}

TEST_F(InfoTest, RefrigerantLibraryThatCannotBeReadIsReportedAsMissing) {
    platform.exe = (temp / "Marrowfield" / "bin" / "kestrine-cli").string();
    const std::filesystem::path library = temp / "Marrowfield" / "Common Files" / "RefLib8.rdf";
    // Makes a folder under the library's file name, so the path exists but is no file. The run
    // still succeeds, with one message and LibStatus 1.
    std::filesystem::create_directories(library);
    ASSERT_EQ(Run(), 0) << err.str();
    EXPECT_EQ(err.str(), "kestrine-cli info: Refrigerant library treated as missing: '" +
                             library.string() + "' is not a file\n");
    EXPECT_NE(out.str().find("LibStatus: 1\n"), std::string::npos) << out.str();
}

// Three outcomes have different statuses: 1 for a readable file without a block, ExitNoInput for a
// path that cannot be read, and ExitUsage for no argument.
TEST(VersionInfoCommand, ReportsAFileWithoutABlockAndUsage) {
    TempFolder temp;
    std::ostringstream out;
    std::ostringstream err;
    const std::string plain = temp.Write("plain.txt", "hello").string();
    EXPECT_EQ(RunVersionInfo({plain}, out, err), 1);
    EXPECT_EQ(err.str(), "kestrine-cli version-info: " + plain + ": No Version Info Available.\n");
    // A file that is not there or no file at all is no file without a block: it says so.
    const std::string missing = (temp / "missing").string();
    const std::string folder = temp.Path().string();
    // The last path treats plain.txt as a folder, which gives ENOTDIR rather than ENOENT.
    const std::pair<std::string, std::string> unreadable[] = {
        {missing, std::strerror(ENOENT)},
        {folder, std::strerror(EISDIR)},
        {plain + "/inside", std::strerror(ENOTDIR)},
    };
    for (const auto& [file, reason] : unreadable) {
        err.str("");
        EXPECT_EQ(RunVersionInfo({file}, out, err), ExitNoInput) << file;
        EXPECT_EQ(err.str(), "kestrine-cli version-info: " + file + ": " + reason + "\n");
    }
    EXPECT_EQ(RunVersionInfo({}, out, err), ExitUsage);
}

// A file name can hold escape sequences and line breaks; printed raw, it would drive the
// terminal or forge lines.
TEST(VersionInfoCommand, FileNameIsEscaped) {
    TempFolder temp;
    const std::vector<std::uint8_t> block =
        BuildVersionBlock(KestrineVersionBlockSpec({2, 10, 0, 300}, "2.10", "Marrowfield"));
    // Holds an escape, a bell, a line break and the two UTF-8 bytes of the control character
    // U+009B. Each such byte is expected as \x and two hex digits, so the false version line stays
    // inside the first line.
    const std::string name = "k\x1b]0;title\x07\nfile version: 9\xc2\x9b";
    const std::string escaped = "k\\x1b]0;title\\x07\\x0afile version: 9\\xc2\\x9b";
    const std::string path = temp.Write(name, std::string(block.begin(), block.end())).string();
    const std::string folder = temp.Write("x", "").parent_path().string();
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunVersionInfo({path}, out, err), 0) << err.str();
    EXPECT_TRUE(
        out.str().starts_with("file: " + folder + "/" + escaped + "\nfile version: 2.10.0.300\n"))
        << out.str();
    // Adds a lone 0x9b byte, which is not valid UTF-8, to check that error messages escape names
    // too. The exact comparison also requires that the successful run wrote no error text.
    const std::string missing = path + "\x9b" + "x";
    EXPECT_EQ(RunVersionInfo({missing}, out, err), ExitNoInput);
    EXPECT_EQ(err.str(), "kestrine-cli version-info: " + folder + "/" + escaped +
                             "\\x9bx: No such file or directory\n");
}

}  // namespace
}  // namespace kestrine::cli
