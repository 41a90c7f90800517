/*
 * Holds one refrigerant's record, read from an INI section laid over the built-in R22 values, and
 * computes vapour enthalpy from its vh and sh rows. Construction sets up the solver, lists the
 * file's sections and selects R22; each later selection of another name reads the file again and
 * replaces Data. SuperheatResidual is the function given to Root, and it depends on Data,
 * TargetSatTemp and TargetValue, so these must be set before solving. After construction LibStatus
 * is only set to non-zero codes, so a success does not clear an earlier one.
 */
#include "data/refrig_lib.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "numerics/checked_math.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

// Without the unsigned cast, bytes above 127 would be negative where char is signed and would
// count as separators.
bool IsSeparator(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// One table serves the constant and the modifiable record. The spans point into d and carry each
// array's length, so d must outlive them.
template <class Data, class Value>
std::array<std::pair<std::string_view, std::span<Value>>, 18> RowsOf(Data& d) {
    return {{{"dp", d.dp},
             {"bp", d.bp},
             {"lh", d.lh},
             {"th", d.th},
             {"vh", d.vh},
             {"sh", d.sh},
             {"vv", d.vv},
             {"sv", d.sv},
             {"ic", d.ic},
             {"sc", d.sc},
             {"lv", d.lv},
             {"cl", d.cl},
             {"cv", d.cv},
             {"ul", d.ul},
             {"uv", d.uv},
             {"kl", d.kl},
             {"kv", d.kv},
             {"si", d.si}}};
}

// A coefficient row's own message alone does not tell the user which file and entry to mend.
std::string EntryError(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, const Exception& e) {
    return file.string() + ", [" + std::string(section) + "] " + std::string(key) + ": " +
           e.Message();
}

}  // namespace

// The initialisers must follow the declaration order of TRefrigData. A row given too few numbers
// would still compile, with zeros for the rest.
const TRefrigData& DefaultRefrigData() {
    static const TRefrigData r22{
        .InternalNumber = 0,
        .RNumber = "R22",
        .Formula = "CHClF2",
        .ChemicalName = "chlorodifluoromethane",
        .CASNumber = "",
        .Components = 1,
        .RefState = "IIR",
        .SourceFile = "R22.FLD",
        .FluidType = "Halocarbon-Methane Series",
        .TCrit = 96.1,
        .PCrit = 4990.0,
        .DCrit = 523.842,
        .wm = 86.468,
        .TTrip = -157.42,
        .TBoil = -40.8,
        .TMax = 60.0,
        .TMin = -60.0,
        .dp = {21.39916, -2103.23, 254.0905},
        .bp = {21.39916, -2103.23, 254.0905},
        .lh = {200005.4, 1169.513, 1.346602, 0.01149432},
        .th = {-184.4358, 8.925503E-4, 6.406324E-10, -2.462772E-15},
        .vh = {251040.6, 373.4119, -1.685585, -0.01689365, 154002.2},
        .sh = {0.002846625, 6.958993E-7, 1.108134E-5, -5.134816E-8, 1.497383E-7, -7.479003E-10},
        .vv = {-11.92094, 2418.916, 1.009912, 9.31342E-4, -1.615272E-5, -2.761813E-7},
        .sv = {0.005239268, -4.672763E-6, 2.254271E-5, -1.07398E-7, 3.083406E-7, -7.039037E-10},
        .ic = {1.135672, -0.001607226, -5.582052E-6, -4.64092E-6, -1.812148E-7, 2.579754E-8,
               2.212816E-9, -4.593027E-4},
        .sc = {2.879333E-4, -2.264442E-6, 1.550121E-5, -7.615213E-8},
        .lv = {7.803834E-4, 2.02297E-6, 1.027511E-8, 1.380161E-10},
        .cl = {1169.949, 2.800445, 0.01805555, 9.210114E-5, 8.627718E-6},
        .cv = {739.9727, 4.333812, 0.0249997, 1.732778E-4, 1.181484E-5},
        .ul = {215.9089, -2.368515, 0.01461229, -9.02754E-5},
        .uv = {11.36384, 0.04225998, 8.919252E-5, 1.776812E-6},
        .kl = {94.74255, -0.4489948, 5.499795E-5, -4.30647E-6},
        .kv = {9.414686, 0.0641507, 2.790965E-4, 7.05162E-6},
        .si = {11.6939363, -0.149722876, 1.87963205E-4, 5.52245508E-7},
    };
    return r22;
}

// Value appears only in the return type and cannot be deduced, so both overloads name the template
// arguments.
std::array<std::pair<std::string_view, std::span<double>>, 18> CoefficientRows(TRefrigData& data) {
    return RowsOf<TRefrigData, double>(data);
}

std::array<std::pair<std::string_view, std::span<const double>>, 18> CoefficientRows(
    const TRefrigData& data) {
    return RowsOf<const TRefrigData, const double>(data);
}

TRefrigLib::TRefrigLib(std::filesystem::path file) : file_(std::move(file)) {
    CurrentName.clear();
    LibStatus = 0;
    // The lambda keeps this object's address, so the object must stay where it is; the deleted
    // copy operations also leave it without a move.
    Root = std::make_unique<TRoot>([this](double x) { return SuperheatResidual(x); });
    Root->SetLimits(120, 0.001);

    const IniFile ini = LoadFile();
    struct stat st;
    // LoadFile has just set or cleared fileWarning_, so the date is taken only for a file that was
    // not refused.
    if (fileWarning_.empty() && ::stat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fileDate_ = FileDateText(st.st_mtime);
    }
    names_ = ini.ReadSections();
    // The reader lists a section once, in its first spelling, so of names equal apart from case
    // the first in the file is the one kept, and no two compare equal here.
    std::sort(names_.begin(), names_.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    // numbers_ runs parallel to names_, so it is filled only after the sort.
    numbers_.reserve(names_.size());
    for (const std::string& name : names_)
        numbers_.push_back(ini.ReadInteger(name, "InternalNumber", -1));

    // CurrentName is still empty, so this does load. It must follow the sort, because
    // SelectedIndex comes from a binary search of names_.
    SelectRefrigerant("R22");
}

// A refused file yields an IniFile without sections, so callers handle it just like an absent one.
// The warning is cleared only once Load has returned.
IniFile TRefrigLib::LoadFile() {
    try {
        IniFile ini = IniFile::Load(file_);
        fileWarning_.clear();
        return ini;
    } catch (const EIniFileError& e) {
        fileWarning_ = std::string("Refrigerant library treated as missing: ") + e.what();
        return IniFile();
    }
}

void TRefrigLib::SelectRefrigerant(std::string_view name) {
    // Returns before the file is read, so changes to the file do not show while the same name
    // stays selected.
    if (SameText(name, CurrentName)) return;
    // Starting from the built-in record keeps values of the previous refrigerant from carrying
    // over. A key the section lacks keeps R22's value, such as 96.1 for TCrit.
    Data = DefaultRefrigData();
    const IniFile ini = LoadFile();
    if (ini.SectionExists(name)) {
        TRefrigData& d = Data;
        d.InternalNumber = ini.ReadInteger(name, "InternalNumber", d.InternalNumber);
        d.RNumber = ini.ReadString(name, "RNumber", d.RNumber);
        d.Formula = ini.ReadString(name, "Formula", d.Formula);
        d.ChemicalName = ini.ReadString(name, "ChemicalName", d.ChemicalName);
        d.CASNumber = ini.ReadString(name, "CASNumber", d.CASNumber);
        d.Components = ini.ReadInteger(name, "Components", d.Components);
        d.RefState = ini.ReadString(name, "RefState", d.RefState);
        d.SourceFile = ini.ReadString(name, "SourceFile", d.SourceFile);
        d.FluidType = ini.ReadString(name, "FluidType", d.FluidType);
        d.TCrit = ini.ReadFloat(name, "TCrit", d.TCrit);
        d.PCrit = ini.ReadFloat(name, "PCrit", d.PCrit);
        d.DCrit = ini.ReadFloat(name, "DCrit", d.DCrit);
        d.wm = ini.ReadFloat(name, "wm", d.wm);
        d.TTrip = ini.ReadFloat(name, "TTrip", d.TTrip);
        d.TBoil = ini.ReadFloat(name, "TBoil", d.TBoil);
        d.TMax = ini.ReadFloat(name, "TMax", d.TMax);
        d.TMin = ini.ReadFloat(name, "TMin", d.TMin);
        for (const auto& [key, row] : CoefficientRows(d)) {
            try {
                ReadCoefficientRow(ini, name, key, row);
            } catch (const EConvertError& e) {
                throw EConvertError(EntryError(file_, name, key, e));
            } catch (const Exception& e) {
                throw Exception(EntryError(file_, name, key, e));
            }
        }
        CurrentName = Data.RNumber;
    } else {
        LibStatus = StatusNotFound;
        Data = DefaultRefrigData();
    }

    const auto less = [](const std::string& a, std::string_view b) {
        return CompareText(a, b) < 0;
    };
    // lower_bound needs the order names_ was sorted in, hence CompareText in both places. It gives
    // the first name not less than the one sought, which may be a different name, so equality is
    // tested as well.
    const auto at = std::lower_bound(names_.begin(), names_.end(), name, less);
    SelectedIndex = at != names_.end() && CompareText(*at, name) == 0
                        ? static_cast<std::int32_t>(at - names_.begin())
                        : -1;
}

// Horner's form of vh0 + vh1*T + vh2*T^2 + vh3*T^3. With the built-in record, T = 0 gives
// 251040.6.
double TRefrigLib::SaturationCubic(double T) const {
    const auto& vh = Data.vh;
    return checked::Finite(((vh[3] * T + vh[2]) * T + vh[1]) * T + vh[0]);
}

// Scales the saturation cubic by 1 + F and then adds vh4. At T = Tsat the factor is 0, leaving the
// saturated vapour: for the built-in record at 0, 251040.6 + 154002.2 = 405042.8.
double TRefrigLib::SuperheatValue(double Tsat, double T) {
    const double X = checked::Finite(T - Tsat);
    if (X + 1.0E-9 < 0) LibStatus = StatusBelowSaturation;
    const double F = SuperheatFactor(Data.sh, X, Tsat);
    return checked::Finite(SaturationCubic(Tsat) * (F + 1) + Data.vh[4]);
}

// Zero where the enthalpy meets TargetValue. Each x tried goes through SuperheatValue, so one too
// far below TargetSatTemp sets LibStatus as a side effect.
double TRefrigLib::SuperheatResidual(double x) {
    return checked::Finite(static_cast<double>(TargetValue - SuperheatValue(TargetSatTemp, x)));
}

std::unique_ptr<TRefrigLib> CreateRefrigLib(const std::string& dataFolder) {
    return std::make_unique<TRefrigLib>(dataFolder + std::string(RefrigFileName));
}

// Each turn of the loop reads one item and at most one comma after it. "1, 2,,3" gives "1", "2",
// an empty item and "3".
std::vector<std::string> SplitRowItems(std::string_view value) {
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = value.size();
    const auto skipSeparators = [&] {
        while (i < n && IsSeparator(value[i]))
            ++i;
    };
    skipSeparators();
    while (i < n) {
        std::string item;
        // Separators and commas inside quotes belong to the item. Text right after the closing
        // quote starts a new item, as no comma is required between items.
        if (value[i] == '"') {
            for (++i; i < n; ++i) {
                if (value[i] != '"') {
                    item += value[i];
                } else if (i + 1 < n && value[i + 1] == '"') {
                    item += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            const std::size_t begin = i;
            // When the item starts at a comma this loop does not advance, which is how two commas
            // in a row give an empty item.
            while (i < n && !IsSeparator(value[i]) && value[i] != ',')
                ++i;
            item.assign(value.substr(begin, i - begin));
        }
        items.push_back(std::move(item));
        skipSeparators();
        if (i < n && value[i] == ',') {
            ++i;
            skipSeparators();
            // The outer loop ends here, so the empty item after a final comma has to be added now:
            // "1," gives "1" and an empty item.
            if (i == n) items.emplace_back();
        }
    }
    return items;
}

void ReadCoefficientRow(const IniFile& file, std::string_view section, std::string_view key,
                        std::span<double> destination) {
    const std::string value = file.ReadString(section, key, "");
    if (value.empty()) return;
    const std::vector<std::string> items = SplitRowItems(value);
    // all_of is also true for an empty list, which covers a value of separators alone. The match
    // is on text: "0.0" is not "0", so a row holding it is read as numbers.
    if (std::all_of(items.begin(), items.end(), [](const std::string& s) { return s == "0"; })) {
        return;
    }
    // Items beyond the row's length are ignored. For a row of three, "1,2" fails at i = 2 and the
    // message reports 2 items.
    for (std::size_t i = 0; i < destination.size(); ++i) {
        if (i >= items.size()) {
            throw Exception("List index out of bounds (" + std::to_string(items.size()) + ")");
        }
        destination[i] = ParseFloat(items[i]);
    }
}

// The leading X makes the factor 0 at saturation. With the built-in sh row, X = 10 and Y = 0 give
// 10 * (0.002846625 + 6.958993E-7 * 10), about 0.0285.
double SuperheatFactor(const std::array<double, 6>& c, double X, double Y) {
    const long double x = X;
    const long double y = Y;
    const long double f = x * (c[0] + c[1] * x + y * (c[2] + c[3] * x + c[4] * y + c[5] * x * y));
    // The negated test also catches NaN, for which every ordered comparison is false. It runs
    // before the result is narrowed to double.
    if (!(std::fabs(f) <= DBL_MAX)) throw EMathError("Floating point overflow");
    return static_cast<double>(f);
}

// POSIX does not require localtime_r to take up the TZ setting, so tzset is called first.
std::string FileDateText(std::time_t time) {
    ::tzset();
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) return {};
    char buffer[256];
    // strftime returns 0 when the text does not fit, which gives an empty string here instead of
    // undefined buffer contents.
    std::string text(buffer, std::strftime(buffer, sizeof buffer, "%x", &local));
    if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) {
        text += ' ';
        text.append(buffer, std::strftime(buffer, sizeof buffer, "%X", &local));
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> RefrigLibSummary(const TRefrigLib& lib) {
    std::error_code ec;
    // The error_code overload does not throw on a file system error; the file is then shown as not
    // existing. This is checked at each call, while the date and names shown date from
    // construction.
    const bool exists = std::filesystem::is_regular_file(lib.FileName(), ec);
    std::string names;
    for (std::size_t i = 0; i < lib.RefrigNames().size(); ++i) {
        if (i > 0) names += ", ";
        names += lib.RefrigNames()[i];
    }
    return {
        {"refrigerant file", lib.FileName().string()},
        {"refrigerant file exists", exists ? "yes" : "no"},
        {"refrigerant file date", lib.RefrigFileDate()},
        {"refrigerants", names},
        {"current refrigerant", lib.CurrentName},
        {"LibStatus", std::to_string(lib.LibStatus)},
    };
}

}  // namespace kestrine
