// The configuration write-back at exit: which blocks go to the sensor, byte for byte, in which order,
// and that the window is closed again after the last step, also when the sensor does not answer.

#include <algorithm>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "testsupport/LinkFakes.h"
#include "LinkFrames.h"
#include "LinkOnRecordingPort.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"
#include "link/SensorWriteBack.h"

namespace
{
// Content bytes (frame bytes 7..33) of the blocks as the connection read them: time stamp, then
// the fields. Stator operation: 1000 Hz filters, no limits.
const char* const STATOR =
    "5C 2A AD 80  FF 00 01 FF 00 09 03 02  03 E8 03 E8  FF FF FF FF FF FF FF FF  00  FF FF";
// User calibration: gains, offsets, control values, digits, uncertainties; no limit 2 upper value.
const char* const USER_CALIB =
    "5C 2A AD 80  80 00 00 00 80 00 00 00 40 00 40 00 75 30 75 30 00 00 00 00  FF FF FF";
// Rotor operation as the unchanged page writes it: no triggers, no axes, no texts.
const char* const ROTOR =
    "5C 2A AD 80  C0 E0 E0  FF FF 7F 7F  FF FF 7F 7F  00  FF FF FF FF FF FF FF FF FF  00 FF";

std::string Content(const char* pszHex)
{
    return HexBytes(pszHex);
}

// Content with some bytes replaced: {frame offset, value}.
std::string With(const char* pszHex, std::initializer_list<std::pair<int, int>> changes)
{
    std::string str = HexBytes(pszHex);
    for (const auto& [iOffset, iValue] : changes)
        str[static_cast<std::size_t>(iOffset - 7)] = static_cast<char>(iValue);
    return str;
}

std::string BlockFrame(uint8_t byCode, uint8_t byDest, uint8_t bySrc, uint8_t byNumber,
                       const std::string& content, bool bInvalid)
{
    std::string str =
        Bytes({0x02, byCode, byDest, bySrc, 33, byNumber, CTervik_Send::TerSend_BlockId(byNumber)});
    str += content + std::string(4, '\0');
    CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(str.data()) + 6);
    if (bInvalid)
        for (std::size_t n = 34; n < 38; ++n)
            str[n] = static_cast<char>(static_cast<uint8_t>(str[n]) - 51);
    AppendFrameCheck(str);
    return str;
}

// The 40-byte read reply as the link keeps it.
std::string ReadReply(uint8_t byNumber, const std::string& content)
{
    return BlockFrame('D', 0xFF, 0x01, byNumber, content, false);
}

// The write request the sensor must receive, on the wire.
std::string WriteRequest(uint8_t byNumber, const std::string& content, bool bInvalid = false)
{
    std::string str = BlockFrame('F', 0x01, 0xFF, byNumber, content, bInvalid);
    StuffStx(str);
    return str;
}

class WriteBack : public TLinkOnRecordingPort<>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TLinkOnRecordingPort::SetUp());
        frame.pWriteBack = &writeBack;
        // A sensor interface with a digital input (channel B may be in use), connected with the blocks
        // below; its rotor-operation block holds no texts.
        SSensorAnswers answers;
        answers.strStatus = StatusAnswer(CalibKind());
        answers.blocks[2] = OnTheWire(ReadReply(2, Content(STATOR)));
        answers.blocks[0x82] = OnTheWire(ReadReply(0x82, Content(USER_CALIB)));
        answers.blocks[0x83] = OnTheWire(ReadReply(0x83, Content(ROTOR)));
        ASSERT_NO_FATAL_FAILURE(ConnectSensor(answers));
        const SSensorRecord& rSensor = link.LinkView().m_aSensor[0];
        ASSERT_EQ(rSensor.m_byDeviceKind, 0);
        ASSERT_EQ(rSensor.m_byDigitalInput, 0);
        ASSERT_EQ(rSensor.ucUsedCalib, CalibKind());
        ASSERT_EQ(rSensor.m_strSerialA, "n.a.");
        ASSERT_EQ(rSensor.m_strSerialB, "n.a.");
        Keep(STATOR, USER_CALIB, ROTOR);
    }

    // The calibration in force the sensor reports: its user calibration.
    virtual uint8_t CalibKind() const { return 3; }

    void Keep(const std::string& strStator, const std::string& strUserCalib, const std::string& strRotor)
    {
        writeBack.StoreStatorOperationBlock(ReadReply(2, strStator), 0);
        writeBack.StoreRotorUserCalibBlock(ReadReply(0x82, strUserCalib), 0);
        writeBack.StoreRotorOperationBlock(ReadReply(0x83, strRotor), 0);
    }
    void Keep(const char* pszStator, const char* pszUserCalib, const char* pszRotor)
    {
        Keep(Content(pszStator), Content(pszUserCalib), Content(pszRotor));
    }

    // What the frame's close does.
    void Close()
    {
        link.COM_SetState(ZM_SAVE_SW_CONFIG2_START);
        writeBack.Start();
    }

    // The sensor acknowledges the last write.
    void Acknowledge()
    {
        const std::string strAck = Ack();
        link.COM_OnReceive(static_cast<int>(strAck.size()), reinterpret_cast<const uint8_t*>(strAck.data()));
    }

    // Acknowledges every write until the chain is done; the writes in order.
    std::vector<std::string> RunToTheEnd()
    {
        for (int i = 0; i < 4 && link.LinkView().m_bWriteBackDone == 0; ++i)
            Acknowledge();
        return CRecordingPort::Writes();
    }

    void ExpectClosingAfterwards()
    {
        EXPECT_EQ(link.LinkView().m_bWriteBackDone, 1);
        EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_DONE);
        ASSERT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_CLOSE));
        EXPECT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_CLOSE), 1000u);
    }

    CSensorWriteBack writeBack{link};
};

struct SWriteBackCase
{
    const char* pszName;
    std::function<void(CRecordingLinkFrame&, CComPort&)> setUp;
    std::string strStator; // the blocks as kept at connection
    std::string strUserCalib;
    std::string strRotor;
    std::vector<std::string> writes; // the requests on the wire, in order
    uint8_t byCalibKind = 3;         // the calibration in force the sensor reports
};

void PrintTo(const SWriteBackCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

// Each case closes a program of its own: the write-back runs once per run.
class WriteBackOfCase : public WriteBack, public ::testing::WithParamInterface<SWriteBackCase>
{
protected:
    uint8_t CalibKind() const override { return GetParam().byCalibKind; }
};

std::vector<SWriteBackCase> WriteBackCases()
{
    const auto none = [](CRecordingLinkFrame&, CComPort&) {};
    return {
        {"nothing changed, channel B not in use: nothing is written",
         none,
         Content(STATOR),
         Content(USER_CALIB),
         Content(ROTOR),
         {}},
        {"nothing changed, channel B in use: all three steps pass without a write",
         [](CRecordingLinkFrame& f, CComPort&) { f.aiChannelActive[1] = 1; },
         Content(STATOR),
         Content(USER_CALIB),
         With(ROTOR, {{32, 0x44}}),
         {}},
        {"a new low-pass frequency for channel A",
         [](CRecordingLinkFrame& f, CComPort&) { f.aaiLowPass[0][0] = 3000; },
         Content(STATOR),
         Content(USER_CALIB),
         Content(ROTOR),
         {WriteRequest(2, With(STATOR, {{19, 0x0B}, {20, 0xB8}}))}},
        {"a page without frequencies leaves the sensor's own filters",
         [](CRecordingLinkFrame& f, CComPort&) { f.aaiLowPass[0][0] = f.aaiLowPass[0][1] = 0; },
         With(STATOR, {{19, 0x0B}, {20, 0xB8}, {21, 0x01}, {22, 0xF4}}),
         Content(USER_CALIB),
         Content(ROTOR),
         {}},
        {"without limits the limit bytes are cleared, the last one too",
         none,
         With(STATOR, {{33, 0x12}}),
         Content(USER_CALIB),
         Content(ROTOR),
         {WriteRequest(2, Content(STATOR))}},
        {"limit 1 on channel A: 1.5 .. 12.25 with one and two decimals",
         [](CRecordingLinkFrame& f, CComPort&) { f.asLimit[0] = {0, true, true, 1.5, 12.25, 1, 2}; },
         Content(STATOR),
         Content(USER_CALIB),
         Content(ROTOR),
         {WriteRequest(2, With(STATOR, {{23, 0x00},
                                        {24, 0x00},
                                        {25, 0xC0},
                                        {26, 0x3F},
                                        {27, 0x00},
                                        {28, 0x00},
                                        {29, 0x44},
                                        {30, 0x41},
                                        {31, 0x28}}))}},
        {"channel B: limit 2 of channel B spread over three blocks, an unused user calibration stays off",
         [](CRecordingLinkFrame& f, CComPort&)
         {
             f.aiChannelActive[1] = 1;
             f.asLimit[1] = {1, true, true, 2.0, -3.5, 0, 1};
         },
         Content(STATOR),
         Content(USER_CALIB),
         Content(ROTOR),
         {WriteRequest(2, With(STATOR, {{11, 0x40}, {14, 0x00}, {32, 0x00}, {33, 0x00}})),
          WriteRequest(0x82, With(USER_CALIB, {{31, 0x00}, {32, 0x00}, {33, 0x60}}), true),
          WriteRequest(0x83, With(ROTOR, {{32, 0x04}, {33, 0xC0}}))},
         2}, // the factory calibration in force
        {"trigger off replaces a start time and a duration kept in the sensor",
         [](CRecordingLinkFrame& f, CComPort&) { f.aiChannelActive[1] = 1; },
         Content(STATOR),
         Content(USER_CALIB),
         With(ROTOR, {{11, 0x90},
                      {14, 0x5C},
                      {15, 0x2A},
                      {16, 0xAD},
                      {17, 0x80},
                      {18, 0x3C},
                      {19, 0x00},
                      {20, 0x00},
                      {21, 0x00}}),
         {WriteRequest(0x83, Content(ROTOR))}},
        {"a start time goes most significant byte first, a count least significant first",
         [](CRecordingLinkFrame& f, CComPort&)
         {
             f.aiChannelActive[1] = 1;
             f.measureSettings.iTrigStartSource = 7;
             f.measureSettings.iTrigStartDirection = 1;
             f.measureSettings.tTrigStartTime = 0x15C2AAD80LL; // only the low 32 bits are kept
             f.measureSettings.iTrigStopSource = 8;
             f.measureSettings.dNumberOfMeasurements = 1000.0;
         },
         Content(STATOR),
         Content(USER_CALIB),
         Content(ROTOR),
         {WriteRequest(0x83, With(ROTOR, {{11, 0xB8},
                                          {14, 0x5C},
                                          {15, 0x2A},
                                          {16, 0xAD},
                                          {17, 0x80},
                                          {18, 0xE8},
                                          {19, 0x03},
                                          {20, 0x00},
                                          {21, 0x00}}))}},
        {"a new trigger with channel B not in use reaches the rotor-operation block",
         [](CRecordingLinkFrame& f, CComPort&)
         {
             f.measureSettings.iTrigStartSource = 7;
             f.measureSettings.iTrigStartDirection = 1;
             f.measureSettings.tTrigStartTime = 0x15C2AAD80LL;
             f.measureSettings.iTrigStopSource = 8;
             f.measureSettings.dNumberOfMeasurements = 1000.0;
         },
         Content(STATOR),
         Content(USER_CALIB),
         Content(ROTOR),
         {WriteRequest(0x83, With(ROTOR, {{11, 0xB8},
                                          {14, 0x5C},
                                          {15, 0x2A},
                                          {16, 0xAD},
                                          {17, 0x80},
                                          {18, 0xE8},
                                          {19, 0x03},
                                          {20, 0x00},
                                          {21, 0x00}}))}},
    };
}

TEST_P(WriteBackOfCase, WritesOnlyTheChangedBlocksByteForByte)
{
    const SWriteBackCase& c = GetParam();
    SCOPED_TRACE(c.pszName);
    frame.aiChannelActive[1] = 0;
    c.setUp(frame, link);
    Keep(c.strStator, c.strUserCalib, c.strRotor);

    Close();
    const std::vector<std::string> writes = RunToTheEnd();

    ASSERT_EQ(writes.size(), c.writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(ToHex(writes[i]), ToHex(c.writes[i])) << "write " << i;
    ExpectClosingAfterwards();
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteBackOfCase, ::testing::ValuesIn(WriteBackCases()));

TEST_F(WriteBack, EachStepWaitsForTheAcknowledgementOfTheOneBefore)
{
    frame.aiChannelActive[1] = 1;
    frame.asLimit[1] = {1, true, true, 2.0, -3.5, 0, 1};

    Close();
    EXPECT_EQ(CRecordingPort::Writes().size(), 1u);
    EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_START);
    Acknowledge();
    EXPECT_EQ(CRecordingPort::Writes().size(), 2u);
    EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_CONTINUE_1);
    Acknowledge();
    EXPECT_EQ(CRecordingPort::Writes().size(), 3u);
    EXPECT_EQ(link.COM_GetState(), ZM_SAVE_SW_CONFIG2_CONTINUE_2);
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_CLOSE)) << "not before the last acknowledgement";
    Acknowledge();
    EXPECT_EQ(CRecordingPort::Writes().size(), 3u);
    ExpectClosingAfterwards();
}

// A sensor that does not answer, or a port that refuses the write, must not keep the program open.
TEST_F(WriteBack, TheChainGoesOnWithoutAnAcknowledgement)
{
    frame.aiChannelActive[1] = 1;
    frame.asLimit[1] = {1, true, true, 2.0, -3.5, 0, 1};

    Close();
    ASSERT_EQ(CRecordingPort::Writes().size(), 1u);
    ASSERT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_BACK_NO_ACK));
    EXPECT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_BACK_NO_ACK), CComPort::WRITE_BACK_ACK_MS);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frame.Fire(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_BACK_NO_ACK,
                               [this] { link.COM_WriteBackWithoutAnswer(); }))
            << "step " << i;
    EXPECT_EQ(CRecordingPort::Writes().size(), 3u) << "every changed block was still tried";
    ExpectClosingAfterwards();
}

TEST_F(WriteBack, TheChainGoesOnAfterAFailedWrite)
{
    frame.aiChannelActive[1] = 1;
    frame.asLimit[1] = {1, true, true, 2.0, -3.5, 0, 1};

    // The same chain with the device gone: nothing goes out and the window closes all the same.
    CRecordingPort::RefuseWrites() = true;
    Close();
    EXPECT_TRUE(CRecordingPort::Writes().empty());
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_WRITE_BACK_NO_ACK));
    ExpectClosingAfterwards();
}

TEST_F(WriteBack, ASensorWithoutKeptBlocksIsPassedOver)
{
    CSensorWriteBack fresh(link);
    frame.pWriteBack = &fresh;
    link.COM_SetState(ZM_SAVE_SW_CONFIG2_START);
    fresh.Start();
    EXPECT_TRUE(CRecordingPort::Writes().empty());
    ExpectClosingAfterwards();
}

// Settings the page never took over from the sensor are only the page's defaults: the close keeps
// the sensor's own limits and triggers rather than overwrite them.
TEST_F(WriteBack, NothingIsWrittenIntoASensorWhoseSettingsThePageDoesNotHold)
{
    frame.aiChannelActive[1] = 1;
    frame.asLimit[1] = {1, true, true, 2.0, -3.5, 0, 1};
    frame.aaiLowPass[0][0] = 3000;
    frame.bHoldsSensorSettings = false;
    Close();
    EXPECT_TRUE(CRecordingPort::Writes().empty());
    ExpectClosingAfterwards();
}

TEST_F(WriteBack, TheCloseButtonBlinksFromTheSecondSensorOnOfAMultiSensorInterface)
{
    // Three sensors without kept blocks: the chain passes through all of them by itself.
    ASSERT_NO_FATAL_FAILURE(RunSearch({"COM7   a", "COM8   b", "COM9   c"}, &SensorAnswer));
    ActivatePorts(3);
    ASSERT_EQ(link.LinkView().m_nCountActivePorts, 3);
    CSensorWriteBack fresh(link);
    frame.pWriteBack = &fresh;
    link.COM_SetState(ZM_SAVE_SW_CONFIG2_START);
    std::vector<int> sensorsAtToggle;
    frame.onToggleCloseButton = [&] { sensorsAtToggle.push_back(fresh.CurrentSensor()); };
    fresh.Start();
    // The first two sensors leave the button alone; the third and the end of the chain toggle it.
    EXPECT_EQ(sensorsAtToggle, (std::vector<int>{2, 3}));
    ExpectClosingAfterwards();
}

// Two sensors of a multi-sensor interface, torque on channel A and speed on channel B: each keeps
// its own part of power channel P1 and of the settings made on P1.
TEST_F(WriteBack, ATorqueAndSpeedPairKeepsThePowerChannelInItsTwoSensors)
{
    // The interface's two sensors, found by a search and opened in list order: a torque sensor, then
    // a quadrature encoder measuring the speed.
    const auto answer = [](const std::string& strRequest, int iRecord) -> std::string
    {
        const bool bEncoder = iRecord == 1;
        if (strRequest.size() > 5 && strRequest[1] == 'B')
            return bEncoder ? StatusAnswer(0x03, 9, 7) : StatusAnswer();
        if (strRequest.size() > 5 && strRequest[1] == 'D' && static_cast<uint8_t>(strRequest[5]) == 0x80)
        {
            std::string strBlock(32, '\0');
            strBlock[0] = static_cast<char>(CTervik_Send::TerSend_BlockId(0x80));
            strBlock[9] = bEncoder ? 'Y' : 'D'; // measurand of channel A
            return SensorReply('D', std::string(1, '\x80') + strBlock);
        }
        return SensorAnswer(strRequest, iRecord);
    };
    ASSERT_NO_FATAL_FAILURE(RunSearch({"COM8   a", "COM9   b"}, answer));
    ActivatePorts(2);
    ASSERT_EQ(link.LinkView().m_nCountActivePorts, 2);
    ASSERT_EQ(link.LinkView().m_aSensor[0].m_chQuantityA, 'D');
    ASSERT_EQ(link.LinkView().m_aSensor[1].m_chQuantityA, 'Y');
    frame.asPower[0] = {false, true, true, true, 3, 1, 5, 2, true};
    frame.asLimit[0] = {4, true, false, 10.0, 0.0, 0, 0};
    frame.measureSettings.iTrigStartSource = 5;
    frame.measureSettings.dTrigStartValue = 7.5;
    CSensorWriteBack pair(link);
    for (int iSensor = 0; iSensor < 2; ++iSensor)
    {
        pair.StoreStatorOperationBlock(ReadReply(2, Content(STATOR)), iSensor);
        pair.StoreRotorOperationBlock(ReadReply(0x83, Content(ROTOR)), iSensor);
    }
    auto content = [](const std::string& strFrame) { return ToHex(strFrame.substr(7, 27)); };

    pair.AdvanceSensorIndex(); // the torque sensor
    EXPECT_EQ(content(pair.BuildStatorOperation()), ToHex(Content(STATOR)))
        << "the limit is the speed sensor's";
    EXPECT_EQ(content(pair.BuildRotorOperation()), ToHex(With(ROTOR, {{11, 0x40}, {12, 0xE3}, {13, 0xCB}})))
        << "start on the power channel without its value; P1's decimals, sign, averaging, unit and axis";

    pair.AdvanceSensorIndex(); // the speed sensor
    EXPECT_EQ(content(pair.BuildStatorOperation()),
              ToHex(With(STATOR, {{23, 0x00}, {24, 0x00}, {25, 0x20}, {26, 0x41}, {31, 0x01}})))
        << "limit 1 on P1: 10 as a single, on the power channel";
    EXPECT_EQ(
        content(pair.BuildRotorOperation()),
        ToHex(With(ROTOR,
                   {{11, 0x40}, {12, 0xE7}, {13, 0x00}, {14, 0x00}, {15, 0x00}, {16, 0xF0}, {17, 0x40}})))
        << "the start value 7.5, P1 on, its bar shown and its auxiliary flag";
}

TEST(WriteBackCompare, ComparesAsUnsignedBytesAndStopsAtTheFirstDifference)
{
    const uint8_t a[] = {1, 0x80, 3};
    const uint8_t b[] = {1, 0x7F, 9};
    EXPECT_EQ(CSensorWriteBack::CompareBytes(a, b, 3), 1);
    EXPECT_EQ(CSensorWriteBack::CompareBytes(b, a, 3), -1);
    EXPECT_EQ(CSensorWriteBack::CompareBytes(a, a, 3), 0);
    EXPECT_EQ(CSensorWriteBack::CompareBytes(a, b, 1), 0);
}
} // namespace
