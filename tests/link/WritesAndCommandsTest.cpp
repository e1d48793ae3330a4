// The configuration writes and device commands: the exact request each one writes, the states it
// sets, what the sensor's acknowledgement continues with, and the refusals that send nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "testsupport/LinkFakes.h"
#include "LinkFrames.h"
#include "LinkOnRecordingPort.h"
#include "platform/MessageIds.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"

namespace
{
constexpr int64_t WRITE_TIME = 0x5C2AAD80; // 2019-01-01 00:00 UTC
const char* const TIME_BYTES = "5C 2A AD 80";

// The pages' answers the writes depend on, settable per test.
class CWriteFrame : public CRecordingLinkFrame
{
public:
    EUncertaintyKind eUncertaintyKind = EUncertaintyKind::ChangeA;
    uint8_t byUserUncertainty = 1;
    uint8_t byUserCalib = 1;
    std::array<bool, 4> abRescaled{};
    std::array<bool, 2> abPowerPossible{};
    int aiLowPassHz[2] = {30, 300};

    EUncertaintyKind GetUncertaintyKind() override { return eUncertaintyKind; }
    uint8_t GetUserUncertainty() override { return byUserUncertainty; }
    uint8_t GetUserCalib() override { return byUserCalib; }
    uint32_t GetDigitsA() override { return 0x1234; }
    uint32_t GetDigitsB() override { return 0x5678; }
    bool IsChannelRescaled(int iChannel) override
    {
        return abRescaled.at(static_cast<std::size_t>(iChannel));
    }
    bool IsPowerChannelPossible(int iPower) override
    {
        return abPowerPossible.at(static_cast<std::size_t>(iPower));
    }
    void ResetAngleZeroOffsets() override { calls.push_back("ResetAngleZeroOffsets"); }
    int GetLowPassHz(int, int iChannel) override { return aiLowPassHz[iChannel]; }
};

// The 40-byte read answer of a block as the sensor sends it (undoubled), content bytes 1..27 given.
std::string ReadAnswer(uint8_t byBlock, const std::string& strContent, bool bSpoiltSums = false)
{
    std::string strFrame =
        Bytes({0x02, 'D', 0xFF, 0x01, 33, byBlock, CTervik_Send::TerSend_BlockId(byBlock)});
    strFrame += strContent.substr(0, 27);
    strFrame.resize(34, '\0');
    strFrame.append(4, '\0');
    CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(strFrame.data()) + 6);
    if (bSpoiltSums)
        strFrame[34] = static_cast<char>(strFrame[34] ^ 0x55);
    AppendFrameCheck(strFrame);
    return strFrame;
}

// Content bytes counted 1..27 within the block (a string of 27 values from a start value).
std::string Content(int iStart)
{
    std::string str;
    for (int i = 0; i < 27; ++i)
        str.push_back(static_cast<char>(iStart + i));
    return str;
}

std::string Undouble(const std::string& strWire)
{
    std::string strFrame;
    for (std::size_t i = 0; i < strWire.size(); ++i)
    {
        strFrame.push_back(strWire[i]);
        if (i > 0 && strWire[i] == 0x02 && i + 1 < strWire.size() && strWire[i + 1] == 0x02)
            ++i;
    }
    return strFrame;
}

class WritesAndCommands : public TLinkOnRecordingPort<CWriteFrame>
{
protected:
    void SetUp() override
    {
        // The port manager takes its line rate when it is made: the sensor runs at 115200 baud.
        link.COM_TakeNewBaudCode(CComPort::COM_BaudCodeOfRate(115200));
        ASSERT_NO_FATAL_FAILURE(TLinkOnRecordingPort::SetUp());
        link.COM_SetWriteClock([] { return WRITE_TIME; });
    }

    // Connects a sensor of the given calibration kind (its status answer) whose blocks answer as
    // given (block number -> the read answer as the sensor builds it): the link keeps each block and
    // decodes it into the sensor's record, as at every connection.
    void ConnectWithBlocks(const std::map<uint8_t, std::string>& blocks, uint8_t byCalibKind = 3)
    {
        SSensorAnswers answers;
        answers.strStatus = StatusAnswer(byCalibKind);
        for (const auto& [byBlock, strAnswer] : blocks)
            answers.blocks[byBlock] = OnTheWire(strAnswer);
        ConnectSensor(answers);
    }

    // The device is gone from under the open port: every write fails.
    void LosePort() { CRecordingPort::RefuseWrites() = true; }

    std::size_t WriteCount() const { return CRecordingPort::Writes().size(); }
    std::string LastFrame() const
    {
        return CRecordingPort::Writes().empty() ? std::string() : Undouble(CRecordingPort::Writes().back());
    }
    // Frame bytes [iFrom, iTo] of the last request.
    std::string LastBytes(std::size_t iFrom, std::size_t iTo) const
    {
        const std::string str = LastFrame();
        return iTo < str.size() ? ToHex(str.substr(iFrom, iTo - iFrom + 1)) : "short: " + ToHex(str);
    }
    int LastBlockVerdict() const { return CTervik_Send::TerSend_CheckBlock(LastFrame()); }
    int LastFrameVerdict() const { return CTervik_Send::TerSend_CheckFrame(LastFrame()); }

    bool Called(const std::string& strCall) const
    {
        return std::find(frame.calls.begin(), frame.calls.end(), strCall) != frame.calls.end();
    }
};

TEST_F(WritesAndCommands, CommandsGoOutByteForByteAndSetTheirStates)
{
    struct SCase
    {
        const char* pszName;
        std::function<bool(CComPort&)> run;
        const char* pszFrame;
        int iState;     // state after the request
        int iNextState; // m_iNextZMCOMConfgFlow after it
    };
    const SCase cases[] = {
        {"control on", [](CComPort& l) { return l.COM_ControlSignalOn(); }, "02 45 01 FF 01 01 47 5E",
         ZM_SET_CTRL_ON, -1},
        {"control off", [](CComPort& l) { return l.COM_ControlSignalOff(); }, "02 45 01 FF 01 00 46 5D",
         ZM_SET_CTRL_OFF, -1},
        {"control on into a stream", [](CComPort& l) { return l.COM_ControlSignalOnStreaming(); },
         "02 45 01 FF 01 01 47 5E", ZM_START_MEASURE_SOSM, ZM_SET_CTRL_ON_SOSM},
        {"control off into a stream", [](CComPort& l) { return l.COM_ControlSignalOffStreaming(); },
         "02 45 01 FF 01 00 46 5D", ZM_START_MEASURE_SOSM, ZM_SET_CTRL_OFF_SOSM},
        {"restart",
         [](CComPort& l)
         {
             l.COM_RestartSensor();
             return true;
         },
         "02 4B 01 FF 00 4B 2E", ZM_RESTART_SENSOR, -1},
        {"restart after a baud-rate change",
         [](CComPort& l) { return l.COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice(); },
         "02 4B 01 FF 00 4B 2E", ZM_CNFG_NEW_BAUDRATE_IS_SETTED, -1},
        {"restart after a low-pass change",
         [](CComPort& l) { return l.COM_ZMCOMConfgNewLowPassFilterIsSetRestartThatDevice(); },
         "02 4B 01 FF 00 4B 2E", ZM_CNFG_NEW_LOW_PASS_IS_SETTED, -1},
        {"angle to zero", [](CComPort& l) { return l.COM_SetAngleToZero(true); }, "02 4D 01 FF 00 4D 36",
         ZM_SET_ANGLE_TO_ZERO, -1},
    };
    frame.abPowerPossible = {true, false};
    link.COM_ApplyRateIndex(); // a streaming rate
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // A stream starts: nothing has been sent into it yet.
        link.COM_StartMeasurement(ZM_START_MEASURE_SOSM);
        ASSERT_EQ(link.COM_GetState(), ZM_START_MEASURE_SOSM);
        CRecordingPort::Writes().clear();
        EXPECT_TRUE(c.run(link));
        ASSERT_EQ(WriteCount(), 1u);
        EXPECT_EQ(ToHex(CRecordingPort::Writes()[0]), c.pszFrame);
        EXPECT_EQ(link.COM_GetState(), c.iState);
        EXPECT_EQ(link.LinkView().m_iNextZMCOMConfgFlow, c.iNextState);
    }
    // The baud-rate restart goes on with closing the port; angle to zero starts from offset 0.
    EXPECT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_SET_CLOSE), 100u);
    EXPECT_TRUE(Called("ResetAngleZeroOffsets"));
}

// A sensor whose operation block was never read gets a complete block of known values and the new
// code; the acknowledgement leads through the restart to closing the port for a search at the new rate.
TEST_F(WritesAndCommands, BaudRateChangeOverAnUnreadBlockWritesTheDefaultsAndRestarts)
{
    ASSERT_TRUE(link.LinkView().m_strRawStatorOperation.empty());
    ASSERT_TRUE(link.COM_WriteBaudRate(0, 16));
    // 12: 0, 13: 1, 15 bit 0: 0, 16: code, 17: 1, 18: 2, both filters 3000 Hz; the unread rest blank.
    EXPECT_EQ(LastBytes(0, 33), std::string("02 46 01 FF 21 02 13 ") + TIME_BYTES +
                                    " 20 00 01 20 20 10 01 02 0B B8 0B B8 20 20 20 20 20 20 20 20 20 20 20");
    EXPECT_EQ(LastBlockVerdict(), TERSEND_BLOCK_OK);
    EXPECT_EQ(LastFrameVerdict(), TERSEND_FRAME_OK);
    EXPECT_EQ(link.COM_GetState(), ZM_CNFG_SET_NEW_BAUDRATE);
    EXPECT_EQ(link.LinkView().m_bBlockTransferPending, 1);
    EXPECT_TRUE(Called("ShowControlElements_RELEASE(0)"));
    EXPECT_EQ(ToHex(link.LinkView().m_strRawStatorOperation), ToHex(LastFrame()));

    Receive(Ack());
    ASSERT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_RESTART), 100u);
    frame.armed.clear();
    EXPECT_TRUE(link.COM_RunFrameTimerStep(TMR_MF_BAUDRATE_RESTART));
    EXPECT_EQ(ToHex(CRecordingPort::Writes().back()), "02 4B 01 FF 00 4B 2E");
    EXPECT_EQ(link.COM_GetState(), ZM_CNFG_NEW_BAUDRATE_IS_SETTED);
    // Whatever the restarting sensor sends meanwhile is dropped.
    Receive(RestartNotice());
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    ASSERT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_SET_CLOSE));
    EXPECT_TRUE(link.COM_RunFrameTimerStep(TMR_MF_BAUDRATE_SET_CLOSE));
    EXPECT_FALSE(link.COM_IsMainPortOpen());
    EXPECT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_SET_SEARCH), 100u);
}

TEST_F(WritesAndCommands, AFailedBaudRateWriteEndsTheBaudChange)
{
    LosePort();
    EXPECT_FALSE(link.COM_WriteBaudRate(0, 16));
    EXPECT_FALSE(link.COM_ZMCOMConfgSetNewBaudrateIsSetRestartDevice());
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "EndSearchProgress"), 2);
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "SetBaudChangeRunning(0)"), 2);
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_BAUDRATE_SET_CLOSE));
    EXPECT_TRUE(link.LinkView().m_strRawStatorOperation.empty());
}

TEST_F(WritesAndCommands, LowPassChangeOnAValidBlockChangesOnlyTheFiltersAndTheTime)
{
    const std::string strRead = ReadAnswer(TERSEND_BLOCKNR_STATOR_OPERATION, Content(1));
    ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks({{TERSEND_BLOCKNR_STATOR_OPERATION, strRead}}));
    ASSERT_TRUE(link.COM_WriteLowPassFilter(0));
    std::string strExpected = strRead.substr(0, 34);
    strExpected[1] = 'F';
    strExpected[2] = 0x01;
    strExpected[3] = static_cast<char>(0xFF);
    strExpected.replace(7, 4, HexBytes(TIME_BYTES));
    strExpected.replace(19, 4, HexBytes("00 1E 01 2C")); // 30 Hz and 300 Hz
    EXPECT_EQ(LastBytes(0, 33), ToHex(strExpected));
    EXPECT_EQ(LastBlockVerdict(), TERSEND_BLOCK_OK);
    EXPECT_EQ(link.COM_GetState(), ZM_CNFG_SET_NEW_LOW_PASS_FILTER);
    EXPECT_TRUE(frame.Logged("nSensorNo 0, nRealSensorNo 0,  FilterA 30,   FilterB 300"));

    // Acknowledged: 100 ms later the restart; the sensor's next word ends the busy state.
    Receive(Ack());
    ASSERT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_LOWPASS_RESTART), 100u);
    EXPECT_TRUE(link.COM_RunFrameTimerStep(TMR_MF_LOWPASS_RESTART));
    EXPECT_EQ(ToHex(CRecordingPort::Writes().back()), "02 4B 01 FF 00 4B 2E");
    frame.calls.clear();
    Receive(RestartNotice());
    EXPECT_EQ(link.LinkView().m_bBlockTransferPending, 0);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_TRUE(Called("EndBusyCursor"));
}

TEST_F(WritesAndCommands, LowPassChangeOverABadBlockWritesTheDefaultsWithTheCurrentRate)
{
    ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks(
        {{TERSEND_BLOCKNR_STATOR_OPERATION, ReadAnswer(TERSEND_BLOCKNR_STATOR_OPERATION, Content(1), true)}}));
    link.COM_TakeNewBaudCode(CComPort::COM_BaudCodeOfRate(230400)); // as after a change of the rate
    ASSERT_TRUE(link.COM_WriteLowPassFilter(0));
    EXPECT_EQ(LastBytes(12, 22), "00 01 08 08 10 01 02 00 1E 01 2C");
    EXPECT_EQ(LastBlockVerdict(), TERSEND_BLOCK_OK);
}

TEST_F(WritesAndCommands, UserCalibrationIsSwitchedByItsSumsOnlyWhenTheOtherIsInForce)
{
    const std::string strUser = ReadAnswer(TERSEND_BLOCKNR_ROTOR_CALIB_USER, Content(0x30));
    struct SCase
    {
        const char* pszName;
        uint8_t byCalibKind;
        bool bActivate;
        bool bSent;
        int iVerdict;
        int iState;
    };
    const SCase cases[] = {
        {"deactivate a user calibration in force", 3, false, true, 12, ZM_USERCALIB_DEACTIVATE},
        {"deactivate with the factory one in force", 2, false, false, 0, ZM_STOP_MEASURE},
        {"activate a user calibration in force", 3, true, false, 0, ZM_STOP_MEASURE},
        {"activate with the factory one in force", 2, true, true, 0, ZM_USERCALIB_ACTIVATE},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CRecordingPort::Writes().clear();
        ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks({{TERSEND_BLOCKNR_ROTOR_CALIB_USER, strUser}}, c.byCalibKind));
        link.COM_SetState(ZM_STOP_MEASURE);
        const bool bResult = c.bActivate ? link.COM_ActivateUserCalib(0) : link.COM_DeactivateUserCalib(0);
        EXPECT_EQ(bResult, c.bSent);
        EXPECT_EQ(link.COM_GetState(), c.iState);
        ASSERT_EQ(WriteCount(), c.bSent ? 1u : 0u);
        if (!c.bSent)
            continue;
        // The content (time stamp included) stays as read; only the sums tell the sensor.
        EXPECT_EQ(LastBytes(7, 33), ToHex(strUser.substr(7, 27)));
        EXPECT_EQ(LastBytes(5, 6), "82 42");
        EXPECT_EQ(LastBlockVerdict(), c.iVerdict);
        EXPECT_EQ(LastFrameVerdict(), TERSEND_FRAME_OK);
    }
    // The acknowledgement restarts the sensor after a pause, the pause again after the restart.
    frame.pauses.clear();
    Receive(Ack());
    frame.FireAllPauses(link);
    EXPECT_EQ(frame.pauses, (std::vector<unsigned>{1111, 1111}));
    EXPECT_EQ(ToHex(CRecordingPort::Writes().back()), "02 4B 01 FF 00 4B 2E");
    EXPECT_EQ(link.COM_GetState(), ZM_USERCALIB_ACTIVATE);
}

TEST_F(WritesAndCommands, UncertaintyWritesByAction)
{
    // User calibration in force with the factory calibration's values; channel B's uncertainty given
    // per case.
    std::string strCalib = Content(0x30);
    strCalib.replace(20, 4, std::string(4, '\0')); // block bytes 21..24: no uncertainties
    const std::string strFactory = ReadAnswer(TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY, strCalib);
    struct SCase
    {
        const char* pszName;
        EUncertaintyKind eKind;
        double dValue;
        int iUncertaintyBRaw; // of the calibration in force
        uint8_t byTarget;     // 1: the user calibration
        bool bSent;
        const char* pszBytes27to30;
        int iVerdict;
    };
    const SCase cases[] = {
        {"change B to 0.5", EUncertaintyKind::ChangeB, 0.5, 0, 1, true, "00 00 13 88", 0},
        {"5.0 is no uncertainty", EUncertaintyKind::ChangeA, 5.0, 0, 1, false, "", 0},
        {"0 is no uncertainty", EUncertaintyKind::ChangeB, 0.0, 0, 1, false, "", 0},
        {"delete A while B keeps one", EUncertaintyKind::DeleteA, 0.0, 5000, 1, true, "00 00 13 88", 0},
        {"delete A, none left, calibration equals factory", EUncertaintyKind::DeleteA, 0.0, 0, 1, true,
         "00 00 00 00", 12},
        {"the factory calibration's uncertainty is not written here", EUncertaintyKind::ChangeA, 0.5, 0, 0,
         false, "", 0},
        {"change A to 0.0123", EUncertaintyKind::ChangeA, 0.0123, 0, 1, true, "00 7B 00 00", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::string strUserContent = strCalib;
        strUserContent[22] = static_cast<char>(c.iUncertaintyBRaw >> 8);
        strUserContent[23] = static_cast<char>(c.iUncertaintyBRaw & 0xFF);
        ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks(
            {{TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY, strFactory},
             {TERSEND_BLOCKNR_ROTOR_CALIB_USER, ReadAnswer(TERSEND_BLOCKNR_ROTOR_CALIB_USER, strUserContent)}},
            3));
        frame.eUncertaintyKind = c.eKind;
        frame.byUserUncertainty = c.byTarget;
        link.COM_SetState(ZM_STOP_MEASURE);
        CRecordingPort::Writes().clear();

        EXPECT_EQ(link.COM_WriteUserCalibInaccuracy(0, c.dValue), c.bSent);
        ASSERT_EQ(WriteCount(), c.bSent ? 1u : 0u);
        if (!c.bSent)
        {
            EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
            continue;
        }
        EXPECT_EQ(link.COM_GetState(), ZM_SET_INACCURACY_USERCALIB);
        EXPECT_EQ(LastBytes(7, 10), TIME_BYTES);
        EXPECT_EQ(LastBytes(11, 26), ToHex(strCalib.substr(4, 16)));
        EXPECT_EQ(LastBytes(27, 30), c.pszBytes27to30);
        EXPECT_EQ(LastBlockVerdict(), c.iVerdict);
    }
    // Acknowledged: the delayed restart follows 200 ms later.
    Receive(Ack());
    EXPECT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_RESTART_SENSOR), 200u);
}

// With the factory calibration in force the uncertainty write starts from the factory block. When
// that write does not go out, the user block the link keeps is the user's: switching the user
// calibration on afterwards sends the user's values, not the factory's.
TEST_F(WritesAndCommands, AnUnsentUncertaintyNeverLeavesTheFactoryBlockAsTheUsers)
{
    const std::string strFactory = ReadAnswer(TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY, Content(0x60));
    const std::string strUser = ReadAnswer(TERSEND_BLOCKNR_ROTOR_CALIB_USER, Content(0x30));
    ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks(
        {{TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY, strFactory}, {TERSEND_BLOCKNR_ROTOR_CALIB_USER, strUser}}, 2));

    // Refused (the uncertainty belongs to the factory calibration), then not sendable (port closed).
    frame.byUserUncertainty = 0;
    EXPECT_FALSE(link.COM_WriteUserCalibInaccuracy(0, 0.25));
    frame.byUserUncertainty = 1;
    LosePort();
    EXPECT_FALSE(link.COM_WriteUserCalibInaccuracy(0, 0.25));
    EXPECT_EQ(ToHex(link.LinkView().m_strRawUserCalib), ToHex(strUser));

    CRecordingPort::RefuseWrites() = false;
    CRecordingPort::Writes().clear();
    ASSERT_TRUE(link.COM_ActivateUserCalib(0));
    EXPECT_EQ(LastBytes(7, 33), ToHex(strUser.substr(7, 27)));

    // Sent, the factory-based block is the user block from then on.
    link.COM_SetState(ZM_STOP_MEASURE);
    ASSERT_TRUE(link.COM_WriteUserCalibInaccuracy(0, 0.25));
    EXPECT_EQ(LastBytes(11, 26), ToHex(strFactory.substr(11, 16)));
    EXPECT_EQ(LastBytes(27, 28), "09 C4");
    EXPECT_EQ(ToHex(link.LinkView().m_strRawUserCalib), ToHex(LastFrame()));
}

TEST_F(WritesAndCommands, NewUserCalibrationCarriesTheAcquiredValues)
{
    ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks(
        {{TERSEND_BLOCKNR_ROTOR_CALIB_USER, ReadAnswer(TERSEND_BLOCKNR_ROTOR_CALIB_USER, Content(0x30))}}));
    // The adjustment the calibration page computed and handed to the link.
    AdjustPhaseValues sAdjusted;
    sAdjusted.a.iZeroOffset = -2;
    sAdjusted.a.uScaleFactor = 0x8123;
    sAdjusted.a.uControlFactor = 0x4000;
    sAdjusted.b.iZeroOffset = 300;
    sAdjusted.b.uScaleFactor = 0x7F00;
    sAdjusted.b.uControlFactor = 0x4100;
    link.COM_TakeAdjustment(sAdjusted);
    frame.byUserCalib = 0;
    EXPECT_FALSE(link.COM_WriteNewUserCalib());
    EXPECT_EQ(WriteCount(), 0u);
    frame.byUserCalib = 1;
    ASSERT_TRUE(link.COM_WriteNewUserCalib());
    EXPECT_EQ(LastBytes(7, 33), std::string(TIME_BYTES) +
                                    " 81 23 FF FE 7F 00 01 2C 40 00 41 00 12 34 56 78 00 00 00 00 48 49 4A");
    EXPECT_EQ(LastBlockVerdict(), TERSEND_BLOCK_OK);
    EXPECT_EQ(link.COM_GetState(), ZM_SET_NEW_USERCALIB);
}

TEST_F(WritesAndCommands, SoftwareConfigurationWaitsForTheMeasurementAndMarksTheScaling)
{
    ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks(
        {{TERSEND_BLOCKNR_STATOR_SW_CONFIG, ReadAnswer(TERSEND_BLOCKNR_STATOR_SW_CONFIG, Content(0x01))}}));
    frame.runState.bMeasuring = 1;
    EXPECT_FALSE(link.COM_WriteSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS));
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_WAIT_MEASURE_STOP), 500u);

    // Stopped: channel A, re-scaled and with a scaling slot, is written as scaled.
    frame.runState.bMeasuring = 0;
    frame.abRescaled[0] = true;
    frame.aScaling[0].iScalingSlot = 9;
    ASSERT_EQ(link.LinkView().m_aSensor[0].m_byScalingActiveA, 0); // as the sensor sent it
    ASSERT_TRUE(link.COM_WriteSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_SET_SCALING_A));
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_WAIT_MEASURE_STOP));
    EXPECT_EQ(link.COM_GetState(), ZM_CNFG_SW_CONFIG_SET_SCALING_A);
    EXPECT_EQ(LastBytes(5, 7), "03 14 04");                        // current kind
    EXPECT_EQ(static_cast<uint8_t>(LastFrame()[28]) & 0x40, 0x40); // scaling A active
    EXPECT_EQ(LastBlockVerdict(), TERSEND_BLOCK_OK);

    // Acknowledged: what was written is what the sensor holds, and the page hears of channel A.
    const std::string strWritten = LastFrame();
    Receive(Ack());
    EXPECT_EQ(ToHex(link.LinkView().m_strRawSwConfig), ToHex(strWritten));
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byScalingActiveA, 1);
    EXPECT_TRUE(Called("OnChannelUnitChanged(0)"));
    EXPECT_TRUE(Called("UpdateScalingButton(0)"));

    // A sensor without the block (it refuses the read): nothing is written, and the busy state ends.
    SSensorAnswers withoutBlock;
    withoutBlock.blocks[TERSEND_BLOCKNR_STATOR_SW_CONFIG] = Nak(0x05);
    ASSERT_NO_FATAL_FAILURE(ConnectSensor(withoutBlock));
    ASSERT_EQ(link.LinkView().m_aSensor[0].m_bySwConfigRead, 0);
    EXPECT_FALSE(link.COM_WriteSoftwareConfigBlock(0, ZM_CNFG_SW_CONFIG_DELETE_BLOCK));
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_TRUE(Called("EndBusyCursor"));
}

TEST_F(WritesAndCommands, RotorOperationWritesTheChosenTextAndEndsInTheIdleState)
{
    const std::string strRead = ReadAnswer(TERSEND_BLOCKNR_ROTOR_OPERATION, std::string(27, '\xFF'));
    ASSERT_NO_FATAL_FAILURE(ConnectWithBlocks({{TERSEND_BLOCKNR_ROTOR_OPERATION, strRead}}));
    link.COM_SetSerialNumber(0, false, "AB12");
    link.COM_SetSerialNumber(0, true, "zzzzzz");
    ASSERT_TRUE(link.COM_WriteRotorOperationBlock(0, ERotorTextChoice::TextA));
    EXPECT_EQ(link.COM_GetState(), ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION);
    // Text A's codes in bits 5..0 of bytes 23..28; text B (all '?') untouched.
    EXPECT_EQ(LastBytes(23, 31), "DA DB F5 F6 FE FE FF FF FF");
    EXPECT_EQ(LastBlockVerdict(), TERSEND_BLOCK_OK);

    Receive(Ack());
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_TRUE(Called("OnLinkCheckResult(0)"));
}

TEST_F(WritesAndCommands, AngleToZeroGoesOnlyToPossiblePowerChannels)
{
    frame.abPowerPossible = {false, false};
    EXPECT_TRUE(link.COM_SetAngleToZero(false));
    EXPECT_EQ(WriteCount(), 0u);

    frame.abPowerPossible = {true, true}; // P2 counts only on a multi-sensor interface
    EXPECT_TRUE(link.COM_SetAngleToZero(false));
    EXPECT_EQ(WriteCount(), 1u);

    LosePort();
    EXPECT_FALSE(link.COM_SetAngleToZero(true));
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0], "Write port error ( 235)");
}

TEST_F(WritesAndCommands, ControlSignalOnTwoPortsGoesOutFiftyMillisecondsApart)
{
    // A multi-sensor interface of two ports, a sensor behind each: the search finds both, and the
    // activation opens one port after the other for the rows left active.
    ASSERT_NO_FATAL_FAILURE(RunSearch({"COM8   a", "COM9   b"}, &SensorAnswer));
    ASSERT_EQ(link.LinkView().m_nCompatibleFound, 2);
    ActivatePorts(2);
    ASSERT_EQ(link.LinkView().m_nCountActivePorts, 2);
    // Both sensors have answered a value request.
    link.COM_StartSingleShot(false, -1);
    for (int iPort = 0; iPort < 2; ++iPort)
    {
        const std::string strValues = SensorReply('A', std::string(9, '\0'));
        link.COM_OnPortData(static_cast<int>(strValues.size()), reinterpret_cast<const uint8_t*>(strValues.data()),
                            iPort);
    }
    ASSERT_EQ(link.LinkView().m_abPortAnswered, (std::array<uint8_t, 4>{1, 1, 0, 0}));
    CRecordingPort::Writes().clear();
    frame.pauses.clear();

    EXPECT_TRUE(link.COM_ControlSignalOn());
    EXPECT_EQ(link.COM_GetState(), ZM_4xS_SET_CTRL_ON);
    EXPECT_EQ(link.LinkView().m_abPortAnswered, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(WriteCount(), 1u);
    ASSERT_TRUE(frame.FirePause(link));
    EXPECT_EQ(WriteCount(), 2u);
    ASSERT_TRUE(frame.FirePause(link));
    EXPECT_FALSE(frame.FirePause(link));
    EXPECT_EQ(frame.pauses, (std::vector<unsigned>{50, 50}));
    for (const std::string& strWrite : CRecordingPort::Writes())
        EXPECT_EQ(ToHex(strWrite), "02 45 01 FF 01 01 47 5E");
    link.COM_ReleasePortManagers();
}
} // namespace
