#include "env/placement.h"

namespace kestrine {
namespace {

std::string WindowKey(std::string_view appKey, const PlacementWindow& form) {
    return std::string(appKey) + "\\" + form.Name();
}

}  // namespace

void RestoreFormPlacement(SettingsStore& user, std::string_view appKey, PlacementWindow& form,
                          ScreenSize screen, bool restoreVisible, bool restoreSize) {
    Hive& hive = user.Root();
    const bool firstRun = !hive.KeyExists(appKey);
    hive.CreateKey(appKey);
    if (firstRun) user.Save();

    const std::string key = WindowKey(appKey, form);
    form.SetLeft(ReadNumber(hive, key, "Left", form.Left()));
    form.SetTop(ReadNumber(hive, key, "Top", form.Top()));
    if (restoreSize) {
        // Where nothing is stored the window keeps its own size untouched: before a window
        // manager has framed it, its current outer size is only its client size.
        if (hive.FindValue(key, "Width") != nullptr) {
            form.SetWidth(ReadNumber(hive, key, "Width", form.Width()));
        }
        if (hive.FindValue(key, "Height") != nullptr) {
            form.SetHeight(ReadNumber(hive, key, "Height", form.Height()));
        }
    }
    if (restoreVisible) form.SetVisible(ReadNumber(hive, key, "Visible", 0) != 0);

    if (form.Left() < 0) form.SetLeft(0);
    if (form.Left() > screen.Width - 100) form.SetLeft(screen.Width - 200);
    if (form.Top() < 0) form.SetTop(0);
    if (form.Top() > screen.Height - 100) form.SetTop(screen.Height - 200);

    const int state = ReadNumber(hive, key, "WinState", static_cast<int>(form.State()));
    // Only 0, 1 and 2 are window states; anything else leaves the window as it is.
    if (state >= 0 && state <= 2) form.SetState(static_cast<WindowState>(state));
}

void SaveFormPlacement(SettingsStore& user, std::string_view appKey, const PlacementWindow& form) {
    Hive& hive = user.Root();
    hive.CreateKey(appKey);
    const std::string key = WindowKey(appKey, form);
    WriteNumber(hive, key, "Left", form.Left());
    WriteNumber(hive, key, "Top", form.Top());
    WriteNumber(hive, key, "Width", form.Width());
    WriteNumber(hive, key, "Height", form.Height());
    WriteText(hive, key, "Visible", form.Visible() ? "1" : "0");
    WriteNumber(hive, key, "WinState", static_cast<int>(form.State()));
    user.Save();
}

}  // namespace kestrine
