#pragma once

// The units a channel can show, per measurand letter. Each table is ordered as the unit choice
// lists it; an entry holds the German-range string id of the unit's text and the factor that turns
// a value in the measurand's base unit into that unit. The slot after the last table unit of a
// channel is the sensor's own scaling unit, which no table knows (its factor reads 0 here).
//
// Base units: torque cN·m, force N, mass g, speed 1/min, angle °, power W, voltage V, current mA,
// bridge output mV/V, temperature °C; any other letter has the base unit "UKN".

struct SUnitInfo
{
    int iStringId = -1;   // -1 beyond the table (-2 for slot 6 of the speed table)
    double dFactor = 0.0; // 0 beyond the table
};

// Which unit table a channel uses.
enum class EUnitTable
{
    Torque,
    Force,
    Mass,
    Speed,
    Angle,
    Power,
    Voltage,
    Current,
    Bridge,
    Temperature,
    Unknown,
};

// The table of a letter; 'Y' is speed or angle by the sensor's angle-mode flag. 'P', 'X' and every
// unlisted letter give the unknown table (the power table is chosen by the power channels alone).
EUnitTable UnitTableOfLetter(char chLetter, bool bAngleMode);
int UnitTableSize(EUnitTable eTable);
SUnitInfo UnitInfo(EUnitTable eTable, int iIndex);
// Index of a string id in the table; -1 when the table does not hold it.
int UnitIndex(EUnitTable eTable, int iStringId);

// The per-quantity operations under their own names.
SUnitInfo TorqueUnitInfo(int iIndex);
int TorqueUnitIndex(int iStringId);
double TorqueUnitFactor(int iIndex);
SUnitInfo ForceUnitInfo(int iIndex);
int ForceUnitIndex(int iStringId);
double ForceUnitFactor(int iIndex);
SUnitInfo MassUnitInfo(int iIndex);
int MassUnitIndex(int iStringId);
double MassUnitFactor(int iIndex);
SUnitInfo SpeedUnitInfo(int iIndex);
int SpeedUnitIndex(int iStringId);
double SpeedUnitFactor(int iIndex);
SUnitInfo AngleUnitInfo(int iIndex);
double AngleUnitFactor(int iIndex);
SUnitInfo PowerUnitInfo(int iIndex);
double PowerUnitFactor(int iIndex);
SUnitInfo VoltageUnitInfo(int iIndex);
int VoltageUnitIndex(int iStringId);
SUnitInfo CurrentUnitInfo(int iIndex);
int CurrentUnitIndex(int iStringId);
SUnitInfo BridgeUnitInfo(int iIndex);
int BridgeUnitIndex(int iStringId);
SUnitInfo TemperatureUnitInfo(int iIndex);
int TemperatureUnitIndex(int iStringId);
SUnitInfo UnknownUnitInfo(int iIndex);
int UnknownUnitIndex(int iStringId);
// The factor of the two-unit tables: 1 for index 0 and 1, 0 otherwise.
double TwoUnitFactor(int iIndex);

// String ids of unit texts that the formatting uses beyond the tables.
constexpr int IDS_UNIT_MNM = 5367; // MN·m, larger than every torque table unit
constexpr int IDS_UNIT_ADU = 5319;
