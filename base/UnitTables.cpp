/*
 * Holds the unit tables of the measurands and looks units up by index or by string id. A channel's
 * letter selects a table through UnitTableOfLetter, and TableOf turns that choice into a view of
 * the constant data. UnitInfo and UnitIndex do the actual lookups, and the functions named after a
 * quantity only fix the table for them. An index is the row's position in its table, so inserting
 * or moving a row changes the meaning of the indexes after it.
 */
#include "base/UnitTables.h"

#include <array>
#include <numbers>
#include <span>

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Torque is not in string-id order: ozf·ft (5096) comes before ozf·in (5095), lbf·ft (5098) before
// lbf·in (5097).
constexpr std::array<SUnitInfo, 9> kTorque{{
    {5091, 0.00001},
    {5092, 0.01},
    {5093, 1.0},
    {5094, 10.0},
    {5096, 0.11800994},
    {5095, 1.4161193},
    {5098, 0.007375621},
    {5097, 0.088507458},
    {5319, 1.0},
}};
// Factors multiply a value in newtons: 2.5 N becomes 2500 in row 0 and 0.0025 in row 2.
constexpr std::array<SUnitInfo, 7> kForce{{
    {5529, 1000.0},
    {5528, 1.0},
    {5530, 0.001},
    {5537, 0.000001},
    {5363, 3.596942998},
    {5364, 0.2248089},
    {5319, 1.0},
}};
constexpr std::array<SUnitInfo, 7> kMass{{
    {5538, 1000.0},
    {5531, 1.0},
    {5532, 0.001},
    {5533, 0.000001},
    {5365, 0.0352739621},
    {5366, 0.002204623001},
    {5319, 1.0},
}};
// Factors multiply a value in 1/min. The 60 turns minutes into seconds and 2π turns revolutions
// into radians, so 3000 1/min reads 50 in row 2 and about 314.16 in row 3.
constexpr std::array<SUnitInfo, 6> kSpeed{{
    {5101, 1.0},
    {5102, kTwoPi},
    {5103, 1.0 / 60.0},
    {5104, kTwoPi / 60.0},
    {5168, 1.0},
    {5319, 1.0},
}};
// The base unit is the degree, so row 1 turns 180 into about 3.14159.
constexpr std::array<SUnitInfo, 3> kAngle{{
    {5099, 1.0},
    {5100, std::numbers::pi / 180.0},
    {5319, 1.0},
}};
// Factors multiply a value in watts: 1500 W reads 1.5 in row 1. Unlike the other tables, this one
// has no closing row with id 5319.
constexpr std::array<SUnitInfo, 4> kPower{{
    {5105, 0.000001},
    {5106, 0.001},
    {5107, 1.0},
    {5108, 0.001341022},
}};
constexpr std::array<SUnitInfo, 2> kVoltage{{{5535, 1.0}, {5319, 1.0}}};
constexpr std::array<SUnitInfo, 2> kCurrent{{{5536, 1.0}, {5319, 1.0}}};
constexpr std::array<SUnitInfo, 2> kBridge{{{5534, 1.0}, {5319, 1.0}}};
constexpr std::array<SUnitInfo, 2> kTemperature{{{5539, 1.0}, {5319, 1.0}}};
constexpr std::array<SUnitInfo, 2> kUnknown{{{5361, 1.0}, {5319, 1.0}}};

// The span refers to constant data with static lifetime, so it stays valid after the call.
std::span<const SUnitInfo> TableOf(EUnitTable eTable)
{
    switch (eTable)
    {
    case EUnitTable::Torque:
        return kTorque;
    case EUnitTable::Force:
        return kForce;
    case EUnitTable::Mass:
        return kMass;
    case EUnitTable::Speed:
        return kSpeed;
    case EUnitTable::Angle:
        return kAngle;
    case EUnitTable::Power:
        return kPower;
    case EUnitTable::Voltage:
        return kVoltage;
    case EUnitTable::Current:
        return kCurrent;
    case EUnitTable::Bridge:
        return kBridge;
    case EUnitTable::Temperature:
        return kTemperature;
    case EUnitTable::Unknown:
        break;
    }
    // Reached for Unknown and for a value outside the enumeration, so callers get a non-empty
    // table in either case.
    return kUnknown;
}

} // namespace

// Letters are case-sensitive: 'D' is torque while 'd' is the bridge. The angle flag matters for
// 'Y' alone.
EUnitTable UnitTableOfLetter(char chLetter, bool bAngleMode)
{
    switch (chLetter)
    {
    case 'D':
        return EUnitTable::Torque;
    case 'K':
        return EUnitTable::Force;
    case 'W':
        return EUnitTable::Mass;
    case 'Y':
        return bAngleMode ? EUnitTable::Angle : EUnitTable::Speed;
    case 'A':
        return EUnitTable::Voltage;
    case 'S':
        return EUnitTable::Current;
    case 'd':
        return EUnitTable::Bridge;
    case 'T':
        return EUnitTable::Temperature;
    default:
        return EUnitTable::Unknown;
    }
}

int UnitTableSize(EUnitTable eTable)
{
    return static_cast<int>(TableOf(eTable).size());
}

SUnitInfo UnitInfo(EUnitTable eTable, int iIndex)
{
    const std::span<const SUnitInfo> table = TableOf(eTable);
    // The negative check must come before the cast to an unsigned type, which would turn -1 into a
    // huge index.
    if (iIndex >= 0 && iIndex < static_cast<int>(table.size()))
        return table[static_cast<std::size_t>(iIndex)];
    // The speed table marks its first slot beyond the units apart from the rest.
    if (eTable == EUnitTable::Speed && iIndex == static_cast<int>(table.size()))
        return {-2, 0.0};
    // The default entry has id -1 and factor 0, so a failed UnitIndex result of -1 can be passed
    // in here and again yields no unit.
    return {};
}

// Searches from the front and returns the row, not an offset from the first id: in the torque
// table 5096 gives 4 and 5095 gives 5.
int UnitIndex(EUnitTable eTable, int iStringId)
{
    const std::span<const SUnitInfo> table = TableOf(eTable);
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        if (table[i].iStringId == iStringId)
            return static_cast<int>(i);
    }
    return -1;
}

SUnitInfo TorqueUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Torque, iIndex);
}
int TorqueUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Torque, iStringId);
}
// An index beyond the table gives 0, so a value multiplied by the result becomes 0 as well. The
// other factor functions behave alike.
double TorqueUnitFactor(int iIndex)
{
    return TorqueUnitInfo(iIndex).dFactor;
}
SUnitInfo ForceUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Force, iIndex);
}
int ForceUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Force, iStringId);
}
double ForceUnitFactor(int iIndex)
{
    return ForceUnitInfo(iIndex).dFactor;
}
SUnitInfo MassUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Mass, iIndex);
}
int MassUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Mass, iStringId);
}
double MassUnitFactor(int iIndex)
{
    return MassUnitInfo(iIndex).dFactor;
}
SUnitInfo SpeedUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Speed, iIndex);
}
int SpeedUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Speed, iStringId);
}
// Valid rows are 0 to 5. Slot 6 differs from later slots in its string id only; its factor is 0
// like theirs.
double SpeedUnitFactor(int iIndex)
{
    return SpeedUnitInfo(iIndex).dFactor;
}
SUnitInfo AngleUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Angle, iIndex);
}
// Angle and power have no index function of their own; UnitIndex with the matching table does that
// lookup.
double AngleUnitFactor(int iIndex)
{
    return AngleUnitInfo(iIndex).dFactor;
}
SUnitInfo PowerUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Power, iIndex);
}
double PowerUnitFactor(int iIndex)
{
    return PowerUnitInfo(iIndex).dFactor;
}
SUnitInfo VoltageUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Voltage, iIndex);
}
int VoltageUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Voltage, iStringId);
}
SUnitInfo CurrentUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Current, iIndex);
}
int CurrentUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Current, iStringId);
}
SUnitInfo BridgeUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Bridge, iIndex);
}
int BridgeUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Bridge, iStringId);
}
SUnitInfo TemperatureUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Temperature, iIndex);
}
int TemperatureUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Temperature, iStringId);
}
SUnitInfo UnknownUnitInfo(int iIndex)
{
    return UnitInfo(EUnitTable::Unknown, iIndex);
}
int UnknownUnitIndex(int iStringId)
{
    return UnitIndex(EUnitTable::Unknown, iStringId);
}

// Repeats the factors of the voltage, current, bridge, temperature and unknown tables without
// reading them, so a changed row or factor there must be carried over here.
double TwoUnitFactor(int iIndex)
{
    return (iIndex == 0 || iIndex == 1) ? 1.0 : 0.0;
}
