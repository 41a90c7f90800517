#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

// The window's results as a tab-separated table that pastes into a spreadsheet: a row of
// names and a row of what the window shows.
namespace kestrine {

struct ShownResults {
    std::array<std::string, 5> values;       // Hot 1, Hot 2, Cold 1, Cold 2, LMTD box texts
    std::string arrangement;                 // the chosen arrangement's caption
    std::array<std::string, 5> differences;  // the labels as shown, e.g. "dta = 24.0"
    std::string status;
    // The temperatures' unit, which the differences are in too; "" for plain numbers.
    std::string temperatureUnit;
    // Further columns after the status: a heading and a cell each.
    std::vector<std::pair<std::string, std::string>> more;
};

// "Hot 1<TAB>Hot 2<TAB>...<TAB>Status<TAB>...more\n" and the values below; with a unit, each
// temperature and difference heading names it ("Hot 1 [°F]") and the cells hold the numbers. A
// difference label that shows no value yet gives an empty cell; tabs and line breaks inside a text
// become blanks.
std::string ResultsTable(const ShownResults& shown);

}  // namespace kestrine
