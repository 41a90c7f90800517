#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calculator window's rules that need no widgets: arrow stepping, track-bar scaling,
// command-line values and the text of an error report.
namespace kestrine {

enum class StepKey { Up, Down };

struct StepModifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// 1, or 10 with Ctrl, 0.1 with Shift, 2 with Alt (tested in that order, later ones winning);
// Up adds it, Down subtracts it.
double KeyStep(StepKey key, StepModifiers modifiers, double value);

// The track bar runs from -10 (top) to 10 (bottom): 1.5 at the top, 0.5 at the bottom.
double TrackFactor(int position);

// The four temperatures given on the command line (the arguments after the program name),
// used only when more than three are given.
std::optional<std::array<std::string, 4>> CommandLineTemperatures(
    const std::vector<std::string>& args);

// What the window's keys do. Each reaches an action whose control never takes the focus.
enum class WindowKeyAction {
    Help,         // opens the help page, as the help button
    Recalculate,  // as the recalculate button
    Reset,        // as the reset button
    KnownHot1,    // ticks or clears the known mark of Hot 1; no pass, as a click runs none
    KnownHot2,
    KnownCold1,
    KnownCold2,
    KnownLmtd,
    CopyResults,  // as the diagram menu's entries
    SavePicture,
    DiagramMenu,   // opens the diagram menu, from an arrangement choice
    ShowCharts,    // opens the Charts window, as the diagram menu's entry
    Panel,         // opens the Exchanger panel and goes to it; from inside it, closes it
    Rating,        // opens the rating window, as the rating button
    SaveCase,      // saves the case to a case file
    OpenCase,      // opens a case file
    ExportReport,  // exports the report, as the report button
};

struct WindowKey {
    WindowKeyAction action;
    // In Qt's portable key-sequence text, as tooltips, the diagram menu and the help page show
    // it; a second key, when there is one, is the same action's other key.
    std::string_view key;
    std::string_view otherKey;
};

inline constexpr std::array<WindowKey, 17> WindowKeys = {{
    {WindowKeyAction::Help, "F1", ""},
    {WindowKeyAction::Recalculate, "F5", ""},
    {WindowKeyAction::Reset, "Ctrl+R", ""},
    {WindowKeyAction::KnownHot1, "Alt+1", ""},
    {WindowKeyAction::KnownHot2, "Alt+2", ""},
    {WindowKeyAction::KnownCold1, "Alt+3", ""},
    {WindowKeyAction::KnownCold2, "Alt+4", ""},
    {WindowKeyAction::KnownLmtd, "Alt+5", ""},
    {WindowKeyAction::CopyResults, "Ctrl+Shift+C", ""},
    {WindowKeyAction::SavePicture, "Ctrl+S", ""},
    {WindowKeyAction::DiagramMenu, "Shift+F10", "Menu"},
    {WindowKeyAction::ShowCharts, "Ctrl+Shift+G", ""},
    {WindowKeyAction::Panel, "F6", ""},
    {WindowKeyAction::Rating, "Ctrl+T", ""},
    {WindowKeyAction::SaveCase, "Ctrl+Shift+S", ""},
    {WindowKeyAction::OpenCase, "Ctrl+O", ""},
    {WindowKeyAction::ExportReport, "Ctrl+Shift+E", ""},
}};

// The action's entry of WindowKeys, which lists the actions in their order.
constexpr const WindowKey& KeyFor(WindowKeyAction action) {
    return WindowKeys[static_cast<std::size_t>(action)];
}
static_assert([] {
    for (std::size_t i = 0; i < WindowKeys.size(); ++i) {
        if (static_cast<std::size_t>(WindowKeys[i].action) != i) return false;
    }
    return true;
}());

// An error's message as the report shows it: a full stop appended when the last character
// sorts after ".".
std::string ErrorReportText(std::string_view message);

}  // namespace kestrine
