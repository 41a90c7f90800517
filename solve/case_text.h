#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "solve/lmtd_state.h"

// A case's settings given as text, as the tool's options and CSV cells give them: each parser
// returns what is wrong with the text, in a message's words, or "" when it is taken.
namespace kestrine {

// An arrangement's name (in any case) into flow.
std::string ParseFlowInto(std::string_view text, FlowArrangement& flow);
// A shells value: a whole number from 1 into shells.
std::string ParseShellsInto(std::string_view text, int& shells);
// A duty, a UA or a U: a plain number into value ("-0" is 0).
std::string ParseSizingInto(std::string_view text, std::optional<double>& value);

// Slot names h1, h2, c1, c2, lmtd (in any case) joined by separator; std::nullopt for an
// unknown name.
std::optional<KnownMask> ParseKnownList(std::string_view list, char separator);

}  // namespace kestrine
