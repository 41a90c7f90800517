#include "env/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "env/reg_file.h"
#include "reg_text.h"
#include "temp_folder.h"

namespace kestrine {
namespace {

using namespace test;
namespace fs = std::filesystem;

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
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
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
    SettingsStore Open(bool readOnly = false) {
        return SettingsStore(file_, std::string(kRoot), readOnly, diag_);
    }
    std::string Contents() const { return TempFolder::Read(file_); }

    TempFolder folder_;
    fs::path file_ = folder_ / "user.reg";
    std::ostringstream diag_;
};

TEST_F(SettingsStoreTest, AbsentFileIsEmptyAndSavesReloadExactly) {
    SettingsStore store = Open();
    EXPECT_TRUE(store.Root().SubKeyNames("").empty());
    store.Save();
    EXPECT_FALSE(fs::exists(file_)) << "nothing changed, nothing written";

    store.Root().CreateKey(std::string(kKey) + R"(\Empty)");
    WriteNumber(store.Root(), kKey, "Left", 120);
    store.Save();
    EXPECT_FALSE(store.Root().HasChanges());
    EXPECT_EQ(Contents(), FormatRegFile(store.Root(), kRoot));

    SettingsStore again = Open();
    EXPECT_EQ(ReadNumber(again.Root(), kKey, "Left", 0), 120);
    EXPECT_TRUE(again.Root().KeyExists(std::string(kKey) + R"(\Empty)"));
    EXPECT_EQ(diag_.str(), "");
}

TEST_F(SettingsStoreTest, ReadOnlyStoreNeverWrites) {
    SettingsStore store = Open(true);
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
    SettingsStore a = Open();
    SettingsStore b = Open();
    WriteText(a.Root(), kKey, "FromA", "a");
    WriteText(a.Root(), kKey, "Shared", "a");
    a.Root().DeleteKey(gone);
    WriteText(b.Root(), kKey, "FromB", "b");
    WriteText(b.Root(), kKey, "Shared", "b");
    a.Save();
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
    constexpr int kValues = 200;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                std::ostringstream diag;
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
    EXPECT_EQ(hive.ValueNames(kKey).size(), 2u * kValues);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kValues; ++i) {
            ASSERT_EQ(
                ReadNumber(hive, kKey, "c" + std::to_string(child) + "v" + std::to_string(i), -1),
                i);
        }
    }
}

TEST_F(SettingsStoreTest, WriterKilledBeforeTheRenameLeavesTheOldFile) {
    {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "old");
        store.Save();
    }
    const std::string before = Contents();

    const int status = RunChild([&] {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "new");
        store.SetBeforeReplaceHookForTest([] { raise(SIGKILL); });
        store.Save();
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(Contents(), before);
    const auto temps = FilesStartingWith(folder_.Path(), "user.reg.tmp-");
    ASSERT_EQ(temps.size(), 1u) << "the stop came after the temporary file was written";
    EXPECT_NE(TempFolder::Read(temps[0]).find("\"new\""), std::string::npos);

    SettingsStore store = Open();
    EXPECT_EQ(ReadText(store.Root(), kKey, "Version"), "old");
    WriteText(store.Root(), kKey, "Other", "1");
    store.Save();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "Other"), "1");
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.tmp-").empty());
    EXPECT_EQ(diag_.str(), "");
}

TEST_F(SettingsStoreTest, FailedWriteRaisesAndLeavesTheFileAlone) {
    {
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Version", "old");
        store.Save();
    }
    const std::string before = Contents();

    // The file size limit makes the write of the temporary file fail.
    const int status = RunChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size() + 100, before.size() + 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore store = Open();
        WriteText(store.Root(), kKey, "Big", std::string(10000, 'x'));
        try {
            store.Save();
        } catch (const ERegistryException& e) {
            if (e.Message().find("user.reg.tmp-") != std::string::npos &&
                e.Message().find(std::strerror(EFBIG)) != std::string::npos) {
                return;
            }
        }
        throw 0;
    });
    EXPECT_TRUE(ExitedCleanly(status));
    EXPECT_EQ(Contents(), before);
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.tmp-").empty());
}

TEST_F(SettingsStoreTest, FolderThatCannotBeMadeRaises) {
    folder_.Write("blocker", "a file, not a folder");
    SettingsStore store(folder_ / "blocker" / "user.reg", std::string(kRoot), false, diag_);
    WriteText(store.Root(), kKey, "x", "1");
    try {
        store.Save();
        FAIL() << "saved";
    } catch (const ERegistryException& e) {
        EXPECT_NE(e.Message().find("blocker"), std::string::npos) << e.Message();
    }
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideIntactAndTheStoreStartsEmpty) {
    const std::string garbage[] = {"not a registry file\n", std::string("\0\1\2", 3)};
    for (const std::string& bytes : garbage) {
        folder_.Write("user.reg", bytes);
        const SettingsStore store = Open();
        EXPECT_TRUE(store.Root().SubKeyNames("").empty());
        EXPECT_FALSE(fs::exists(file_));
    }
    std::set<std::string> aside;
    for (const fs::path& p : FilesStartingWith(folder_.Path(), "user.reg.corrupt-")) {
        aside.insert(TempFolder::Read(p));
        EXPECT_NE(diag_.str().find(p.string()), std::string::npos) << diag_.str();
    }
    EXPECT_EQ(aside, std::set<std::string>(std::begin(garbage), std::end(garbage)))
        << "each moved aside, none overwritten";
    EXPECT_NE(diag_.str().find(file_.string()), std::string::npos);

    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "x", "1");
    store.Save();
    EXPECT_EQ(ReadText(ParseRegFile(Contents(), kRoot), kKey, "x"), "1");
}

TEST_F(SettingsStoreTest, FileCorruptedBeforeASaveIsMovedAside) {
    SettingsStore store = Open();
    WriteText(store.Root(), kKey, "x", "1");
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
    EXPECT_EQ(Contents(), "garbage");
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "user.reg.corrupt-").empty());
    EXPECT_NE(diag_.str().find(file_.string()), std::string::npos) << diag_.str();
}

// ---- Default paths --------------------------------------------------------------------------

TEST(DefaultSettingsPaths, FromTheEnvironment) {
    const char* const vars[] = {"KESTRINE_USER_REGISTRY", "KESTRINE_MACHINE_REGISTRY",
                                "XDG_CONFIG_HOME", "HOME"};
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
        for (int i = 0; i < 4; ++i) {
            if (row.env[i]) {
                setenv(vars[i], row.env[i], 1);
            } else {
                unsetenv(vars[i]);
            }
        }
        const SettingsPaths paths = DefaultSettingsPaths();
        EXPECT_EQ(paths.User, fs::path(row.user));
        EXPECT_EQ(paths.Machine, fs::path(row.machine));
    }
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
