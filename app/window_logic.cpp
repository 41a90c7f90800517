/*
 * Plain functions without shared state, whose results depend on the arguments alone.
 */
#include "app/window_logic.h"

namespace kestrine {

double KeyStep(StepKey key, StepModifiers modifiers, double value) {
    double amount = 1.0;
    if (modifiers.ctrl) amount = 10.0;
    if (modifiers.shift) amount = 0.1;
    if (modifiers.alt) amount = 2.0;
    return key == StepKey::Up ? value + amount : value - amount;
}

double TrackFactor(int position) {
    return 1.0 - position / 20.0;
}

std::optional<std::array<std::string, 4>> CommandLineTemperatures(
    const std::vector<std::string>& args) {
    if (args.size() <= 3) return std::nullopt;
    return std::array<std::string, 4>{args[0], args[1], args[2], args[3]};
}

std::string ErrorReportText(std::string_view message) {
    std::string text(message);
    // "failed" becomes "failed.", while a text ending in "." or "!" stays as it is. The cast makes
    // bytes above 127 count as after ".", even where char is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace kestrine
