#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The engineering library's other start-up modules: the fraction table with its two search
// positions, constant vocabulary tables, and objects created empty. The calculator reads none
// of it; start-up builds it in its order and finalisation releases it in reverse.
namespace kestrine {

// ---- Fraction table ----------------------------------------------------------------------

inline constexpr std::array<std::string_view, 142> FractionTexts = {
    "3/40",  "1/13",  "3/38",  "3/37",  "1/12",  "3/35",  "3/34", "1/11",  "3/32",  "3/31", "1/10",
    "4/39",  "3/29",  "2/19",  "3/28",  "4/37",  "1/9",   "4/35", "3/26",  "2/17",  "3/25", "4/33",
    "1/8",   "5/39",  "4/31",  "3/23",  "5/38",  "2/15",  "5/37", "3/22",  "4/29",  "5/36", "1/7",
    "5/34",  "4/27",  "3/20",  "5/33",  "2/13",  "5/32",  "3/19", "4/25",  "5/31",  "6/37", "1/6",
    "6/35",  "5/29",  "4/23",  "3/17",  "5/28",  "2/11",  "5/27", "3/16",  "4/21",  "5/26", "6/31",
    "1/5",   "8/39",  "6/29",  "5/24",  "4/19",  "3/14",  "8/37", "5/23",  "2/9",   "5/22", "8/35",
    "3/13",  "4/17",  "5/21",  "6/25",  "8/33",  "1/4",   "8/31", "6/23",  "5/19",  "4/15", "3/11",
    "8/29",  "5/18",  "2/7",   "5/17",  "8/27",  "3/10",  "4/13", "5/16",  "6/19",  "8/25", "1/3",
    "8/23",  "6/17",  "5/14",  "4/11",  "3/8",   "8/21",  "5/13", "2/5",   "5/12",  "8/19", "3/7",
    "4/9",   "5/11",  "6/13",  "8/17",  "1/2",   "8/15",  "6/11", "5/9",   "4/7",   "3/5",  "8/13",
    "5/8",   "2/3",   "5/7",   "8/11",  "3/4",   "4/5",   "5/6",  "6/7",   "8/9",   "1",    "1-1/7",
    "1-1/5", "1-1/4", "1-1/3", "1-1/2", "1-3/5", "1-2/3", "2",    "2-1/2", "2-2/3", "3",    "4",
    "5",     "6",     "8",     "10",    "12",    "14",    "16",   "18",    "20",    "40",
};

namespace detail {

// "a/b", "n-a/b" or "n" as the nearest double: one division of exact integers, n*b + a over b,
// so the quotient is rounded once.
constexpr double FractionValue(std::string_view text) {
    long long n = 0;
    long long a = 0;
    long long b = 1;
    long long* field = &a;
    for (char c : text) {
        if (c == '-') {
            n = a;
            a = 0;
        } else if (c == '/') {
            field = &b;
            b = 0;
        } else {
            *field = *field * 10 + (c - '0');
        }
    }
    return static_cast<double>(n * b + a) / static_cast<double>(b);
}

constexpr std::array<double, 142> FractionValuesOf(const std::array<std::string_view, 142>& texts) {
    std::array<double, 142> values{};
    for (std::size_t i = 0; i < texts.size(); ++i)
        values[i] = FractionValue(texts[i]);
    return values;
}

}  // namespace detail

inline constexpr std::array<double, 142> FractionValues = detail::FractionValuesOf(FractionTexts);

// Position in FractionValues for x, hunted from guess and then bisected: away from the ends the
// j with V[j] <= x < V[j + 1], 0 below the table, 141 at or above its end. A guess outside
// 0..141 searches the whole table; an x that is not a number gives back a guess in range.
std::int32_t HuntFraction(std::int32_t guess, double x);

// The look-up step: the positions of 0.5 and 1.0, hunted from their initial values.
class FractionPositions {
  public:
    FractionPositions();
    std::int32_t HalfIndex() const { return halfIndex_; }
    std::int32_t UnitIndex() const { return unitIndex_; }

  private:
    std::int32_t halfIndex_ = 103;
    std::int32_t unitIndex_ = 119;
};

// ---- Constant vocabulary ----------------------------------------------------------------

inline constexpr std::array<std::string_view, 2> CoilDimensions = {"Tubes high", "Rows deep"};
inline constexpr std::array<std::string_view, 2> RelativeDirections = {"Same", "Opposite"};
// The library holds the coil kinds twice, as two separate tables.
inline constexpr std::array<std::string_view, 6> CoilKinds = {"CW", "HW", "ST", "DX", "CD", "HR"};
inline constexpr std::array<std::string_view, 6> CoilKindCodes = {"CW", "HW", "ST",
                                                                  "DX", "CD", "HR"};
inline constexpr std::string_view CoilKindsText = "CW\r\nHW\r\nST\r\nDX\r\nCD\r\nHR";
inline constexpr std::array<std::string_view, 6> Materials = {
    "Copper", "Aluminium", "Steel", "Galvanised Iron", "Stainless Steel", "Epoxy Coated Aluminium"};
inline constexpr std::array<std::string_view, 6> MaterialAbbreviations = {"Cu", "Al", "St",
                                                                          "GI", "SS", "Ale"};
inline constexpr std::string_view MaterialAbbreviationsText = "Cu\r\nAl\r\nSt\r\nGI\r\nSS\r\nAle";
inline constexpr std::string_view MaterialsText =
    "Copper\r\nAluminium\r\nSteel\r\nGalvanised Iron\r\nStainless Steel\r\n"
    "Epoxy Coated Aluminium";
inline constexpr std::array<std::string_view, 9> ColumnHeadings = {
    "", "Model", "Fins", "Tube", "Code", "Height", "Length", "Rows", "Circuits"};
inline constexpr std::array<std::string_view, 14> FluidNames = {
    "Water",           "Thermal Oil",           "Engine Oil",      "Glycerin",
    "Ethylene Glycol", "Calcium Chloride",      "Sulphur Dioxide", "Mercury",
    "Liquid Ammonia",  "Liquid Carbon Dioxide", "Methylchloride",  "Freon - Liquid R12",
    "Condensed Steam", "Compressed Air"};
inline constexpr std::array<std::string_view, 4> BrineNames = {
    "None", "EthyleneGlycol", "PropyleneGlycol", "CalciumChloride"};
inline constexpr std::array<std::string_view, 2> TubeArrangements = {"Staggered", "In-line"};
inline constexpr std::string_view TubeArrangementsText = "Staggered,In-line";
inline constexpr std::array<std::string_view, 2> DimensionWords = {"height", "depth"};

// ---- Objects created without data ---------------------------------------------------------

// The air-side coil solver; its data and operations serve coil calculations this program does
// not make.
class tairsolver {};

// Transport properties of a fluid and a brine; nothing selects either here.
class TTransportProps {
  public:
    std::string Fluid;
    std::string Brine;
};

// A coil maker's product record; its layout belongs to the maker's other products.
struct TMnfRec {
    std::array<unsigned char, 1104> Raw{};
};
static_assert(sizeof(TMnfRec) == 1104);
using TMnfRecVec = std::vector<TMnfRec>;

// The standard report's data.
class TStdReport {};

// ---- Start-up modules -------------------------------------------------------------------
// Each object is one step of the start-up table: its construction is the step, its
// destruction the finalisation. The members are declared in start-up order, so that they are
// released in reverse.

// The engineering-data steps, in this order: the flag cleared, the air solver, the transport
// properties, the fluid names (constants only) and the coil-maker module.
class EngineeringData {
  public:
    EngineeringData();
    EngineeringData(const EngineeringData&) = delete;
    EngineeringData& operator=(const EngineeringData&) = delete;

    bool Flag() const { return flag_; }
    const tairsolver& AirSolver() const { return airSolver_; }
    const TTransportProps& TransportProps() const { return transportProps_; }
    const std::string& CoilMakerText() const { return coilMakerText_; }
    const TMnfRecVec& MnfRecords() const { return mnfRecords_; }

  private:
    bool flag_ = false;
    tairsolver airSolver_;
    TTransportProps transportProps_;
    std::string coilMakerText_;
    TMnfRecVec mnfRecords_;
};

// The report-data step: the standard report with three empty text lists and three empty texts.
class ReportData {
  public:
    ReportData() = default;
    ReportData(const ReportData&) = delete;
    ReportData& operator=(const ReportData&) = delete;

    const TStdReport& StdReport() const { return stdReport_; }
    const std::array<std::vector<std::string>, 3>& Lists() const { return lists_; }
    const std::array<std::string, 3>& Texts() const { return texts_; }

  private:
    TStdReport stdReport_;
    std::array<std::vector<std::string>, 3> lists_;
    std::array<std::string, 3> texts_;
};

}  // namespace kestrine
