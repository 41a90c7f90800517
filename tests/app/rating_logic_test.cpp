/*
 * Checks how typed-in exchanger entries become a rating, what is shown for it, and how the entries
 * survive conversion to a case and back. Each test starts from the example entries, changes what
 * it needs and passes them to RateEntries, then inspects the returned view: its rated flag,
 * outcome, reason, numbers and display fields. Changing the example's values therefore shifts the
 * expectations throughout, not just in the first test.
 */
#include "app/rating_logic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrine {
namespace {

std::string FieldText(const RatingView& view, std::string_view name) {
    for (const auto& [field, text] : view.fields) {
        if (field == name) return text;
    }
    // A distinct marker keeps an absent field from passing as one that is present but blank, which
    // the bad-data test expects as "".
    return "(no field)";
}

// Oil 2 kg/s x 2000 J/(kg K) at 120 degC, water 1.5 kg/s x 4180 J/(kg K) at 25 degC, UA
// 5000 W/K, counter-flow; mpmath at 40 digits from the counter-flow effectiveness.
TEST(RatingLogic, TheExampleRatesToTheClosedForm) {
    const RatingView view = RateEntries(ExampleRatingEntries());
    ASSERT_TRUE(view.rated) << view.result.reason;
    EXPECT_EQ(view.result.outcome, PassOutcome::poSolved);
    // Exact comparison works because 2 x 2000 and 1.5 x 4180 are whole numbers that a double holds
    // exactly; the smaller, 4000, makes hot the Cmin stream.
    EXPECT_EQ(view.ch, 4000.0);
    EXPECT_EQ(view.cc, 6270.0);
    EXPECT_EQ(view.cminStream, "hot");
    // Follows from the duty: 120 - 232759.499 / 4000 = 61.8101.
    EXPECT_NEAR(view.result.rating.h2, 61.810125240883008508, 1e-12);
    EXPECT_NEAR(view.result.rating.c2, 62.122727119053902068, 1e-12);
    EXPECT_NEAR(view.result.rating.duty, 232759.49903646796597, 1e-8);
    EXPECT_NEAR(view.result.rating.lmtd, 46.551899807293593193, 1e-12);
    EXPECT_EQ(FieldText(view, "h2"), "61.8101");
    EXPECT_EQ(FieldText(view, "duty"), "232759");
    EXPECT_EQ(FieldText(view, "ft"), "1");
}

// What is missing or wrong is the reason, the status Bad data, and no number is shown.
TEST(RatingLogic, EntriesThatCannotBeRatedSayWhich) {
    // Each row gets a fresh copy of the example, so one row's change can't leak into another.
    const auto with = [](const std::function<void(RatingEntries&)>& change) {
        RatingEntries e = ExampleRatingEntries();
        change(e);
        return e;
    };
    const struct {
        const char* name;
        RatingEntries entries;
        const char* reason;
    } rows[] = {
        {"no hot inlet", with([](RatingEntries& e) { e.h1.reset(); }), "Hot inlet"},
        {"no UA", with([](RatingEntries& e) { e.ua.reset(); }), "UA is not a number"},
        {"a UA of 0", with([](RatingEntries& e) { e.ua = 0; }), "UA is not above 0"},
        {"U without area", with([](RatingEntries& e) {
             // Relies on the example leaving the area empty, since only U is filled in here.
             e.byUa = false;
             e.u = 250;
         }),
         "area is not a number"},
        {"no cold specific heat", with([](RatingEntries& e) { e.cold.cp.reset(); }),
         "Cold stream specific heat"},
        {"a negative capacity rate", with([](RatingEntries& e) {
             e.hot.byMass = false;
             e.hot.c = -1;
         }),
         "Hot stream capacity rate is not above 0"},
        {"shells outside cross", with([](RatingEntries& e) { e.shells = 2; }), "cross"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RatingView view = RateEntries(row.entries);
        EXPECT_FALSE(view.rated);
        EXPECT_EQ(view.result.outcome, PassOutcome::poBadData);
        // A substring match, so rows need only the telling part of the message.
        EXPECT_NE(view.result.reason.find(row.reason), std::string::npos) << view.result.reason;
        EXPECT_EQ(FieldText(view, "h2"), "");
        EXPECT_EQ(view.cminStream, "");
    }
}

// A hot inlet below the cold one is rated as the tool rates it: Impossible..., with a reason.
TEST(RatingLogic, HotBelowColdIsImpossibleWithItsReason) {
    RatingEntries e = ExampleRatingEntries();
    // The cold inlet stays at 25, so heat would have to flow from cold to hot.
    e.h1 = 20;
    const RatingView view = RateEntries(e);
    EXPECT_TRUE(view.rated);
    EXPECT_EQ(view.result.outcome, PassOutcome::poImpossible);
    EXPECT_FALSE(view.result.reason.empty());
}

TEST(RatingLogic, EntriesRoundTripThroughTheCase) {
    RatingEntries e = ExampleRatingEntries();
    e.byUa = false;
    e.u = 250;
    e.area = 20;
    e.cold = {false, 6270.0, std::nullopt, std::nullopt};
    // Cross-flow has to accompany the two shells, as the table above expects shells outside cross
    // to be refused.
    e.flow = FlowArrangement::faCrossFlow;
    e.shells = 2;
    const RatingCase c = CaseOfEntries(e, RateEntries(e));
    EXPECT_FALSE(c.ua);
    // The case keeps the U and area form, yet its input carries the product: 250 x 20 = 5000.
    EXPECT_EQ(c.Input().ua, 5000.0);
    const RatingEntries back = EntriesOfCase(c);
    EXPECT_FALSE(back.byUa);
    EXPECT_EQ(back.u, 250.0);
    EXPECT_TRUE(back.hot.byMass);
    EXPECT_EQ(back.hot.cp, 2000.0);
    EXPECT_FALSE(back.cold.byMass);
    EXPECT_EQ(back.cold.c, 6270.0);
    EXPECT_EQ(back.shells, 2);
}

}  // namespace
}  // namespace kestrine
