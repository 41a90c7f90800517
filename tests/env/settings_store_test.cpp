/*
 * Runs a settings store against real files in a temporary folder: it loads a file into a Hive,
 * changes the Hive, saves, and then reads the file back or opens a second store on it. Trouble
 * takes one of two paths: a save that cannot write raises ERegistryException, while a file that
 * cannot be used is reported as text on the stream given to the store. Tests that kill the writer,
 * limit its resources or might block do so in a forked child, whose wait status carries the
 * verdict back. The final test checks how environment variables choose the default paths.
 */
#include "env/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "env/reg_file.h"
#include "reg_text.h"
#include "temp_folder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The two conditions are nested because a compiler without __has_feature could not parse a call to
// it on the same line.
#define KESTRINE_TEST_HAS_ASAN 1
#endif
#endif
#ifndef KESTRINE_TEST_HAS_ASAN
// Always defined, so that it can stand as a number in an #if further down.
#define KESTRINE_TEST_HAS_ASAN 0
#endif

namespace kestrine {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Looks at the folder itself, not at subfolders, and returns paths in no particular order. A
// folder that does not exist makes the iterator throw.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, std::string_view prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

// Runs body in a child process; returns its wait status. The child exits 0 when body returns,
// 1 when it throws.
int RunChild(const std::function<void()>& body) {
    // A failed expectation in the child would be recorded in the child's memory and lost with it.
    // Bodies therefore report by throwing, which becomes exit status 1.
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            // _exit skips the exit handlers and stream flushing inherited from the test program,
            // which are the parent's to run.
            _exit(1);
        }
        _exit(0);
    }
    // Stays -1 when fork fails, which does not count as a clean exit.
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    return status;
}

bool ExitedCleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- The store ------------------------------------------------------------------------------

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Each call loads the file anew into a store of its own, so two calls act like two programs
    // sharing one file.
    SettingsStore Open(bool readOnly = false) {
        return SettingsStore(file_, std::string(kRoot), readOnly, diag_);
    }
    std::string Contents() const { return TempFolder::Read(file_); }

    // Must stay ahead of file_, whose initializer uses it; members are initialized in the order of
    // their declaration.
    TempFolder folder_;
    fs::path file_ = folder_ / "user.reg";
    // Shared by all stores that Open makes in one test, so the messages of several loads add up
    // here.
    std::ostringstream diag_;
};

TEST_F(SettingsStoreTest, AbsentFileIsEmptyAndSavesReloadExactly) {
    SettingsStore store = Open();
    EXPECT_TRUE(store.Root().SubKeyNames("").empty());
    store.Save();
    EXPECT_FALSE(fs::exists(file_)) << "nothing changed, nothing written";

    // A key without values, to show that it survives the file on its own account.
    store.Root().CreateKey(std::string(kKey) + R"(\Empty)");
    WriteNumber(store.Root(), kKey, "Left", 120);
    store.Save();
    EXPECT_FALSE(store.Root().HasChanges());
    // After a save the file is exactly the formatted Hive, with nothing added around it.
    EXPECT_EQ(Contents(), FormatRegFile(store.Root(), kRoot));

    SettingsStore again = Open();
    EXPECT_EQ(ReadNumber(again.Root(), kKey, "Left", 0), 120);
    EXPECT_TRUE(again.Root().KeyExists(std::string(kKey) + R"(\Empty)"));
    EXPECT_EQ(diag_.str(), "");
}

TEST_F(SettingsStoreTest, ReadOnlyStoreNeverWrites) {
    SettingsStore store = Open(true);
    // The Hive of a read-only store can still be changed in memory; it is Save that writes
    // nothing.
    WriteText(store.Root(), kKey, "x", "1");
    store.Save();
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(SettingsStoreTest, SavesMergeOtherStoresChanges) {
    const std::string gone = std::string(kKey) + R"(\Gone)";
    {
        SettingsStore first = Open();
        WriteText(first.Root(), kKey, "Kept", "1");
        WriteText(first.Root(), kKey, "Shared", "0");
        first.Root().CreateKey(gone);
        first.Save();
    }
    // Both stores load the same state before either saves, so b knows nothing of a's changes and
    // still holds the key that a deletes.
    SettingsStore a = Open();
    SettingsStore b = Open();
    WriteText(a.Root(), kKey, "FromA", "a");
    WriteText(a.Root(), kKey, "Shared", "a");
    a.Root().DeleteKey(gone);
    WriteText(b.Root(), kKey, "FromB", "b");
    WriteText(b.Root(), kKey, "Shared", "b");
    a.Save();
    // This save has to apply b's own changes to the file as a left it. Writing b's Hive as it
    // stands would drop "FromA" and bring the deleted key back.
    b.Save();

    const SettingsStore result = Open();
    EXPECT_EQ(ReadText(result.Root(), kKey, "Kept"), "1");
    EXPECT_EQ(ReadText(result.Root(), kKey, "FromA"), "a");
    EXPECT_EQ(ReadText(result.Root(), kKey, "FromB"), "b");
    EXPECT_EQ(ReadText(result.Root(), kKey, "Shared"), "b") << "last saver wins";
    EXPECT_FALSE(result.Root().KeyExists(gone));
    EXPECT_EQ(FormatRegFile(b.Root(), kRoot), Contents()) << "the saver holds the merged hive";
}

TEST_F(SettingsStoreTest, TwoWriterProcessesLoseNothing) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js runs no child processes";
#endif
    // Each child saves after every value, which gives 400 saves in all and many chances for one to
    // fall between the other's read and write.
    constexpr int kValues = 200;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                std::ostringstream diag;
                // Opened after the fork, so the children share nothing but the file. Their value
                // names differ, c0v0 and c1v0 for instance, so no write may replace another.
                SettingsStore store(file_, std::string(kRoot), false, diag);
                for (int i = 0; i < kValues; ++i) {
                    WriteNumber(store.Root(), kKey,
                                "c" + std::to_string(child) + "v" + std::to_string(i), i);
                    store.Save();
                }
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(ExitedCleanly(status));
    }

    const Hive hive = ParseRegFile(Contents(), kRoot);
    // 400 names: 200 from each child.
    EXPECT_EQ(hive.ValueNames(kKey).size(), 2u * kValues);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kValues; ++i) {
            // The fallback of -1 equals no expected number, so a lost value fails. ASSERT stops at
            // the first one instead of listing hundreds.
            ASSERT_EQ(
                ReadNumber(hive, kKey, "c" + std::to_string(child) + "v" + std::to_string(i), -1),
                i);
        }
    }
}

TEST_F(SettingsStoreTest, WriterKilledBeforeTheRenameLeavesTheOldFile) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js runs no child processes";
#endif
    {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "old");
        store.Save();
    }
    const std::string before = Contents();

    const int status = RunChild([&] {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "new");
        // The hook runs once the temporary file is written and before it takes the place of the
        // old one. SIGKILL cannot be caught, so no cleanup code of the child gets to run.
        store.SetBeforeReplaceHookForTest([] { raise(SIGKILL); });
        store.Save();
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(Contents(), before);
    const auto temps = FilesStartingWith(folder_.Path(), "user.reg.tmp-");
    ASSERT_EQ(temps.size(), 1u) << "the stop came after the temporary file was written";
    // The new value had reached the temporary file, so the old file survived because of the order
    // of the steps and not because nothing was written.
    EXPECT_NE(TempFolder::Read(temps[0]).find("\"new\""), std::string::npos);

    SettingsStore store = Open();
    EXPECT_EQ(ReadText(store.Root(), kKey, "Version"), "old");
    WriteText(store.Root(), kKey, "Other", "1");
    store.Save();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "Other"), "1");
    // By the end of this save the dead child's temporary file is gone, along with the one this
    // save made.
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.tmp-").empty());
    EXPECT_EQ(diag_.str(), "");
}

TEST_F(SettingsStoreTest, FailedWriteRaisesAndLeavesTheFileAlone) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js runs no child processes";
#endif
    {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "old");
        store.Save();
    }
    const std::string before = Contents();

    // The file size limit makes the write of the temporary file fail.
    const int status = RunChild([&] {
        // The default action of SIGXFSZ would kill the child. With the signal ignored, the write
        // fails with EFBIG, which the store can report.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes more than the existing file, far too few for the value of 10,000 characters
        // set below. The limit is set in the child and ends with it.
        const rlimit limit{before.size() + 100, before.size() + 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Big", std::string(10000, 'x'));
        try {
            store.Save();
        } catch (const ERegistryException& e) {
            // The message must name both the temporary file and the cause. Returning makes the
            // child exit with 0.
            if (e.Message().find("user.reg.tmp-") != std::string::npos &&
                e.Message().find(std::strerror(EFBIG)) != std::string::npos) {
                return;
            }
        }
        // Reached when the save went through or raised with other words; RunChild turns the throw
        // into exit status 1.
        throw 0;
    });
    EXPECT_TRUE(ExitedCleanly(status));
    EXPECT_EQ(Contents(), before);
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.tmp-").empty());
}

// The folder was not there at load; a file has taken its place since.
TEST_F(SettingsStoreTest, FolderThatCannotBeMadeRaises) {
    // At this point "blocker" does not exist, so the store loads as for an absent file. The plain
    // file written next makes it impossible to create a folder of that name.
    SettingsStore store(folder_ / "blocker" / "user.reg", std::string(kRoot), false, diag_);
    folder_.Write("blocker", "a file, not a folder");
    WriteText(store.Root(), kKey, "x", "1");
    try {
        store.Save();
        FAIL() << "saved";
    } catch (const ERegistryException& e) {
        EXPECT_NE(e.Message().find("blocker"), std::string::npos) << e.Message();
    }
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideIntactAndTheStoreStartsEmpty) {
    // The second entry begins with a NUL, so its length is given; otherwise the string would be
    // empty.
    const std::string garbage[] = {"not a registry file\n", std::string("\0\1\2", 3)};
    for (const std::string& bytes : garbage) {
        folder_.Write("user.reg", bytes);
        // Each round puts a new bad file under the same name, so the second move must find a name
        // that the first has not taken.
        const SettingsStore store = Open();
        EXPECT_TRUE(store.Root().SubKeyNames("").empty());
        EXPECT_FALSE(fs::exists(file_));
    }
    // A set, because the folder is listed in no fixed order. Comparing contents also proves that
    // the bytes were kept.
    std::set<std::string> aside;
    for (const fs::path& p : FilesStartingWith(folder_.Path(), "user.reg.corrupt-")) {
        aside.insert(TempFolder::Read(p));
        EXPECT_NE(diag_.str().find(p.string()), std::string::npos) << diag_.str();
    }
    EXPECT_EQ(aside, std::set<std::string>(std::begin(garbage), std::end(garbage)))
        << "each moved aside, none overwritten";
    EXPECT_NE(diag_.str().find(file_.string()), std::string::npos);

    // The path is free again after the move, and an ordinary save works there.
    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "x", "1");
    store.Save();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "x"), "1");
}

TEST_F(SettingsStoreTest, FileCorruptedBeforeASaveIsMovedAside) {
    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "x", "1");
    // The store loaded while no file was there. Its save meets the garbage when it reads the file
    // again to merge, and must move it aside before writing its own values.
    folder_.Write("user.reg", "garbage");
    store.Save();

    const auto aside = FilesStartingWith(folder_.Path(), "user.reg.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(TempFolder::Read(aside[0]), "garbage");
    EXPECT_NE(diag_.str().find(aside[0].string()), std::string::npos) << diag_.str();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "x"), "1");
}

TEST_F(SettingsStoreTest, ReadOnlyStoreLeavesACorruptFileInPlace) {
    folder_.Write("user.reg", "garbage");
    const SettingsStore store = Open(true);
    EXPECT_TRUE(store.Root().SubKeyNames("").empty());
    // A read-only store may not rename either; it reports the file and starts empty.
    EXPECT_EQ(Contents(), "garbage");
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.corrupt-").empty());
    EXPECT_NE(diag_.str().find(file_.string()), std::string::npos) << diag_.str();
}

// ---- Files of any size and shape ------------------------------------------------------------

// "k\k\...\k", depth names.
std::string DeepPath(std::size_t depth) {
    // Starts with one name, so the loop adds depth - 1 more: a depth of 3 gives k\k\k.
    std::string path = "k";
    for (std::size_t i = 1; i < depth; ++i)
        path += "\\k";
    return path;
}

// A regedit file whose one section names a key `depth` levels below the root.
std::string DeepKeyFile(std::size_t depth) {
    return std::string(kHeader) + "[HKEY_CURRENT_USER\\" + DeepPath(depth) +
           "]\r\n\"leaf\"=dword:00000001\r\n";
}

TEST_F(SettingsStoreTest, KeysNestedDeeperThanTheRegistryAllowsMakeTheFileUnreadable) {
    struct Case {
        const char* name;
        std::size_t depth;
        bool readable;
    };
    const Case cases[] = {
        {"as deep as allowed", Hive::MaxKeyDepth, true},
        {"one level deeper", Hive::MaxKeyDepth + 1, false},
        {"20,000 levels", 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const fs::path file = folder.Write("user.reg", DeepKeyFile(c.depth));
        std::ostringstream diag;
        SettingsStore store(file, std::string(kRoot), false, diag);
        // The topmost key tells whether the file was loaded at all: a refused file leaves the Hive
        // empty, not filled down to the limit.
        EXPECT_EQ(store.Root().KeyExists("k"), c.readable);
        EXPECT_EQ(FilesStartingWith(folder.Path(), "user.reg.corrupt-").size(),
                  c.readable ? 0u : 1u);
        if (!c.readable) {
            EXPECT_NE(diag.str().find("line 3: the key is nested deeper than 512 levels"),
                      std::string::npos)
                << diag.str();
        }
    }
}

TEST_F(SettingsStoreTest, SavedFileGrowsOnlyByWhatChanged) {
    // One section names the deepest key; listing each of its parents with its full path, as
    // regedit does, would write 512 times as much.
    const std::string deep = DeepKeyFile(Hive::MaxKeyDepth);
    folder_.Write("user.reg", deep);
    SettingsStore store = Open();
    WriteText(store.Root(), "Software", "Left", "1");
    store.Save();
    const std::string saved = Contents();
    // The difference is 46 bytes: a section line of 28, a value line of 10, and four line ends of
    // 2. The first line end closes the deep key's section with a blank line, which the input did
    // not have.
    EXPECT_EQ(saved.size(),
              deep.size() + Crlf("\n[HKEY_CURRENT_USER\\Software]\n\"Left\"=\"1\"\n\n").size());
    const Hive reread = ParseRegFile(saved, kRoot);
    EXPECT_EQ(ReadNumber(reread, DeepPath(Hive::MaxKeyDepth), "leaf", 0), 1);
    EXPECT_EQ(ReadText(reread, "Software", "Left"), "1");
}

// A child process that does body, killed when it takes longer than a few seconds: a FIFO
// that blocks the open must fail the test, not hang it.
int RunChildWithTimeout(const std::function<void()>& body) {
    // The alarm is set inside the child because a forked child does not inherit its parent's. Its
    // signal kills the child, so the wait status is not a clean exit.
    return RunChild([&] {
        ::alarm(20);
        body();
    });
}

TEST_F(SettingsStoreTest, WhatIsNoRegularFileIsReportedAndNeitherMovedNorReplaced) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js runs no child processes";
#endif
    const fs::path fifo = folder_ / "fifo.reg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const fs::path folder = folder_ / "folder.reg";
    fs::create_directory(folder);
    const fs::path linkToZero = folder_ / "zero.reg";
    fs::create_symlink("/dev/zero", linkToZero);
    // A FIFO would block a plain open, a folder has no bytes to read, and /dev/zero, reached
    // through a link, would never end.
    for (const fs::path& file : {fifo, folder, linkToZero}) {
        SCOPED_TRACE(file.filename().string());
        const int status = RunChildWithTimeout([&] {
            std::ostringstream diag;
            SettingsStore store(file, std::string(kRoot), false, diag);
            if (!store.Root().SubKeyNames("").empty()) throw std::runtime_error("not empty");
            // Said once, at load: a save has nothing to add.
            const std::string atLoad = diag.str();
            // Counting line ends makes sure that the report came once, as a single line.
            if (atLoad.find("not a regular file; the settings start empty, and the settings of "
                            "this run are not saved.") == std::string::npos ||
                std::count(atLoad.begin(), atLoad.end(), '\n') != 1) {
                throw std::runtime_error(atLoad);
            }
            // There is now something to save, so the two saves below stay silent because the store
            // holds back, not for want of changes.
            WriteText(store.Root(), kKey, "Left", "1");
            store.Save();
            store.Save();
            if (diag.str() != atLoad) throw std::runtime_error(diag.str());
        });
        EXPECT_TRUE(ExitedCleanly(status)) << "wait status " << status;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
    EXPECT_TRUE(fs::is_symlink(linkToZero));
    // The dot at the end leaves out the file itself and matches anything put beside it under a
    // longer name, such as a temporary or moved-aside file.
    for (const char* prefix : {"fifo.reg.", "folder.reg.", "zero.reg."}) {
        EXPECT_TRUE(FilesStartingWith(folder_.Path(), prefix).empty()) << prefix;
    }
}

// A file that cannot be opened is reported once, at load, and never replaced: each save met
// the same file and said so again, and a replacement would take the place of settings this
// run never read. A loop of links and (where permissions hold) a file this user may not read.
TEST_F(SettingsStoreTest, FileThatCannotBeOpenedIsReportedOnceAndNeverWritten) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js's file system follows no link loop and keeps no permissions";
#endif
    // a.reg and b.reg point at each other, so opening either fails with ELOOP.
    fs::create_symlink("b.reg", folder_ / "a.reg");
    fs::create_symlink("a.reg", folder_ / "b.reg");
    std::vector<std::pair<fs::path, int>> files = {{folder_ / "a.reg", ELOOP}};
    const fs::path closed = folder_.Write("closed.reg", "Windows Registry Editor Version 5.00\r\n");
    fs::permissions(closed, fs::perms::none);
    // A privileged user can read the file whatever its mode, so this row is added only when access
    // is really denied.
    if (::access(closed.c_str(), R_OK) != 0) files.emplace_back(closed, EACCES);
    for (const auto& [file, error] : files) {
        SCOPED_TRACE(file.filename().string());
        std::ostringstream diag;
        SettingsStore store(file, std::string(kRoot), false, diag);
        EXPECT_EQ(diag.str(), "Cannot read settings file '" + file.string() +
                                  "': " + std::strerror(error) +
                                  "; the settings start empty, and the settings of this run are "
                                  "not saved.\n");
        WriteText(store.Root(), kKey, "Left", "1");
        EXPECT_NO_THROW(store.Save());
        EXPECT_NO_THROW(store.Save());
        const std::string said = diag.str();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(FilesStartingWith(folder_.Path(), file.filename().string() + ".").empty());
    }
    EXPECT_TRUE(fs::is_symlink(folder_ / "a.reg") && fs::is_symlink(folder_ / "b.reg"));
    // The mode has to be given back before the test itself can read the file.
    fs::permissions(closed, fs::perms::owner_all);
    EXPECT_EQ(TempFolder::Read(closed), "Windows Registry Editor Version 5.00\r\n");
}

TEST_F(SettingsStoreTest, FileAboveTheSizeCapIsMovedAsideUnread) {
    // Sparse: a file of any size costs nothing to make.
    {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Extending an empty file leaves a hole, so one byte above the cap takes almost no disk
        // space.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(SettingsStore::MaxFileBytes) + 1), 0);
        ::close(fd);
    }
    SettingsStore store = Open();
    EXPECT_TRUE(store.Root().SubKeyNames("").empty());
    EXPECT_NE(diag_.str().find("the file is larger than 16777216 bytes"), std::string::npos)
        << diag_.str();
    const auto aside = FilesStartingWith(folder_.Path(), "user.reg.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // The size still matches, so the file was moved whole and not cut at the cap.
    EXPECT_EQ(fs::file_size(aside[0]), SettingsStore::MaxFileBytes + 1);
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(SettingsStoreTest, FileAtTheSizeCapIsRead) {
    std::string content(kHeader);
    content += "[HKEY_CURRENT_USER\\Software]\r\n\"Left\"=\"1\"\r\n";
    // One semicolon, 1021 letters and the two bytes of the line end.
    const std::string comment = ";" + std::string(1021, 'x') + "\r\n";  // 1024 bytes a line
    while (content.size() + comment.size() <= SettingsStore::MaxFileBytes)
        content += comment;
    // Fewer than 1024 bytes are left here. Blanks fill them as a last line without content, so the
    // file ends exactly at the cap.
    content += std::string(SettingsStore::MaxFileBytes - content.size(), ' ');
    ASSERT_EQ(content.size(), SettingsStore::MaxFileBytes);
    folder_.Write("user.reg", content);
    SettingsStore store = Open();
    // Together with the test above, this fixes the boundary: a file of MaxFileBytes loads and one
    // byte more does not.
    EXPECT_EQ(ReadText(store.Root(), "Software", "Left"), "1") << diag_.str();
}

// /proc/self/pagemap: a regular file that claims a size of 0 and reads on for gigabytes.
TEST_F(SettingsStoreTest, EndlessFileOfSizeZeroStopsAtTheSizeCap) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js runs no child processes";
#endif
    if (!fs::exists("/proc/self/pagemap")) GTEST_SKIP() << "no /proc/self/pagemap";
    // The limits belong in a child, as they would hold for the rest of the test program. The
    // address space limit of 2 GiB is left out under AddressSanitizer, which reserves far more
    // than that for itself.
    const int status = RunChildWithTimeout([] {
#if !defined(__SANITIZE_ADDRESS__) && !KESTRINE_TEST_HAS_ASAN
        // A store that read on would fail here instead of taking the machine's memory.
        const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        std::ostringstream diag;
        // Read-only, so the store does not try to move a file of /proc aside.
        const SettingsStore store("/proc/self/pagemap", std::string(kRoot), true, diag);
        if (diag.str() !=
            "Settings file '/proc/self/pagemap' cannot be read (the file is larger "
            "than 16777216 bytes); its settings are ignored.\n") {
            throw std::runtime_error(diag.str());
        }
    });
    EXPECT_TRUE(ExitedCleanly(status)) << "wait status " << status;
}

TEST_F(SettingsStoreTest, SaveKeepsTheFilesMode) {
    // With this mask a file created in the usual way gets mode 0644, which matches neither row, so
    // the mode must come from the old file. The mask belongs to the whole process and is put back
    // at the end.
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
        SCOPED_TRACE(mode);
        folder_.Write("user.reg", std::string(kHeader));
        // chmod ignores the mask, so the file starts with exactly the mode of the row.
        ASSERT_EQ(::chmod(file_.c_str(), mode), 0);
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "x", "1");
        store.Save();
        struct stat st {};
        ASSERT_EQ(::stat(file_.c_str(), &st), 0);
        // Masks off the file type, which st_mode holds in its upper bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "x"), "1");
    }
    ::umask(mask);
}

// The store never writes a file that its next load would refuse: the file stays as it was,
// and the run keeps its own values.
TEST_F(SettingsStoreTest, SaveThatWouldPassTheSizeCapKeepsTheFileAsItIs) {
    // A file another program filled; this run adds "x" = "1" under the program's key.
    const auto fileWithPad = [](std::size_t padLength, bool withX) {
        Hive hive;
        WriteText(hive, "Software\\Other", "pad", std::string(padLength, 'p'));
        if (withX) WriteText(hive, kKey, "x", "1");
        return FormatRegFile(hive, kRoot);
    };
    // The size with everything but the padding. Each "p" adds one byte, so a pad of row.saved -
    // savedWithoutPad letters makes the save come to exactly row.saved bytes.
    const std::size_t savedWithoutPad = fileWithPad(0, true).size();
    struct Row {
        const char* name;
        std::size_t saved;  // bytes the save would write
        bool written;
    };
    const Row rows[] = {
        {"one byte below the cap", SettingsStore::MaxFileBytes - 1, true},
        {"at the cap", SettingsStore::MaxFileBytes, true},
        {"one byte above the cap", SettingsStore::MaxFileBytes + 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempFolder folder;
        // Written without "x", so the file is below the cap when loaded in all three rows, and
        // only the save can cross it.
        const std::string before = fileWithPad(row.saved - savedWithoutPad, false);
        const fs::path file = folder.Write("user.reg", before);
        std::ostringstream diag;
        SettingsStore store(file, std::string(kRoot), false, diag);
        WriteText(store.Root(), kKey, "x", "1");
        store.Save();
        store.Save();  // a second refusal says nothing more
        const std::string after = TempFolder::Read(file);
        if (row.written) {
            EXPECT_EQ(after.size(), row.saved);
            EXPECT_EQ(diag.str(), "");
        } else {
            // EXPECT_TRUE keeps a failure from printing two texts of 16 MiB.
            EXPECT_TRUE(after == before) << "the file changed";
            EXPECT_EQ(diag.str(), "Settings file '" + file.string() +
                                      "' would grow to 16777217 bytes, more than the 16777216 "
                                      "that can be read back; it is kept as it is and the "
                                      "settings of this run are not saved.\n");
        }
        EXPECT_EQ(ReadText(store.Root(), kKey, "x"), "1") << "the run keeps its own value";
        std::ostringstream reread;
        // A fresh store must accept the file in every row, with nothing reported. It sees "x" only
        // where the save was written.
        const SettingsStore next(file, std::string(kRoot), false, reread);
        EXPECT_EQ(reread.str(), "");
        EXPECT_EQ(ReadText(next.Root(), kKey, "x"), row.written ? "1" : "");
        EXPECT_EQ(ReadText(next.Root(), "Software\\Other", "pad").size(),
                  row.saved - savedWithoutPad);
        EXPECT_TRUE(FilesStartingWith(folder.Path(), "user.reg.corrupt-").empty());
        EXPECT_TRUE(FilesStartingWith(folder.Path(), "user.reg.tmp-").empty());
    }
}

TEST_F(SettingsStoreTest, HundredThousandValuesAndSubkeysSurviveASave) {
    constexpr int kCount = 100000;
    std::string content(kHeader);
    content += "[HKEY_CURRENT_USER\\Values]\r\n";
    for (int i = 0; i < kCount; ++i)
        content += "\"v" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\r\n";
    for (int i = 0; i < kCount; ++i)
        content += "\r\n[HKEY_CURRENT_USER\\Keys\\k" + std::to_string(i) + "]\r\n";
    folder_.Write("user.reg", content);

    SettingsStore store = Open();
    // The new value has another type, but v0 keeps its place; the order of the others is checked
    // below.
    WriteText(store.Root(), "Values", "v0", "changed");
    store.Save();
    const Hive reread = ParseRegFile(Contents(), kRoot);
    const std::vector<std::string> values = reread.ValueNames("Values");
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kCount));
    // Values keep the order of the file: sorted as text, v9999 would not stand at index 9999. The
    // lookup spells the name with a capital V, so finding it in so large a key must also disregard
    // case.
    for (int i : {1, 9999, kCount - 1}) {
        EXPECT_EQ(values[static_cast<std::size_t>(i)], "v" + std::to_string(i));
        EXPECT_EQ(ReadNumber(reread, "Values", "V" + std::to_string(i), -1), i % 10);
    }
    EXPECT_EQ(ReadText(reread, "Values", "v0"), "changed");
    EXPECT_EQ(reread.SubKeyNames("Keys").size(), static_cast<std::size_t>(kCount));
    EXPECT_TRUE(reread.KeyExists("Keys\\K99999"));
}

TEST_F(SettingsStoreTest, SaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    const TempFolder dotfiles;
    // The target lies in another folder than the links, so it shows where the store puts its
    // working files.
    const fs::path target = dotfiles.Write("settings/user.reg", std::string(kHeader));
    struct Case {
        const char* name;
        fs::path link;  // to the target
    };
    // Relative, absolute, and a link to a link.
    fs::create_symlink(fs::relative(target, folder_.Path()), file_);
    const fs::path absolute = folder_ / "absolute.reg";
    fs::create_symlink(target, absolute);
    const fs::path chained = folder_ / "chained.reg";
    // Points at user.reg, which is itself a link, so the store has to follow two steps to reach
    // the target.
    fs::create_symlink("user.reg", chained);
    int n = 0;
    for (const fs::path& link : {file_, absolute, chained}) {
        SCOPED_TRACE(link.filename().string());
        SettingsStore store(link, std::string(kRoot), false, diag_);
        // The number grows with each link, so a value left by the pass before cannot satisfy the
        // check.
        WriteNumber(store.Root(), kKey, "Left", ++n);
        store.Save();
        // Renaming the temporary file onto the given path would have put a regular file in the
        // link's place.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadNumber(ParseRegFile(TempFolder::Read(target), kRoot), kKey, "Left", 0), n);
    }
    EXPECT_TRUE(fs::is_symlink(file_) && fs::is_symlink(chained));
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.tmp-").empty());
    EXPECT_TRUE(FilesStartingWith(target.parent_path(), "user.reg.tmp-").empty());
    // The lock file is named after the target, so stores that reach it through different links use
    // the same one.
    EXPECT_TRUE(fs::exists(target.string() + ".lock"));
}

TEST_F(SettingsStoreTest, SaveThroughADanglingLinkMakesItsTarget) {
    // Neither the file nor its folder exists, so the save has to make both.
    const fs::path target = folder_ / "elsewhere" / "user.reg";
    fs::create_symlink(target, file_);
    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "Visible", "1");
    store.Save();
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(ReadText(ParseRegFile(TempFolder::Read(target), kRoot), kKey, "Visible"), "1");
}

TEST_F(SettingsStoreTest, CorruptFileBehindALinkIsMovedAsideBesideItsTarget) {
    const fs::path target = folder_.Write("real/user.reg", "not a settings file");
    fs::create_symlink(target, file_);
    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "Visible", "1");
    store.Save();
    EXPECT_TRUE(fs::is_symlink(file_));
    // The bad file itself is moved, in its own folder. The link stays and leads to the file that
    // the save then writes.
    EXPECT_EQ(FilesStartingWith(target.parent_path(), "user.reg.corrupt-").size(), 1u);
    EXPECT_EQ(ReadText(ParseRegFile(TempFolder::Read(target), kRoot), kKey, "Visible"), "1");
}

// ---- Default paths --------------------------------------------------------------------------

TEST(DefaultSettingsPaths, FromTheEnvironment) {
    const char* const vars[] = {"KESTRINE_USER_REGISTRY", "KESTRINE_MACHINE_REGISTRY",
                                "XDG_CONFIG_HOME", "HOME"};
    // An optional keeps a variable that was unset apart from one that was empty, so each can be
    // restored as it was. The text is copied because a later setenv may invalidate the pointer
    // from getenv.
    std::vector<std::optional<std::string>> saved;
    for (const char* var : vars) {
        const char* v = std::getenv(var);
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    struct Row {
        const char* name;
        const char* env[4];  // as vars; nullptr: unset
        const char* user;
        const char* machine;
    };
    const Row rows[] = {
        {"files named outright", {"/a/u.reg", "/b/m.reg", "/x", "/h"}, "/a/u.reg", "/b/m.reg"},
        {"XDG config home",
         {nullptr, nullptr, "/x", "/h"},
         "/x/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
        {"home without XDG",
         {nullptr, nullptr, nullptr, "/h"},
         "/h/.config/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
        {"empty variables count as unset",
         {"", "", "", "/h"},
         "/h/.config/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
        {"relative XDG config home is ignored",
         {nullptr, nullptr, "rel", "/h"},
         "/h/.config/Marrowfield/user.reg",
         "/etc/xdg/Marrowfield/machine.reg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row sets or clears all four variables, so nothing carries over from the row
        // before.
        for (int i = 0; i < 4; ++i) {
            if (row.env[i]) {
                setenv(vars[i], row.env[i], 1);
            } else {
                unsetenv(vars[i]);
            }
        }
        const SettingsPaths paths = DefaultSettingsPaths();
        // EXPECT and not ASSERT: a failure must not leave the function before the variables are
        // restored.
        EXPECT_EQ(paths.User, fs::path(row.user));
        EXPECT_EQ(paths.Machine, fs::path(row.machine));
    }
    // Puts the environment back, as other tests may run in this process.
    for (int i = 0; i < 4; ++i) {
        if (saved[i]) {
            setenv(vars[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(vars[i]);
        }
    }
}

}  // namespace
}  // namespace kestrine
