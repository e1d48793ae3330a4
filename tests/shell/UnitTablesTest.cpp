/*
 * Tests the unit tables and the code that fills the display channels from a sensor record. The
 * table test looks up string ids and conversion factors by quantity letter and slot, and some ids
 * back to their slots. The channel tests prepare sensor records in a fake host, call the setup
 * object, and then read the result in two places: the channel settings and the rows and tree
 * states mirrored to the host. One of them also goes the opposite way, from the settings back to
 * the record.
 */
#include "base/UnitTables.h"
#include "protocol/SensorRecord.h"
#include "frame/ChannelSetup.h"
#include "link/ILinkOperations.h"
#include "base/LangStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace
{

// One expected table slot: the letter and the angle flag choose the table, iIndex the slot in it.
// Past the end of a table the expected answer is id -1 with factor 0.
struct SUnitCase
{
    const char* pszName;
    char chLetter;
    bool bAngle;
    int iIndex;
    int iId;
    double dFactor;
};

TEST(UnitTables, EverySlotOfTheTablesHoldsItsIdAndFactor)
{
    // Factors convert from the base unit of the table. For speed that is rpm with factor 1, so 1
    // rpm is 2π rad/min, 1/60 per second and π/30 rad/s. For torque it is cN·m, which makes kN·m
    // 0.00001. Slots do not follow the ids: in the torque table 5096 comes before 5095, and 5098
    // before 5097, so neither can be computed from the other.
    const SUnitCase aCases[] = {
        {"torque kN·m", 'D', false, 0, 5091, 0.00001},
        {"torque ozf·ft before ozf·in", 'D', false, 4, 5096, 0.11800994},
        {"torque ozf·in", 'D', false, 5, 5095, 1.4161193},
        {"torque lbf·ft before lbf·in", 'D', false, 6, 5098, 0.007375621},
        {"torque lbf·in", 'D', false, 7, 5097, 0.088507458},
        {"torque ADU", 'D', false, 8, 5319, 1.0},
        {"torque beyond", 'D', false, 9, -1, 0.0},
        {"force mN", 'K', false, 0, 5529, 1000.0},
        {"force lbf", 'K', false, 5, 5364, 0.2248089},
        {"mass lb", 'W', false, 5, 5366, 0.002204623001},
        {"mass beyond", 'W', false, 7, -1, 0.0},
        {"speed rad/min", 'Y', false, 1, 5102, 2.0 * std::numbers::pi},
        {"speed 1/sek", 'Y', false, 2, 5103, 1.0 / 60.0},
        {"speed rad/sek", 'Y', false, 3, 5104, std::numbers::pi / 30.0},
        {"speed rpm", 'Y', false, 4, 5168, 1.0},
        {"speed slot 6 is marked apart", 'Y', false, 6, -2, 0.0},
        {"speed slot 7", 'Y', false, 7, -1, 0.0},
        {"angle rad", 'Y', true, 1, 5100, std::numbers::pi / 180.0},
        {"angle ADU", 'Y', true, 2, 5319, 1.0},
        {"voltage", 'A', false, 0, 5535, 1.0},
        {"current", 'S', false, 0, 5536, 1.0},
        {"bridge", 'd', false, 0, 5534, 1.0},
        {"temperature ADU", 'T', false, 1, 5319, 1.0},
        {"power letter has no table of its own", 'P', false, 0, 5361, 1.0},
        {"unlisted letter", 'Q', false, 1, 5319, 1.0},
        {"unlisted letter beyond", 'Q', false, 2, -1, 0.0},
    };
    for (const SUnitCase& c : aCases)
    {
        // The angle flag matters for the letter Y, which stands for speed or angle; slot 1 is
        // rad/min without it and rad with it.
        const SUnitInfo info = UnitInfo(UnitTableOfLetter(c.chLetter, c.bAngle), c.iIndex);
        EXPECT_EQ(info.iStringId, c.iId) << c.pszName;
        EXPECT_DOUBLE_EQ(info.dFactor, c.dFactor) << c.pszName;
    }
    EXPECT_DOUBLE_EQ(PowerUnitFactor(3), 0.001341022);
    EXPECT_DOUBLE_EQ(PowerUnitFactor(4), 0.0);
    // The reverse lookup, from id to slot, must agree with the swapped order above: 5095 is in
    // slot 5. An id that the table lacks gives -1.
    EXPECT_EQ(TorqueUnitIndex(5095), 5);
    EXPECT_EQ(TorqueUnitIndex(5367), -1); // MN·m has no torque slot
    EXPECT_EQ(SpeedUnitIndex(5103), 2);
    EXPECT_EQ(UnknownUnitIndex(5319), 1);
    EXPECT_DOUBLE_EQ(TwoUnitFactor(1), 1.0);
    EXPECT_DOUBLE_EQ(TwoUnitFactor(2), 0.0);
}

// Stands for the frame, the link and the measure-configuration page.
class CFakeSetupHost : public IChannelSetupHost
{
public:
    int LinkState() const override { return iState; }
    int NextLinkState() const override { return iNext; }
    int CountActivePorts() const override { return nPorts; }
    const SSensorRecord* SensorRecord(int iSensor) override
    {
        // Hands out a pointer to the host's own record, so later changes to asSensor are seen
        // through it. An index outside 0 to 3 gives null, while the two setters below use at() and
        // throw.
        return iSensor >= 0 && iSensor < 4 ? &asSensor[static_cast<std::size_t>(iSensor)] : nullptr;
    }
    void TakeSensorChannelSettings(int iSensor, const SSensorChannelSettings& sSettings) override
    {
        sSettings.ApplyTo(asSensor.at(static_cast<std::size_t>(iSensor)));
    }
    void SetSensorChannelKind(int iSensor, bool bChannelB, uint8_t byKind) override
    {
        SSensorRecord& r = asSensor.at(static_cast<std::size_t>(iSensor));
        (bChannelB ? r.m_byChannelKindB : r.m_byChannelKindA) = byKind;
    }
    void SetPxaNoDigitalInput(bool bSet) override { bPxaNoDigitalInput = bSet; }
    void SetMeasureChannelRow(int iRow, const SMeasureRowMirror& sRow) override { rows[iRow] = sRow; }
    void SetTreeViewState(int iRow, uint8_t byState) override { tree[iRow] = byState; }

    // The defaults describe one active port; tests that need another link state or a second sensor
    // change these before calling the setup.
    int iState = 5;
    int iNext = 0;
    int nPorts = 1;
    std::array<SSensorRecord, 4> asSensor{};
    bool bPxaNoDigitalInput = false;
    std::map<int, SMeasureRowMirror> rows;
    std::map<int, uint8_t> tree;
};

class ChannelSetupTest : public ::testing::Test
{
protected:
    // Gives sensor 0 torque on its first channel and speed on its second. Factory values C and D
    // differ on purpose, so a test can tell which one ended up in which channel.
    void SetUp() override
    {
        SetLanguageOffset(LANG_GERMAN);
        SSensorRecord& r = host.asSensor[0];
        r.m_chQuantityA = 'D';
        r.m_chQuantityB = 'Y';
        r.m_wFullScaleA = 0x0500; // nominal range "5.00"
        r.m_wFullScaleB = 0x0500;
        r.m_dFullScaleA = 500.0;
        r.ucUsedCalib = 2;
        r.m_sFactoryCalib.iValueC = 30000;
        r.m_sFactoryCalib.iValueD = 20000;
    }

    // Order matters: setup works on settings and host, so both must be constructed before it and
    // destroyed after it.
    SChannelSettings settings;
    CFakeSetupHost host;
    CChannelSetup setup{settings, host};
};

TEST_F(ChannelSetupTest, ATorqueChannelGetsNineUnitsThenTheScalingSlotThenEmptySlots)
{
    setup.ApplySensorRecordToChannels(0, EChannelRecordSetup::FromSensor, nullptr);
    const SChannelRecord& r = settings[CHANNEL_A];
    EXPECT_EQ(r.m_chMeasurand, 'D');
    // The torque table fills slots 0 to 8, so the user's own scaling takes the next one, 9. The
    // slots after it have to be cleared completely: id, text and factor.
    EXPECT_EQ(r.m_iScalingSlot, 9);
    EXPECT_EQ(r.m_aiUnitId[2], 5093);
    EXPECT_EQ(r.m_astrUnit[1], QStringLiteral("N·m"));
    EXPECT_EQ(r.m_aiUnitId[9], UNIT_ID_SCALING);
    EXPECT_EQ(r.m_astrUnit[9], QStringLiteral("n.a.")); // scaling not active
    for (int i = 10; i < kUnitSlotCount; ++i)
    {
        EXPECT_EQ(r.m_aiUnitId[static_cast<std::size_t>(i)], UNIT_ID_UNUSED) << i;
        EXPECT_EQ(r.m_astrUnit[static_cast<std::size_t>(i)], QStringLiteral("n.a.")) << i;
        EXPECT_EQ(r.m_adUnitFactor[static_cast<std::size_t>(i)], 0.0) << i;
    }
    // The digit counts come from the factory calibration.
    EXPECT_EQ(settings[CHANNEL_A].m_iFullScaleDigits, 30000);
    EXPECT_EQ(settings[CHANNEL_B].m_iFullScaleDigits, 20000);
}

// No display settings are marked as valid in the record, so unit and decimals come from the
// nominal range, and averaging, sign, reduction and rate take the defaults checked here.
TEST_F(ChannelSetupTest, WithoutStoredDisplaySettingsTheNominalRangeChoosesUnitAndDecimals)
{
    setup.ApplySensorRecordToChannels(0, EChannelRecordSetup::FromSensor, nullptr);
    const SChannelRecord& r = settings[CHANNEL_A];
    // 5 cN·m auto-ranges to "5.00 cN·m": unit index 2, two decimals.
    EXPECT_EQ(r.m_iUnitIndex, 2);
    EXPECT_EQ(r.m_iDecimals, 2);
    EXPECT_EQ(r.m_iAveraging, 2);
    EXPECT_EQ(r.m_iSign, 0);
    EXPECT_EQ(settings.m_iReductionFactor, 1);
    EXPECT_EQ(settings.m_iMeasureRateIndex, 6);
    EXPECT_EQ(settings[CHANNEL_A].m_byViewState, VIEWSTATE_SHOWN);
    EXPECT_EQ(settings[CHANNEL_B].m_byViewState, VIEWSTATE_SHOWN);
    // Sensor 0 owns the first two rows of the host: row 0 mirrors its first channel and row 1 its
    // second.
    EXPECT_EQ(host.tree[0], VIEWSTATE_SHOWN);
    EXPECT_EQ(host.rows[1].bActive, 1);
}

TEST_F(ChannelSetupTest, StoredDisplaySettingsAndTheOwnScalingAreTakenOver)
{
    SSensorRecord& s = host.asSensor[0];
    // Marks the stored display settings as valid. Without this the record would be treated as in
    // the previous test and unit, decimals and averaging would come from defaults.
    s.m_bySwConfigValidKind = 1;
    s.m_byUnitIndexA = 1;
    s.m_byDecimalsA = 3;
    s.m_byAveragingA = 4;
    s.m_bySignA = 1;
    s.m_iReductionFactor = 10;
    s.m_iRateIndex = 2;
    s.m_byChannelKindA = VIEWSTATE_SHOWN;
    s.m_byChannelKindB = VIEWSTATE_NOT_IN_USE;
    // With scaling active, slot 9 shows the user's own unit text and factor instead of "n.a." and
    // 0.
    s.m_byScalingActiveA = 1;
    s.m_strUnitA = "Nm*";
    s.m_dScaleFactorA = 0.5;
    setup.ApplySensorRecordToChannels(0, EChannelRecordSetup::FromSensor, nullptr);
    const SChannelRecord& r = settings[CHANNEL_A];
    EXPECT_EQ(r.m_iUnitIndex, 1);
    EXPECT_EQ(r.m_iDecimals, 3);
    EXPECT_EQ(r.m_iAveraging, 4);
    EXPECT_EQ(r.m_iSign, 1);
    EXPECT_EQ(settings.m_iReductionFactor, 10);
    EXPECT_EQ(settings.m_iMeasureRateIndex, 2);
    EXPECT_EQ(r.m_astrUnit[9], QStringLiteral("Nm*"));
    EXPECT_DOUBLE_EQ(r.m_adUnitFactor[9], 0.5);
    EXPECT_EQ(settings[CHANNEL_B].m_byViewState, VIEWSTATE_NOT_IN_USE);
    EXPECT_EQ(settings[CHANNEL_C].m_byViewState, VIEWSTATE_NOT_AVAILABLE);
    EXPECT_EQ(host.rows[1].bActive, 0);
    EXPECT_EQ(host.asSensor[0].m_byChannelKindB, VIEWSTATE_NOT_IN_USE);

    // Written back unchanged.
    settings[CHANNEL_A].m_iDecimals = 1;
    setup.UpdateSensorRecordFromChannels(0);
    EXPECT_EQ(host.asSensor[0].m_byDecimalsA, 1);
    EXPECT_EQ(host.asSensor[0].m_byUnitIndexA, 1);
    EXPECT_EQ(host.asSensor[0].m_iReductionFactor, 10);
}

TEST_F(ChannelSetupTest, SpeedOrAngleTableAndTheUnknownTable)
{
    setup.ApplySensorRecordToChannels(0, EChannelRecordSetup::FromSensor, nullptr);
    // The scaling slot follows the length of the table in use: 6 for speed, 3 for angle and 2 for
    // the unknown table, each directly after the last unit.
    EXPECT_EQ(settings[CHANNEL_B].m_iScalingSlot, 6);
    EXPECT_EQ(settings[CHANNEL_B].m_astrUnit[4], QStringLiteral("rpm"));

    host.asSensor[0].m_bySecondChannelMode = 1; // angle
    // The letter P has no table of its own and falls back to the unknown one, whose first text is
    // "UKN".
    host.asSensor[0].m_chQuantityA = 'P';
    setup.ApplySensorRecordToChannels(0, EChannelRecordSetup::FromSensor, nullptr);
    EXPECT_EQ(settings[CHANNEL_B].m_iScalingSlot, 3);
    EXPECT_EQ(settings[CHANNEL_B].m_astrUnit[0], QStringLiteral("°"));
    EXPECT_EQ(settings[CHANNEL_B].m_astrUnit[1], QStringLiteral("rad"));
    EXPECT_EQ(settings[CHANNEL_B].m_astrUnit[2], QStringLiteral("ADU"));
    EXPECT_EQ(settings[CHANNEL_A].m_iScalingSlot, 2);
    EXPECT_EQ(settings[CHANNEL_A].m_astrUnit[0], QStringLiteral("UKN"));
}

TEST_F(ChannelSetupTest, ResetAndTheMultiSensorChainLeaveOrClearTheRecords)
{
    setup.ApplySensorRecordToChannels(0, EChannelRecordSetup::FromSensor, nullptr);
    SChannelSettings before = settings;
    // While a chain over several sensors is the next link state, SetupChannelsFromSensorRecord
    // must leave the channels alone. The quantity is changed to K so that an unwanted takeover
    // would show as a new measurand.
    host.iNext = LINK_STATE_MULTI_OPERATION_BLOCK;
    host.asSensor[0].m_chQuantityA = 'K';
    setup.SetupChannelsFromSensorRecord(0, nullptr);
    EXPECT_EQ(settings[CHANNEL_A].m_chMeasurand, before[CHANNEL_A].m_chMeasurand);
    EXPECT_EQ(settings[CHANNEL_A].m_astrUnit, before[CHANNEL_A].m_astrUnit);

    settings[CHANNEL_A].m_bNoTare = 0;
    // Calling the apply step directly does reset the channels, even though the multi-sensor state
    // is still set.
    setup.ApplySensorRecordToChannels(0, EChannelRecordSetup::ResetAll, nullptr);
    for (int c = 0; c < kChannelCount; ++c)
    {
        EXPECT_EQ(settings[c].m_aiUnitId[0], 0) << c;
        // The channels from CHANNEL_P1 on start at unit index 2, the ones before at 0.
        EXPECT_EQ(settings[c].m_iUnitIndex, c >= CHANNEL_P1 ? 2 : 0) << c;
    }
    EXPECT_EQ(settings[CHANNEL_A].m_byViewState, VIEWSTATE_SHOWN);
    EXPECT_EQ(settings[CHANNEL_B].m_byViewState, VIEWSTATE_HIDDEN);
    EXPECT_EQ(settings[CHANNEL_P2].m_byViewState, VIEWSTATE_NOT_AVAILABLE);
    EXPECT_EQ(settings[CHANNEL_A].m_bNoTare, 0) << "a reset keeps the tare flag";
    EXPECT_EQ(settings.m_iMeasureRateIndex, 11);
}

TEST_F(ChannelSetupTest, ASensorIndexOutsideTheInterfaceMirrorsNothing)
{
    host.iState = LINK_STATE_MEASURE_CONFIG;
    host.nPorts = 2;
    host.asSensor[1] = host.asSensor[0];
    // The header byte counts rows from 1, and the row is this value less one: 0 would give -1,
    // while the 2 used further down gives row 1.
    host.asSensor[1].m_byHeaderByteA = 0; // would be row -1
    setup.ApplySensorRecordToChannels(1, EChannelRecordSetup::FromSensor, nullptr);
    // With two ports the second sensor feeds channel B with its first quantity, hence D and not Y.
    // The channel is filled even though the row is out of range; just the mirroring to the host is
    // left out.
    EXPECT_EQ(settings[CHANNEL_B].m_chMeasurand, 'D');
    EXPECT_TRUE(host.rows.empty());
    host.asSensor[1].m_byHeaderByteA = 2;
    setup.ApplySensorRecordToChannels(1, EChannelRecordSetup::FromSensor, nullptr);
    EXPECT_EQ(host.tree[1], VIEWSTATE_SHOWN);
}

} // namespace
