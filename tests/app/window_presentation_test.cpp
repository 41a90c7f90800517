/*
 * Checks how results are presented: the colour given to a pass outcome and the tab-separated text
 * made from the shown results. The table tests fill a ShownResults with strings as displayed and
 * compare the complete output of ResultsTable, so a changed heading, column order, tab or final
 * newline fails them. No window is created; plain values go in and come out.
 */
#include "app/window_presentation.h"

#include <gtest/gtest.h>

#include "app/results_table.h"

namespace kestrine {
namespace {

TEST(WindowPresentation, StatusColours) {
    // The outer parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(StatusColour(PassOutcome::poSolved), (Rgb{60, 179, 113}));
    EXPECT_EQ(StatusColour(PassOutcome::poImpossible), (Rgb{255, 99, 71}));
    EXPECT_EQ(StatusColour(PassOutcome::poBadData), (Rgb{205, 38, 38}));
    EXPECT_EQ(StatusColour(PassOutcome::poNoTarget), (Rgb{188, 143, 143}));
}

TEST(ResultsTable, NamesAndValuesAsTwoTabSeparatedRows) {
    ShownResults shown;
    shown.values = {"35.0", "12.0", "5.0", "11.0", "11.7"};
    // This text contains " = " as well, yet it stays whole in one cell; only the differences are
    // cut into name and number.
    shown.arrangement = "Cross-flow  Ft(P 0.20, R 3.83) = 0.851";
    shown.differences = {"dta = 24.0", "dtb = 7.0", "dth = 23.0", "dtc = 6.0", "itd = 30.0"};
    shown.status = "Solved...";
    EXPECT_EQ(ResultsTable(shown),
              "Hot 1\tHot 2\tCold 1\tCold 2\tLMTD\tArrangement\tdta\tdtb\tdth\tdtc\titd\tStatus\n"
              "35.0\t12.0\t5.0\t11.0\t11.7\tCross-flow  Ft(P 0.20, R 3.83) = 0.851\t24.0\t7.0\t"
              "23.0\t6.0\t30.0\tSolved...\n");
}

TEST(ResultsTable, LabelsWithoutValuesAndStrayTabsKeepTheColumns) {
    ShownResults shown;
    // The tab and the newline each become a space, since either would shift or break the row; the
    // empty string keeps its cell.
    shown.values = {"35.0", "a\tb", "", "x\ny", "0.0"};
    shown.arrangement = "Counter-flow";
    // A bare label leaves an empty cell, so -10.0 still lands under dth.
    shown.differences = {"dta", "dtb", "dth = -10.0", "dtc", "itd"};
    shown.status = "Status...";
    EXPECT_EQ(ResultsTable(shown),
              "Hot 1\tHot 2\tCold 1\tCold 2\tLMTD\tArrangement\tdta\tdtb\tdth\tdtc\titd\tStatus\n"
              "35.0\ta b\t\tx y\t0.0\tCounter-flow\t\t\t-10.0\t\t\tStatus...\n");
}

TEST(ResultsTable, AUnitGoesIntoTheHeadingsAndLeavesTheNumbers) {
    ShownResults shown;
    shown.values = {"248.0", "158.0", "77.0", "113.0", "105.7"};
    shown.arrangement = "Counter-flow";
    // "dta = 135.0 °F" becomes the bare number 135.0, and dth gets the unit in its heading even
    // without a value.
    shown.differences = {"dta = 135.0 °F", "dtb = 81.0 °F", "dth", "dtc = 36.0 °F",
                         "itd = 171.0 °F"};
    shown.status = "Solved...";
    shown.temperatureUnit = "°F";
    EXPECT_EQ(ResultsTable(shown),
              "Hot 1 [°F]\tHot 2 [°F]\tCold 1 [°F]\tCold 2 [°F]\tLMTD [°F]\tArrangement\t"
              "dta [°F]\tdtb [°F]\tdth [°F]\tdtc [°F]\titd [°F]\tStatus\n"
              "248.0\t158.0\t77.0\t113.0\t105.7\tCounter-flow\t135.0\t81.0\t\t36.0\t171.0\t"
              "Solved...\n");
}

TEST(ResultsTable, FurtherColumnsFollowTheStatusInTheirOrder) {
    ShownResults shown;
    shown.values = {"35.0", "12.0", "5.0", "11.0", "13.8"};
    shown.arrangement = "Counter-flow";
    shown.differences = {"dta = 24.0", "dtb = 7.0", "dth = 23.0", "dtc = 6.0", "itd = 30.0"};
    shown.status = "Solved...";
    // The empty Duty still takes a cell, which keeps the reason under its own heading.
    shown.more = {{"P", "0.2"}, {"Duty", ""}, {"Reason", "The streams\tcross."}};
    EXPECT_EQ(ResultsTable(shown),
              "Hot 1\tHot 2\tCold 1\tCold 2\tLMTD\tArrangement\tdta\tdtb\tdth\tdtc\titd\tStatus\t"
              "P\tDuty\tReason\n"
              "35.0\t12.0\t5.0\t11.0\t13.8\tCounter-flow\t24.0\t7.0\t23.0\t6.0\t30.0\tSolved...\t"
              "0.2\t\tThe streams cross.\n");
}

}  // namespace
}  // namespace kestrine
