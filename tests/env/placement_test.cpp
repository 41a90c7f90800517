/*
 * Saves and restores a window's position, size, visibility and state through a real settings file
 * in a temporary folder. A test writes the file as text or by SaveFormPlacement, lets
 * RestoreFormPlacement act on a fake window, and then looks at the window's fields or at the file.
 * Stored values replace the window's own, missing ones mostly leave them, and a position too far
 * out is moved back onto the screen.
 */
#include "env/placement.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "temp_folder.h"

namespace kestrine {
namespace {

constexpr std::string_view kAppKey = R"(Software\Marrowfield\kestrine)";
// This is kAppKey followed by the name FakeWindow reports; if one of the three changes alone, the
// stored lines are no longer found.
constexpr std::string_view kWindowKey = R"(Software\Marrowfield\kestrine\MainForm)";
constexpr ScreenSize kScreen{1920, 1080};

// Keeps what it is told without limiting or linking anything, so a test sees exactly the values
// the placement code passed. The starting values below are what must remain when nothing is
// stored.
class FakeWindow : public PlacementWindow {
  public:
    std::string Name() const override { return "MainForm"; }
    int Left() const override { return left; }
    int Top() const override { return top; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    bool Visible() const override { return visible; }
    WindowState State() const override { return state; }
    void SetLeft(int v) override { left = v; }
    void SetTop(int v) override { top = v; }
    void SetWidth(int v) override { width = v; }
    void SetHeight(int v) override { height = v; }
    void SetVisible(bool v) override { visible = v; }
    void SetState(WindowState v) override { state = v; }

    int left = 100;
    int top = 50;
    int width = 455;
    int height = 560;
    bool visible = false;
    WindowState state = WindowState::Normal;
};

class PlacementTest : public testing::Test {
  protected:
    std::filesystem::path File() const { return temp / "user.reg"; }
    // Each call opens the file again, so a test that saves with one store and reads with another
    // proves that the data went through the file.
    SettingsStore Store() { return SettingsStore(File(), "HKEY_CURRENT_USER", false, diag); }
    // A settings file holding these value lines under the window's key.
    void Stored(std::string_view lines) {
        temp.Write("user.reg", std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                           "[HKEY_CURRENT_USER\\") +
                                   std::string(kWindowKey) + "]\r\n" + std::string(lines));
    }
    FakeWindow Restored(bool restoreVisible = false, bool restoreSize = true) {
        SettingsStore store = Store();
        FakeWindow window;
        // Works on a fresh window, so a field that still has its starting value was not touched by
        // the restore.
        RestoreFormPlacement(store, kAppKey, window, kScreen, restoreVisible, restoreSize);
        return window;
    }

    TempFolder temp;
    std::ostringstream diag;
};

TEST_F(PlacementTest, FirstRunKeepsTheWindowAndCreatesTheProgramsKey) {
    const FakeWindow window = Restored();
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 50);
    EXPECT_EQ(window.width, 455);
    EXPECT_EQ(window.height, 560);
    EXPECT_EQ(window.state, WindowState::Normal);
    // Seen through a second store, so the restore must have put the new key into the file without
    // a call to Save here.
    EXPECT_TRUE(Store().Root().KeyExists(kAppKey));
}

TEST_F(PlacementTest, SavedPlacementComesBack) {
    {
        SettingsStore store = Store();
        FakeWindow window;
        window.left = 120;
        window.top = 80;
        window.width = 500;
        window.height = 600;
        window.visible = true;
        window.state = WindowState::Minimized;
        SaveFormPlacement(store, kAppKey, window);
    }
    const std::string file = TempFolder::Read(File());
    // 120 is 78 in hexadecimal. Numbers are written as dwords, but the visible flag below is
    // written as the text "1".
    EXPECT_NE(file.find("\"Left\"=dword:00000078"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Visible\"=\"1\""), std::string::npos) << file;

    const FakeWindow window = Restored();
    EXPECT_EQ(window.left, 120);
    EXPECT_EQ(window.top, 80);
    EXPECT_EQ(window.width, 500);
    EXPECT_EQ(window.height, 600);
    EXPECT_EQ(window.state, WindowState::Minimized);
    EXPECT_FALSE(window.visible);  // the main window does not restore it
    EXPECT_TRUE(Restored(true).visible);
    // With restoreSize false the stored width of 500 is passed over and the window keeps its own
    // 455.
    EXPECT_EQ(Restored(false, false).width, 455);
}

TEST_F(PlacementTest, MissingVisibleReadsAsHidden) {
    Stored("\"Left\"=dword:00000078\r\n");
    SettingsStore store = Store();
    FakeWindow window;
    window.visible = true;
    RestoreFormPlacement(store, kAppKey, window, kScreen, true, true);
    EXPECT_EQ(window.left, 120);
    // Unlike position and size, a missing flag does not keep the window's own value: it was true
    // before the call.
    EXPECT_FALSE(window.visible);
}

TEST_F(PlacementTest, PositionIsPulledBackOntoTheScreen) {
    struct Row {
        const char* name;
        const char* lines;
        int left;
        int top;
        int width;
    };
    // A negative position becomes 0. At the other end the last 100 pixels are the limit: 71c is
    // 1820, which is 1920 - 100 and stays, while 71d is 1821 and moves back to 1920 - 200 = 1720.
    // The height works the same way: 3d5 is 981, above 1080 - 100, so it becomes 880.
    const Row rows[] = {
        {"left of the screen", "\"Left\"=dword:fffffff8\r\n", 0, 50, 455},
        {"last left kept", "\"Left\"=dword:0000071c\r\n", 1820, 50, 455},
        {"one further moves back", "\"Left\"=dword:0000071d\r\n", 1720, 50, 455},
        {"above the screen", "\"Top\"=dword:ffffff00\r\n", 100, 0, 455},
        {"below the screen", "\"Top\"=dword:000003d5\r\n", 100, 880, 455},
        {"size is never limited", "\"Width\"=dword:00001388\r\n", 100, 50, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Writes the whole file anew, so the line of the row before is gone.
        Stored(row.lines);
        const FakeWindow window = Restored();
        EXPECT_EQ(window.left, row.left);
        EXPECT_EQ(window.top, row.top);
        EXPECT_EQ(window.width, row.width);
    }
}

TEST_F(PlacementTest, TextValuesAreReadAndStayText) {
    // Left and Top are texts, one a number and one not; state 2 is the maximized one.
    Stored("\"Left\"=\"120\"\r\n\"Top\"=\"abc\"\r\n\"WinState\"=dword:00000002\r\n");
    SettingsStore store = Store();
    FakeWindow window;
    RestoreFormPlacement(store, kAppKey, window, kScreen, false, true);
    EXPECT_EQ(window.left, 120);
    EXPECT_EQ(window.top, 50);  // not a number: the window's own
    EXPECT_EQ(window.state, WindowState::Maximized);
    window.left = 130;
    SaveFormPlacement(store, kAppKey, window);
    // The store is still open here, so the file must be complete when SaveFormPlacement returns.
    const std::string file = TempFolder::Read(File());
    EXPECT_NE(file.find("\"Left\"=\"130\""), std::string::npos) << file;
    // The window's own 50 replaces "abc", but as text, because the stored type is kept. Width had
    // no value before, so it becomes a dword: 1c7 is 455.
    EXPECT_NE(file.find("\"Top\"=\"50\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"Width\"=dword:000001c7"), std::string::npos) << file;
}

TEST_F(PlacementTest, UnknownStateLeavesTheWindowAsItIs) {
    Stored("\"WinState\"=dword:00000007\r\n");
    // 7 matches no state, so it is passed over without an error, unlike a value of the wrong type.
    EXPECT_EQ(Restored().state, WindowState::Normal);
}

TEST_F(PlacementTest, ValueOfAnotherTypeIsAnError) {
    // hex(2) marks an expandable string, which is not accepted as a number whatever its text is;
    // only a plain string may stand in for a dword.
    Stored("\"Left\"=hex(2):31,00,32,00,00,00\r\n");
    SettingsStore store = Store();
    FakeWindow window;
    try {
        RestoreFormPlacement(store, kAppKey, window, kScreen, false, true);
        FAIL() << "read an expandable text as a number";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'Left'");
    }
}

TEST_F(PlacementTest, AnotherExecutableNameHasItsOwnPlacement) {
    Stored("\"Left\"=dword:00000010\r\n");
    SettingsStore store = Store();
    FakeWindow window;
    RestoreFormPlacement(store, R"(Software\Marrowfield\kestrine-old)", window, kScreen, false,
                         true);
    // The key name is compared whole, so the 16 stored under "kestrine" is not used for
    // "kestrine-old", although one name begins with the other.
    EXPECT_EQ(window.left, 100);
}

}  // namespace
}  // namespace kestrine
