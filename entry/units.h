#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The compiled-in catalogue of physical quantity kinds and the units each can be shown in,
// and the linear conversion between a base unit and a display unit of one kind.
namespace kestrine {

enum class TUnitsType : std::uint8_t {
    utNone,
    utAirFlowPrim,
    utAirFlowSec,
    utAirFlowSmall,
    utAirFlowRate,
    utAirPressDrop,
    utAltitude,
    utAngularSpeed,
    utArea,
    utCondensateRate,
    utConductance,
    utConductivity,
    utDensity,
    utDiameter,
    utDutyPrim,
    utDutySec,
    utDutyRate,
    utEnergy,
    utEnthalpy,
    utFinDensity,
    utHeatOfRespir,
    utHeatTransCoeff,
    utHumidity,
    utLengthBig,
    utLengthMeasure,
    utLengthPrim,
    utLengthSec,
    utLengthSmall,
    utMass,
    utMassSmall,
    utMassFlow,
    utMassFlowGas,
    utMassFlux,
    utMetRate,
    utPeopleDensity,
    utPower,
    utPressure,
    utPressureBar,
    utPressureSteam,
    utPressureRateGas,
    utPressureRateLiquid,
    utProportion,
    utRate,
    utSpecificHeat,
    utSpecificVol,
    utTemperature,
    utTemperatureChange,
    utThermalCapacity,
    utThermalResist,
    utTime,
    utVelocity,
    utViscosity,
    utVolume,
    utVolumeFluid,
    utWaterFlow,
    utWaterPressDrop,
};

inline constexpr int UnitsTypeCount = 56;

struct UnitDef {
    std::string_view Label;       // UTF-8, shown beside the value
    std::string_view Identifier;  // plain name; carried, not read
    double Factor;                // how many of this unit make one of the list's unit 0
    std::string_view Format;      // default display format in this unit
    double Offset;                // added after the factor (temperatures only)
};

// The kind's caption ("Temperature"); "None" for utNone.
std::string_view UnitsTypeCaption(TUnitsType kind);
// The kind's units; empty for utNone. Several kinds share one list.
std::span<const UnitDef> UnitList(TUnitsType kind);

// utNone: index unchanged; otherwise the index clamped to the kind's list.
int ClampUnitIndex(TUnitsType kind, int index);
// "" for utNone.
std::string UnitLabelText(TUnitsType kind, int index);
// "%0.1f" for utNone.
std::string UnitFormatText(TUnitsType kind, int index);

// The label and default format of the display unit, and the conversion
// display = base * factor + offset from base unit baseIndex to display unit valueIndex.
// For utNone factor and offset keep what the caller passed. Indices must be clamped.
void GetUnitConversion(TUnitsType kind, int valueIndex, int baseIndex, std::string& label,
                       double& factor, double& offset, std::string& format);

// In extended precision; callers store the results as doubles.
inline long double ToDisplay(long double value, long double factor, long double offset) {
    return value * factor + offset;
}
inline long double ToBase(long double displayValue, long double factor, long double offset) {
    return (displayValue - offset) / factor;
}

}  // namespace kestrine
