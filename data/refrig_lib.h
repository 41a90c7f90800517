#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/ini_file.h"
#include "numerics/root_finder.h"

// The refrigerant library: the refrigerants that "RefLib8.rdf" in the data folder lists, one of
// them loaded as the current record, with the built-in R22 record behind every load.
namespace kestrine {

inline constexpr std::string_view RefrigFileName = "RefLib8.rdf";

// The data of one refrigerant; the fields carry the names of the file's keys.
struct TRefrigData {
    std::int32_t InternalNumber = 0;
    std::string RNumber;
    std::string Formula;
    std::string ChemicalName;
    std::string CASNumber;
    std::int32_t Components = 0;
    std::string RefState;
    std::string SourceFile;
    std::string FluidType;
    double TCrit = 0.0;
    double PCrit = 0.0;
    double DCrit = 0.0;
    double wm = 0.0;
    double TTrip = 0.0;
    double TBoil = 0.0;
    double TMax = 0.0;
    double TMin = 0.0;
    std::array<double, 3> dp{};
    std::array<double, 3> bp{};
    std::array<double, 4> lh{};
    std::array<double, 4> th{};
    std::array<double, 5> vh{};
    std::array<double, 6> sh{};
    std::array<double, 6> vv{};
    std::array<double, 6> sv{};
    std::array<double, 8> ic{};
    std::array<double, 4> sc{};
    std::array<double, 4> lv{};
    std::array<double, 5> cl{};
    std::array<double, 5> cv{};
    std::array<double, 4> ul{};
    std::array<double, 4> uv{};
    std::array<double, 4> kl{};
    std::array<double, 4> kv{};
    std::array<double, 4> si{};

    bool operator==(const TRefrigData&) const = default;
};

// The built-in record of R22.
const TRefrigData& DefaultRefrigData();

// The eighteen coefficient rows in field order, each with its key.
std::array<std::pair<std::string_view, std::span<double>>, 18> CoefficientRows(TRefrigData& data);
std::array<std::pair<std::string_view, std::span<const double>>, 18> CoefficientRows(
    const TRefrigData& data);

class TRefrigLib {
  public:
    static constexpr std::uint16_t StatusNotFound = 1;
    static constexpr std::uint16_t StatusBelowSaturation = 2;

    // Create: lists the file's refrigerants and loads "R22". A malformed coefficient row of
    // R22 raises EConvertError or Exception; a missing file is no error, and a file that
    // cannot be read (not a file, unreadable, too large) is taken as missing, with
    // FileWarning saying why.
    explicit TRefrigLib(std::filesystem::path file);
    TRefrigLib(const TRefrigLib&) = delete;
    TRefrigLib& operator=(const TRefrigLib&) = delete;

    // Loads the section of that name over the built-in record; nothing at all when the name is
    // the current one apart from the case of A-Z. Raises as Create does.
    void SelectRefrigerant(std::string_view name);

    // The saturated vapour's enthalpy less vh4, from the first four entries of vh.
    double SaturationCubic(double T) const;
    // The vapour's enthalpy at T for the saturation temperature Tsat. Sets LibStatus to
    // StatusBelowSaturation when T is more than 1.0E-9 below Tsat (the value is still given).
    double SuperheatValue(double Tsat, double T);
    // TargetValue - SuperheatValue(TargetSatTemp, x): the function Root solves.
    double SuperheatResidual(double x);

    const std::filesystem::path& FileName() const { return file_; }
    // The file's section names sorted by CompareText; of names equal apart from case the
    // first in the file stays.
    const std::vector<std::string>& RefrigNames() const { return names_; }
    // Per RefrigNames entry, its InternalNumber, or -1.
    const std::vector<std::int32_t>& RefrigNumbers() const { return numbers_; }
    // The file's modification time at Create (FileDateText), empty when there was no file.
    const std::string& RefrigFileDate() const { return fileDate_; }
    // Why the file was taken as missing at its last reading, naming it; empty when it was
    // read or was absent.
    const std::string& FileWarning() const { return fileWarning_; }

    // Fields, in their declared order.
    TRefrigData Data;
    std::string CurrentName;
    std::int32_t SelectedIndex = -1;
    // 0, StatusNotFound or StatusBelowSaturation; only construction clears it.
    std::uint16_t LibStatus = 0;
    std::unique_ptr<TRoot> Root;
    long double TargetSatTemp = 0.0L;
    long double TargetValue = 0.0L;

  private:
    std::filesystem::path file_;
    std::vector<std::string> names_;
    std::vector<std::int32_t> numbers_;
    std::string fileDate_;
    std::string fileWarning_;

    IniFile LoadFile();
};

// The refrigerant-library step of start-up: the library over dataFolder + RefrigFileName
// (dataFolder ends with "/"). Raises as TRefrigLib's Create does.
std::unique_ptr<TRefrigLib> CreateRefrigLib(const std::string& dataFolder);

// The items of a coefficient row: separated by commas or by runs of blanks and control
// characters (bytes up to " "); blanks after a comma are skipped; two commas in a row, and a
// comma with nothing but blanks after it, give an empty item; an item that starts with a
// double quote runs to the closing quote (or the end), two double quotes standing for one.
std::vector<std::string> SplitRowItems(std::string_view value);

// Reads destination.size() numbers from the key's value. An empty value, no items, or items
// that are all exactly "0" leave the destination as it is. Otherwise a malformed item raises
// EConvertError "'<item>' is not a valid floating point value", and fewer items than the
// count raise Exception "List index out of bounds (<items>)".
void ReadCoefficientRow(const IniFile& file, std::string_view section, std::string_view key,
                        std::span<double> destination);

// X*(c0 + c1*X + Y*(c2 + c3*X + c4*Y + c5*X*Y)) in extended precision. Raises EMathError when
// the result is beyond a double.
double SuperheatFactor(const std::array<double, 6>& c, double X, double Y);

// Local time in the C library's locale: "%x", and " %X" unless the time is midnight to the
// second. Empty when the time cannot be converted.
std::string FileDateText(std::time_t time);

// What kestrine-cli info shows of the library: (label, value) pairs in display order.
std::vector<std::pair<std::string, std::string>> RefrigLibSummary(const TRefrigLib& lib);

}  // namespace kestrine
