// The single-port receive path: synchronisation, the unsolicited replies, undoubling, the choice of
// the reply handler, the dispatch by state, and the bounded and checked handling of received bytes.

#include <gtest/gtest.h>

#include <algorithm>

#include "LinkFrames.h"
#include "LinkWithFakesTest.h"
#include "RecordingPort.h"
#include "link/ComPort.h"

namespace
{
using Handler = CComPort::ReplyHandler;

class ReceivePath : public CLinkWithFakesTest
{
protected:
    void ExpectStatus()
    {
        std::string strUnused;
        link.TerSend_BuildStatusLong(strUnused);
    }

    // The diagnostic page's status request: the pending bytes are dropped, the status answer is
    // expected, the state is ZM_GET_STATUS_LONG.
    void AskForStatus() { link.COM_SendRawRequest(ERawRequest::ReadStatusLong); }

    // The status handler in its slot, as the initialisation's status request leaves it, then the
    // diagnostic page's status request.
    void AskForStatusWithItsHandler()
    {
        link.COM_StartInit();
        AskForStatus();
    }

    // An acknowledgement leaves its handler in the slot: the initialisation's status request is
    // acknowledged (and the values are asked for).
    void LeaveAckHandlerInItsSlot()
    {
        link.COM_StartInit();
        Receive(Ack());
        ASSERT_EQ(link.LinkView().m_pfnReplyHandler, &CComPort::ZMCOMConfg_AnalyseAck);
        frame.calls.clear();
    }
};

// A refused serial-number write leaves the refusal's handler in its slot.
void LeaveNakHandlerInItsSlot(SLinkWithFakes& c)
{
    c.link.COM_WriteRotorOperationBlock(0, ERotorTextChoice::Both);
    c.Receive(Nak(0x0B));
    ASSERT_EQ(c.link.LinkView().m_pfnReplyHandler, &CComPort::ZMCOMConfg_AnalyseNak);
    ASSERT_TRUE(c.link.LinkView().m_strReceiveCOM.empty());
}

// A restart notice during a single shot leaves its handler in the slot.
void LeaveRestartNoticeHandlerInItsSlot(SLinkWithFakes& c)
{
    c.link.COM_RequestSingleShot();
    c.Receive(RestartNotice());
    ASSERT_EQ(c.link.LinkView().m_pfnReplyHandler, &CComPort::ZMCOMConfg_AnalyseRestartNotice);
    ASSERT_TRUE(c.link.LinkView().m_strReceiveCOM.empty());
}

TEST_F(ReceivePath, ConstructionSetsTheDocumentedStartValues)
{
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(link.LinkView().m_nCountActivePorts, -1);
    EXPECT_EQ(link.LinkView().m_strRawSwConfig.size(), 96u);
    EXPECT_EQ(link.LinkView().m_strInterfaceName, "tervik usb sensor interface port");
    EXPECT_EQ(link.LinkView().m_strInterfaceDescription, "Tervik USB sensor interface port");
    EXPECT_EQ(link.LinkView().m_aiBaudByComNumber[7], -3);
    EXPECT_EQ(link.LinkView().m_aPortAkt[0].m_iCheckValue, -2);
    EXPECT_EQ(link.LinkView().m_aPortAkt[255].m_strName, "Konstruktor ComPort  AKT");
    EXPECT_EQ(link.LinkView().m_aPortAkt[9].m_iBaud, -1);
    EXPECT_EQ(link.LinkView().m_aPortPrev[3].m_iCheckValue, -6);
    EXPECT_EQ(link.LinkView().m_aPortPrev[3].m_strName, "Construktor ComPort PREV");
    EXPECT_EQ(link.LinkView().m_pfnReplyHandler, nullptr);
    EXPECT_TRUE(link.COM_IsCalibRunning()); // the reset leaves the running flags set
    EXPECT_EQ(link.LinkView().m_aSensor[3].m_byDeviceKind, 1);
    EXPECT_EQ(link.LinkView().m_aSensor[3].m_byDigitalInput, 1);
    EXPECT_EQ(link.LinkView().m_aSensor[3].m_iRateIndex, -1);
    EXPECT_EQ(link.LinkView().m_aSensor[3].m_byUnitIndexB, 0xFF);
}

TEST_F(ReceivePath, ClearingTheSensorRecordsKeepsAddressTextsAndRawBlocks)
{
    // Sensor 0 is read: the status answer from address 3 names stator 9, a refusal leaves error 7,
    // and its rotor-operation block is kept for the write-back. The settings page gives sensor 0
    // a serial number and sensor 1 a serial number and a scaling factor.
    link.COM_StartInit();
    Receive(StatusAnswer(0x03, 9, 7, 3));
    Receive(Nak(7, 3));
    link.TerSend_BuildReadBlock(nullptr, TERSEND_BLOCKNR_ROTOR_OPERATION);
    const std::string strBlock = BlockAnswer(TERSEND_BLOCKNR_ROTOR_OPERATION, 0x31, 3);
    Receive(strBlock);
    link.COM_SetSerialNumber(0, false, "AB12");
    link.COM_SetSerialNumber(1, false, "CD34");
    link.COM_SetSensorScaling(1, false, 2.5, "kN");
    const SSensorRecord& rSensor = link.LinkView().m_aSensor[0];
    const SSensorRecord& rSecond = link.LinkView().m_aSensor[1];
    ASSERT_EQ(rSensor.m_bySensorAddress, 3);
    ASSERT_EQ(rSensor.m_byStatorId, 9);
    ASSERT_EQ(rSensor.m_byLastError, 7);
    ASSERT_EQ(rSensor.m_strWriteBackRotorOperation, Unstuff(strBlock));
    ASSERT_EQ(rSecond.m_dScaleFactorA, 2.5);

    link.COM_ResetSensorRecords();
    EXPECT_EQ(rSensor.m_bySensorAddress, 3);
    EXPECT_EQ(rSensor.m_strSerialA, "AB12");
    EXPECT_EQ(rSecond.m_strSerialA, "CD34");
    EXPECT_EQ(rSensor.m_strWriteBackRotorOperation, Unstuff(strBlock));
    EXPECT_EQ(rSensor.m_byStatorId, 0);
    EXPECT_EQ(rSecond.m_dScaleFactorA, 1.0);
    EXPECT_EQ(rSensor.m_byLastError, 0);
    EXPECT_EQ(rSensor.m_byConfigKind, 0xFF);
    EXPECT_EQ(rSecond.m_byConfigKind, 0xFF);
    EXPECT_EQ(rSensor.m_iSwConfigVerdict, -1);
}

TEST_F(ReceivePath, StateNamesForTheTrace)
{
    const struct
    {
        int iState;
        const char* pszText;
    } cases[] = {
        {1, "ZM_START_INIT"},
        {12, "ZM_TRIGGER_ACTIV"},
        {25, "ZM_CHECK_IF_PXA_USB_TQ6_IS_CONNECTED"},
        {26, "ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES"},
        {33, "ZM_CNFG_ST_OPERATION_BLOCK"},
        {55, "ZM_SAVE_SW_CONFIG2_CONTINUE_2"},
        {9, "default-Zweig here unkown ZM_.... == 9"},
        {13, "default-Zweig here unkown ZM_.... == 13"},
        {-2, "default-Zweig here unkown ZM_.... == -2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CComPort::ZMStateToText(c.iState), c.pszText) << c.iState;
}

// --- synchronisation -------------------------------------------------------------------------------

TEST_F(ReceivePath, AckArrivingWhileStatusExpectedIsAnalysedInTheCurrentState)
{
    // Each round starts where the one before ended: nothing pending, no handler in the slot.
    for (const std::string& strLead : {std::string(), Bytes({0x55}), Bytes({0x55, 0x02, 0x33})})
    {
        SCOPED_TRACE(ToHex(strLead));
        frame.calls.clear();
        ASSERT_TRUE(link.LinkView().m_strReceiveCOM.empty());
        ASSERT_EQ(link.LinkView().m_pfnReplyHandler, nullptr);
        link.COM_SetState(ZM_RESTART_SENSOR);
        ExpectStatus();

        Receive(strLead + Ack());

        EXPECT_EQ(link.TerSend_GetExpectedCmd(), 0x06);
        EXPECT_EQ(link.TerSend_GetExpectedLen(), 7);
        EXPECT_EQ(frame.calls, std::vector<std::string>{"EndBusyCursor"});
        EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
        EXPECT_EQ(link.LinkView().m_pfnReplyHandler, nullptr);
    }
}

TEST_F(ReceivePath, SixBytesCallTheCurrentHandlerAtOnceOutsideTheRestartStates)
{
    ASSERT_NO_FATAL_FAILURE(LeaveAckHandlerInItsSlot());
    link.COM_SetState(ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION);
    Receive(Ack().substr(0, 6));
    EXPECT_EQ(frame.calls, std::vector<std::string>{"OnLinkCheckResult(0)"});
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_EQ(link.LinkView().m_pfnSavedReplyHandler, &CComPort::ZMCOMConfg_AnalyseAck);
}

TEST_F(ReceivePath, SixBytesWaitInStateOneUntilTheSeventhCompletesTheAck)
{
    // The sensor refused a request with error 9; the initialisation starts again.
    link.COM_StartInit();
    Receive(Nak(9));
    ASSERT_EQ(link.LinkView().m_aSensor[0].m_byLastError, 9);
    link.COM_StartInit();
    const std::string strAck = Ack();

    Receive(strAck.substr(0, 6));
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, strAck.substr(0, 6));
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byLastError, 9);
    EXPECT_EQ(link.TerSend_GetExpectedCmd(), 'B');

    Receive(strAck.substr(6));
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byLastError, 0);
    EXPECT_EQ(link.TerSend_GetExpectedCmd(), 'A'); // the values are requested next
    EXPECT_EQ(link.COM_GetState(), ZM_START_INIT);
}

TEST_F(ReceivePath, UnsolicitedRepliesSwitchTheExpectation)
{
    const Handler pfnBefore = &CComPort::ZMCOMConfg_AnalyseStatusLong;
    const struct
    {
        const char* pszName;
        std::string strFrame;
        int iCmd;
        int iLen;
        Handler pfnHandler;
        Handler pfnSaved;
    } cases[] = {
        {"ack", Ack(), 0x06, 7, &CComPort::ZMCOMConfg_AnalyseAck, nullptr},
        {"nak", Nak(0x0A), 0x15, 8, &CComPort::ZMCOMConfg_AnalyseNak, nullptr},
        {"restart notice", RestartNotice(), 0x40, 8, &CComPort::ZMCOMConfg_AnalyseRestartNotice, pfnBefore},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        SLinkWithFakes fresh;
        CComPort& rLink = fresh.link;
        // The initialisation's status request puts the status handler in the slot; nothing is saved.
        rLink.COM_StartInit();
        rLink.COM_SetState(ZM_STOP_MEASURE);
        ASSERT_EQ(rLink.LinkView().m_pfnReplyHandler, pfnBefore);
        ASSERT_EQ(rLink.LinkView().m_pfnSavedReplyHandler, nullptr);
        ReceiveDuringPause(rLink, c.strFrame);

        EXPECT_TRUE(rLink.COM_SyncAnswer());
        EXPECT_EQ(rLink.TerSend_GetExpectedCmd(), c.iCmd);
        EXPECT_EQ(rLink.TerSend_GetExpectedLen(), c.iLen);
        EXPECT_EQ(rLink.LinkView().m_pfnReplyHandler, c.pfnHandler);
        EXPECT_EQ(rLink.LinkView().m_pfnSavedReplyHandler, c.pfnSaved);
        EXPECT_EQ(rLink.LinkView().m_strReceiveCOM, c.strFrame);
    }
}

TEST_F(ReceivePath, UnknownCodesAreDroppedByteByByte)
{
    link.COM_SetState(ZM_STOP_MEASURE);
    ExpectStatus();
    // 02 33 is no frame start; neither is the garbage before it.
    ReceiveDuringPause(link, Bytes({0x11, 0x02, 0x33, 0x02, 0x02}) + StatusAnswer());
    EXPECT_TRUE(link.COM_SyncAnswer());
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, Unstuff(StatusAnswer()));
    EXPECT_EQ(link.LinkView().m_pfnReplyHandler, &CComPort::ZMCOMConfg_AnalyseStatusLong);

    AskForStatus();
    link.COM_SetState(ZM_STOP_MEASURE);
    ReceiveDuringPause(link, Bytes({0x11, 0x02, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_FALSE(link.COM_SyncAnswer());
    EXPECT_EQ(link.LinkView().m_strReceiveCOM.size(), 6u);
}

// --- choosing the reply handler ----------------------------------------------------------------------

TEST_F(ReceivePath, HandlerFollowsTheExpectedCodeTheBlockAndTheState)
{
    const Handler pfnOld = &CComPort::ZMCOMConfg_AnalyseNak;
    const struct
    {
        const char* pszName;
        int iState;
        uint8_t byExpected;
        int iRequestedBlock; // -1: not a block request
        std::string strFrame;
        Handler pfnHandler;
    } cases[] = {
        {"values in init", ZM_START_INIT, 'A', -1, SensorReply('A', std::string(9, '\0')),
         &CComPort::ZMCOMConfg_AnalyseValuesCalib},
        {"values in raw calib", ZM_READ_RAW_CALIB_INIT, 'A', -1, SensorReply('A', std::string(9, '\0')),
         &CComPort::ZMCOMConfg_AnalyseValuesCalib},
        {"values for the list", ZM_LIST_CTRL_CHANGE_READ_RAW, 'A', -1, SensorReply('A', std::string(9, '\0')),
         &CComPort::ZMCOMConfg_AnalyseValuesCalib},
        {"values single shot", ZM_SINGLE_SHOT, 'A', -1, SensorReply('A', std::string(9, '\0')),
         &CComPort::ZMCOMConfg_AnalyseValues},
        {"status", ZM_GET_STATUS_LONG, 'B', -1, StatusAnswer(), &CComPort::ZMCOMConfg_AnalyseStatusLong},
        {"stator header", ZM_START_INIT, 'D', 0x00, BlockAnswer(0x00),
         &CComPort::ZMCOMConfg_AnalyseBlockStatorHeader},
        {"stator hardware", ZM_START_INIT, 'D', 0x01, BlockAnswer(0x01),
         &CComPort::ZMCOMConfg_AnalyseBlockStatorHardware},
        {"stator operation", ZM_START_INIT, 'D', 0x02, BlockAnswer(0x02),
         &CComPort::ZMCOMConfg_AnalyseBlockStatorOperation},
        {"software config", ZM_START_INIT, 'D', 0x03, BlockAnswer(0x03),
         &CComPort::ZMCOMConfg_AnalyseBlockStatorSoftwareConfig},
        {"rotor header", ZM_START_INIT, 'D', 0x80, BlockAnswer(0x80),
         &CComPort::ZMCOMConfg_AnalyseBlockRotorHeader},
        {"factory calib", ZM_START_INIT, 'D', 0x81, BlockAnswer(0x81),
         &CComPort::ZMCOMConfg_AnalyseBlockRotorCalibFactory},
        {"user calib", ZM_START_INIT, 'D', 0x82, BlockAnswer(0x82),
         &CComPort::ZMCOMConfg_AnalyseBlockRotorCalibUser},
        {"rotor operation", ZM_START_INIT, 'D', 0x83, BlockAnswer(0x83),
         &CComPort::ZMCOMConfg_AnalyseBlockRotorOperation},
        {"answer for another block", ZM_START_INIT, 'D', 0x02, BlockAnswer(0x03), nullptr},
        {"block the link never reads", ZM_START_INIT, 'D', 0x04, BlockAnswer(0x04), pfnOld},
        // A sensor at address 2 sends its address doubled; byte 5 is read from the undoubled frame.
        {"sensor at address 2", ZM_START_INIT, 'D', 0x81, BlockAnswer(0x81, 0x00, 0x02),
         &CComPort::ZMCOMConfg_AnalyseBlockRotorCalibFactory},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        SLinkWithFakes fresh;
        CComPort& rLink = fresh.link;
        ASSERT_NO_FATAL_FAILURE(LeaveNakHandlerInItsSlot(fresh));
        ASSERT_EQ(rLink.LinkView().m_pfnSavedReplyHandler, nullptr);
        rLink.COM_SetState(c.iState);
        if (c.iRequestedBlock >= 0)
            rLink.TerSend_BuildReadBlock(nullptr, static_cast<uint8_t>(c.iRequestedBlock));
        else
        {
            rLink.TerSend_SetExpectedCmd(c.byExpected);
            rLink.TerSend_SetExpectedLen(static_cast<int>(Unstuff(c.strFrame).size()));
        }
        ReceiveDuringPause(rLink, c.strFrame);

        rLink.COM_SelectReplyHandler();

        EXPECT_EQ(rLink.LinkView().m_pfnReplyHandler, c.pfnHandler);
        if (c.byExpected == 'A')
        {
            EXPECT_EQ(rLink.LinkView().m_pfnSavedReplyHandler, c.pfnHandler);
        }
        EXPECT_EQ(rLink.LinkView().m_strReceiveCOM, Unstuff(c.strFrame));
    }
}

TEST_F(ReceivePath, OtherCodesCallTheCurrentHandlerAtOnceWithoutUndoubling)
{
    ASSERT_NO_FATAL_FAILURE(LeaveAckHandlerInItsSlot());
    link.COM_SetState(ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION);
    link.TerSend_SetExpectedCmd('K');
    const std::string strFrame = SensorReply('K', "", 0x02); // address 2 goes out doubled
    ReceiveDuringPause(link, strFrame);
    link.COM_SelectReplyHandler();
    EXPECT_EQ(link.LinkView().m_pfnSavedReplyHandler, &CComPort::ZMCOMConfg_AnalyseAck);
    EXPECT_EQ(frame.calls, std::vector<std::string>{"OnLinkCheckResult(0)"}); // the ACK step of state 42
}

// --- undoubling --------------------------------------------------------------------------------------

TEST_F(ReceivePath, UndoublingReducesOnlyDoubledStartBytesUpToTheExpectedLength)
{
    const struct
    {
        const char* pszName;
        std::string strIn;
        int iExpectedLen;
        std::string strOut;
        std::size_t nConsumed;
    } cases[] = {
        {"doubled pair", Bytes({0x02, 0x44, 0x02, 0x02, 0x41}), 40, Bytes({0x02, 0x44, 0x02, 0x41}), 5},
        {"final single stays", Bytes({0x02, 0x44, 0x02}), 40, Bytes({0x02, 0x44, 0x02}), 3},
        {"single inside stays", Bytes({0x02, 0x02, 0x41, 0x02, 0x43}), 40,
         Bytes({0x02, 0x02, 0x41, 0x02, 0x43}), 5},
        {"stops at the length", Ack() + RestartNotice(), 7, Ack(), 7},
        {"doubled last check byte", Bytes({0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x02, 0x02, 0x40}), 7,
         Bytes({0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x02}), 8},
        {"empty", std::string(), 7, std::string(), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        link.TerSend_SetExpectedLen(c.iExpectedLen);
        std::size_t nConsumed = 99;
        EXPECT_EQ(ToHex(link.COM_UnstuffAnswer(c.strIn, &nConsumed)), ToHex(c.strOut));
        EXPECT_EQ(nConsumed, c.nConsumed);
    }
}

TEST_F(ReceivePath, ABlockWithDoubledBytesIsUndoubledOnlyWhenComplete)
{
    link.COM_SetState(ZM_START_INIT);
    link.TerSend_BuildReadBlock(nullptr, 0x82);
    const std::string strWire = BlockAnswer(0x82, 0x02); // 32 doubled block bytes
    ASSERT_GT(strWire.size(), 70u);

    // Each frame waits in the buffer as it came; the status request drops it again.
    const auto Pending = [this](const std::string& str)
    {
        AskForStatus();
        link.COM_SetState(ZM_START_INIT);
        link.TerSend_BuildReadBlock(nullptr, 0x82);
        ReceiveDuringPause(link, str);
    };
    Pending(strWire);
    link.COM_SelectReplyHandler();
    EXPECT_EQ(link.LinkView().m_strReceiveCOM.size(), 40u);
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, Unstuff(strWire));

    Pending(strWire.substr(0, strWire.size() - 1));
    link.COM_SelectReplyHandler();
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, strWire.substr(0, strWire.size() - 1));
    // What follows the frame stays as it came, for the next round.
    Pending(strWire + Ack(0x02));
    link.COM_SelectReplyHandler();
    EXPECT_EQ(ToHex(link.LinkView().m_strReceiveCOM), ToHex(Unstuff(strWire) + Ack(0x02)));
}

// A header whose content holds neighbouring 0x02 bytes (the second sub-unit of a two-port
// interface reports index 2 of 2): undoubled once on arrival, it is taken whole, not held back.
TEST_F(ReceivePath, ABlockWithNeighbouringStartBytesInItsContentIsTaken)
{
    link.COM_SetState(ZM_START_INIT); // the link reads sensor 0, as after it was made
    ASSERT_EQ(link.LinkView().m_nCurrentSensor, 0);
    link.TerSend_BuildReadBlock(nullptr, TERSEND_BLOCKNR_STATOR_HEADER);
    Receive(BlockAnswer(TERSEND_BLOCKNR_STATOR_HEADER, 0x02));
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty()) << ToHex(link.LinkView().m_strReceiveCOM);
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byHeaderByteA, 2);
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byHeaderByteB, 2);
}

// --- dispatch by state -------------------------------------------------------------------------------

TEST_F(ReceivePath, StreamParserFollowsTheActiveChannels)
{
    const struct
    {
        int iA, iB;
        Handler pfnParser;
    } cases[] = {
        {1, 0, &CComPort::ZMCOMConfg_AnalyseStreamOneChannel},
        {0, 1, &CComPort::ZMCOMConfg_AnalyseStreamOneChannel},
        {1, 1, &CComPort::ZMCOMConfg_AnalyseStreamTwoChannels},
        {0, 0, &CComPort::ZMCOMConfg_AnalyseStreamTwoChannels},
    };
    for (int iState : {ZM_START_MEASURE_SOSM, ZM_TRIGGER_ACTIV})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "state " << iState << " A " << c.iA << " B " << c.iB);
            SLinkWithFakes fresh; // no handler in the slot
            fresh.link.COM_SetState(iState);
            fresh.frame.aiChannelActive[0] = c.iA;
            fresh.frame.aiChannelActive[1] = c.iB;
            fresh.Receive(Bytes({0x01, 0x80, 0x00, 0x7F, 0xFF}));
            EXPECT_EQ(fresh.link.LinkView().m_pfnReplyHandler, c.pfnParser);
            EXPECT_EQ(fresh.link.LinkView().m_pfnSavedReplyHandler, c.pfnParser);
        }
}

TEST_F(ReceivePath, OnlyTheAnsweringStatesCallTheHandlerOfTwoPendingBytes)
{
    // Two bytes are too few for the synchroniser; only the dispatch by state can call the handler.
    // The restart-notice handler takes one byte (the expected length) away first, so a call shows.
    const auto IsAnsweringState = [](int s)
    {
        return s == 1 || s == 2 || s == 6 || s == 7 || s == 8 || s == 14 || (s >= 16 && s <= 39) ||
               (s >= 42 && s <= 46) || (s >= 51 && s <= 55);
    };
    std::vector<int> states = {-2, 1000, 1001, 1003, 1004, 1005, 1007};
    for (int s = 1; s <= 59; ++s)
        if (s != ZM_START_MEASURE_SOSM && s != ZM_TRIGGER_ACTIV && s != ZM_CNFG_ST_HARDWARE_RESTART)
            states.push_back(s);
    for (int iState : states)
    {
        SLinkWithFakes fresh;
        ASSERT_NO_FATAL_FAILURE(LeaveRestartNoticeHandlerInItsSlot(fresh));
        fresh.link.COM_SetState(iState);
        fresh.link.TerSend_SetExpectedLen(1);
        fresh.Receive(Bytes({0x11, 0x22}));
        EXPECT_EQ(fresh.link.LinkView().m_strReceiveCOM.size() < 2, IsAnsweringState(iState))
            << "state " << iState;
    }
}

TEST_F(ReceivePath, StatesThatOnlyCollectOrDropBytes)
{
    link.COM_SetState(ZM_CNFG_NEW_BAUDRATE_IS_SETTED);
    Receive(Ack());
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());

    link.COM_BeginBlockWrite(ZM_CNFG_SET_NEW_LOW_PASS_FILTER); // the low-pass write holds the pages
    ASSERT_EQ(link.LinkView().m_bBlockTransferPending, 1);
    frame.calls.clear();
    link.COM_SetState(ZM_CNFG_NEW_LOW_PASS_IS_SETTED);
    Receive(Ack());
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(link.LinkView().m_bBlockTransferPending, 0);
    EXPECT_EQ(frame.calls, std::vector<std::string>{"EndBusyCursor"});

    // Idle: a complete ACK is recognised but waits; nobody handles it in this state.
    link.COM_SetState(ZM_STOP_MEASURE);
    frame.calls.clear();
    Receive(Ack());
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, Ack());
    EXPECT_TRUE(frame.calls.empty());
}

// The answer to a stator hardware write restarts the sensor and is used up by it, so the
// sensor's restart notice that follows ends the restart.
TEST_F(ReceivePath, AnsweredHardwareWriteRestartsAndTheNoticeEndsTheRestart)
{
    link.COM_SetState(ZM_CNFG_ST_HARDWARE_RESTART);
    Receive(Ack());
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(link.COM_GetState(), ZM_RESTART_SENSOR);
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "EndBusyCursor"), 1);
    // The notice ends the restart: the link takes a single shot of the sensor's values.
    Receive(RestartNotice());
    EXPECT_EQ(link.COM_GetState(), ZM_SINGLE_SHOT);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
}

TEST_F(ReceivePath, ShortAnswerInAWaitingStateIsLoggedAndTheNextChunkCompletesIt)
{
    link.COM_SetState(ZM_SET_NEW_USERCALIB);
    Receive(Bytes({0x02, 0x06}));
    ASSERT_EQ(frame.log.size(), 1u);
    EXPECT_EQ(frame.log[0].first, "2 Zeichen in Empfangskette");
    EXPECT_EQ(frame.log[0].second,
              "ZM steht auf: \tZM_SET_NEW_USERCALIB\n\n\tButton String:\n\t--------------\n"
              "\t\t\t sIsVisible.BtnMeasureStart   = 1\n");
    // Nothing waits in the user-interface thread: the bytes stay, and the next chunk completes the
    // acknowledgement, which the state then acts on (a restart after a calibration write).
    EXPECT_TRUE(frame.pauses.empty());
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, Bytes({0x02, 0x06}));
    Receive(Ack().substr(2));
    EXPECT_EQ(frame.pauses, std::vector<unsigned>{1111});

    // With the sensor log switched off nothing is noted.
    frame.iWriteLogFile = 1;
    AskForStatus(); // drops what is pending
    link.COM_SetState(ZM_SET_NEW_USERCALIB);
    Receive(Bytes({0x02}));
    EXPECT_EQ(frame.log.size(), 1u);
}

TEST_F(ReceivePath, OnlyTheStatesWaitingForAnAckOrRestartNoteAShortAnswer)
{
    const auto IsWaitingState = [](int s)
    {
        return s == 2 || (s >= 18 && s <= 21) || s == 23 || s == 24 || s == 33 || s == 34 ||
               (s >= 43 && s <= 45) || (s >= 53 && s <= 56);
    };
    for (int iState = -2; iState <= 59; ++iState)
    {
        SLinkWithFakes fresh; // no handler in the slot, nothing pending
        fresh.link.COM_SetState(iState);
        fresh.Receive(Bytes({0x02, 0x06, 0xFF, 0x01}));
        EXPECT_EQ(fresh.frame.Logged("Zeichen in Empfangskette"), IsWaitingState(iState))
            << "state " << iState;
        EXPECT_TRUE(fresh.frame.pauses.empty()) << "state " << iState;
    }
}

// --- decisions on faulty input -----------------------------------------------------------------------

TEST_F(ReceivePath, PendingBytesAreBoundedAndKeepTheNewest)
{
    link.COM_SetState(ZM_START_MEASURE_SOSM); // the stream parser consumes; the core only collects
    std::string strFirst(1000, '\x11');
    std::string strSecond(100, '\x22');
    strSecond.back() = '\x33';
    Receive(strFirst);
    Receive(strSecond);
    ASSERT_EQ(link.LinkView().m_strReceiveCOM.size(), CComPort::RECEIVE_LIMIT);
    EXPECT_EQ(link.LinkView().m_strReceiveCOM.back(), '\x33');
    EXPECT_EQ(link.LinkView().m_strReceiveCOM.substr(CComPort::RECEIVE_LIMIT - 100), strSecond);
    EXPECT_TRUE(frame.Logged("Empfangspuffer voll"));
}

TEST_F(ReceivePath, AFrameFailingItsCheckDeliversNothing)
{
    // Status answer for the diagnostic page with a broken second check byte.
    std::string strBad = StatusAnswer(0x03, 5, 9);
    strBad.back() = static_cast<char>(strBad.back() ^ 0x01);
    AskForStatusWithItsHandler();
    ASSERT_EQ(link.COM_GetState(), ZM_GET_STATUS_LONG);
    Receive(strBad);
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorId, 0);
    EXPECT_EQ(link.COM_GetState(), ZM_GET_STATUS_LONG);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(link.TerSend_GetExpectedCmd(), 'B');
    EXPECT_EQ(link.LinkView().m_pfnReplyHandler, &CComPort::ZMCOMConfg_AnalyseStatusLong);
    EXPECT_TRUE(frame.Logged("falschen Pruefbytes"));

    // The good answer that follows is taken.
    Receive(StatusAnswer(0x03, 5, 9));
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorId, 5);
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);

    // An acknowledgement with a broken check byte does not finish a restart, and its expectation
    // is not taken over; a frame with an impossible length byte is dropped as well.
    link.COM_SetState(ZM_RESTART_SENSOR);
    link.TerSend_SetExpectedCmd('K');
    frame.calls.clear();
    std::string strBadAck = Ack();
    strBadAck[5] = static_cast<char>(strBadAck[5] + 1);
    Receive(strBadAck);
    Receive(Bytes({0x02, 0x06, 0xFF, 0x01, 0x40, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(link.TerSend_GetExpectedCmd(), 'K');
    EXPECT_EQ(link.COM_GetState(), ZM_RESTART_SENSOR);
}

TEST_F(ReceivePath, AnAnswerWhoseDoubledBytesHoldBackItsEndWaitsForTheRest)
{
    // Stator id 2 goes out doubled: 21 wire bytes are one byte short of the 21-byte answer.
    const std::string strWire = StatusAnswer(0x03, 2, 9);
    ASSERT_EQ(strWire.size(), 22u);
    AskForStatusWithItsHandler();
    ASSERT_EQ(link.COM_GetState(), ZM_GET_STATUS_LONG);

    Receive(strWire.substr(0, 21));
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, strWire.substr(0, 21)); // neither parsed nor dropped
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorRev, 0);
    EXPECT_EQ(link.COM_GetState(), ZM_GET_STATUS_LONG);
    EXPECT_FALSE(frame.Logged("falschen Pruefbytes"));

    Receive(strWire.substr(21));
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorId, 2);
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorRev, 9);
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());

    // A restart notice from address 2 held back the same way, while the initialisation waits for
    // the status answer: once whole it is taken away and the status handler is back in its slot.
    link.COM_StartInit();
    const std::string strNotice = RestartNotice(0x02);
    ASSERT_EQ(strNotice.size(), 9u);
    Receive(strNotice.substr(0, 8));
    EXPECT_EQ(link.TerSend_GetExpectedCmd(), 'B');
    EXPECT_EQ(link.LinkView().m_pfnReplyHandler, &CComPort::ZMCOMConfg_AnalyseStatusLong);
    Receive(strNotice.substr(8));
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(link.TerSend_GetExpectedCmd(), 'B');
    EXPECT_EQ(link.TerSend_GetExpectedLen(), 21);
    EXPECT_EQ(link.LinkView().m_pfnReplyHandler, &CComPort::ZMCOMConfg_AnalyseStatusLong);
    EXPECT_EQ(link.COM_GetState(), ZM_START_INIT);
}

TEST_F(ReceivePath, ARestartNoticeAndTheStatusAnswerInOneChunkBothCount)
{
    link.COM_StartInit(); // state 1, status handler, expectation 'B'
    Receive(RestartNotice() + StatusAnswer(0x03, 4, 8));
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorId, 4);
    EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorRev, 8);
    EXPECT_EQ(link.TerSend_GetExpectedCmd(), 'D'); // the block-reading chain has started
    EXPECT_EQ(link.TerSend_GetRequestedBlock(), 0x00);
    EXPECT_EQ(link.LinkView().m_bBlockTransferPending, 1);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
}

TEST_F(ReceivePath, AStreamingSensorOnAProbedPortIsSkippedNotFatal)
{
    // A search over four listed ports probes the last one (record 3) first: the probe is the status
    // request, and the search waits for its answer.
    static CRecordingPortList portList; // outlives the link's port manager
    link.COM_CreatePortManager(nullptr, &portList);
    frame.portCombo = {"COM1   a", "COM2   b", "COM3   c", "COM4   d"};
    link.COM_StartSearch(4);
    ASSERT_EQ(link.LinkView().m_iScanIndex, 3);
    link.COM_RunFrameTimerStep(TMR_MF_SEARCH_OPEN_PORT); // the frame's timer opens the port
    frame.FireAllPauses(link);
    ASSERT_EQ(link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES);
    ASSERT_EQ(link.LinkView().m_aPortAkt[3].m_iState, PORT_REC_LISTED);
    ASSERT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER));
    ASSERT_EQ(link.TerSend_GetExpectedCmd(), 'B');
    frame.messages.clear();

    Receive(std::string(36, '\x11'));
    EXPECT_EQ(link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES); // garbage is dropped
    EXPECT_EQ(link.LinkView().m_strReceiveCOM.size(), 6u);

    Receive(std::string(36, '\x11')); // 42 pending bytes are still a possible answer
    EXPECT_EQ(link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES);

    Receive(std::string(37, '\x11'));
    EXPECT_EQ(link.LinkView().m_aPortAkt[3].m_iState, PORT_REC_NOT_COMPATIBLE);
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER));
    EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_CONTINUOUS_MODE_ERROR));
    ASSERT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP));
    EXPECT_EQ(frame.Delay(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_STEP), 200u);
    EXPECT_EQ(link.LinkView().m_bRetryPort, 1); // the search takes the next port, not the next baud rate
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_NE(frame.messages[0].find("kontinuierlichen Messmodus"), std::string::npos);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
}

// On a busy machine the answer to a probe can come after the search has given it up and asked the
// port again: the late answer and the new one then arrive together, more bytes than one status
// answer. A sensor held up during a polled run answers the requests it still owed once it goes on,
// before it answers the probe. Whole answers with good check bytes are answers, not the values of a
// streaming sensor; bytes that fail the check are no answer, so with them the bytes are what a
// streaming sensor sends.
TEST_F(ReceivePath, StatusAnswersArrivingTogetherOnAProbedPortAreAnswersNotAStream)
{
    // Calibration kind 2: a content byte 0x02, doubled on the wire; two answers are more than 42
    // bytes.
    const std::string strAnswer = StatusAnswer(0x02, 5, 6);
    ASSERT_EQ(strAnswer.size(), 22u);
    // The same answer with its second check byte spoilt (neither byte is a start byte).
    std::string strDamaged = strAnswer;
    strDamaged.back() = static_cast<char>(strDamaged.back() ^ 0x10);
    ASSERT_NE(strAnswer.back(), '\x02');
    ASSERT_NE(strDamaged.back(), '\x02');
    struct SCase
    {
        const char* pszWhat;
        std::string strBytes;
        bool bStream;
    };
    std::string strOwedValues;
    for (int i = 0; i < 5; ++i)
        strOwedValues += SensorReply('A', Bytes({0x80, 0x01, 0x02, 0x03, 0x02, 0xFE, 0x01, 0x2C, i}));
    const SCase cases[] = {
        {"the late answer and the new one", strAnswer + strAnswer, false},
        {"the values a held-up run was owed and the answer", strOwedValues + strAnswer, false},
        {"owed values, a late answer and the new one", strOwedValues + strAnswer + strAnswer, false},
        {"two late answers and the new one", strAnswer + strAnswer + strAnswer, false},
        {"an answer and values behind it", strAnswer + std::string(24, '\x11'), true},
        {"a damaged answer and a good one", strDamaged + strAnswer, true},
        {"a good answer and a damaged one", strAnswer + strDamaged, true},
    };
    static CRecordingPortList portList; // outlives the link's port manager
    link.COM_CreatePortManager(nullptr, &portList);
    frame.portCombo = {"COM1   a", "COM2   b"};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        link.COM_StartSearch(4);
        link.COM_RunFrameTimerStep(TMR_MF_SEARCH_OPEN_PORT);
        frame.FireAllPauses(link);
        ASSERT_EQ(link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES);
        frame.messages.clear();

        Receive(c.strBytes);
        if (c.bStream)
        {
            EXPECT_EQ(link.LinkView().m_aPortAkt[1].m_iState, PORT_REC_NOT_COMPATIBLE);
            EXPECT_EQ(frame.messages.size(), 1u);
            continue;
        }
        EXPECT_EQ(link.COM_GetState(), ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES);
        EXPECT_EQ(link.LinkView().m_aPortAkt[1].m_iState, PORT_REC_LISTED);
        EXPECT_TRUE(frame.messages.empty());
        EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
        EXPECT_FALSE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_SEARCH_NO_ANSWER));
        EXPECT_TRUE(frame.IsArmed(TIMER_WND_MAIN_FRAME, TMR_MF_CHECK_INTERFACE));
        EXPECT_EQ(link.LinkView().m_aSensor[0].m_byStatorId, 5);
    }
}

TEST_F(ReceivePath, HelpersAroundTheExpectedAck)
{
    link.TerSend_SetAddresses(0x01, 0xFF);
    EXPECT_TRUE(link.COM_IsDefaultAck(Ack()));
    EXPECT_TRUE(link.COM_IsExpectedAck(Ack()));
    EXPECT_FALSE(link.COM_IsExpectedAck(Ack().substr(0, 6)));
    link.TerSend_SetAddresses(0x03, 0xFF);
    EXPECT_FALSE(link.COM_IsDefaultAck(Ack(0x03)));
    EXPECT_TRUE(link.COM_IsExpectedAck(Ack(0x03)));
    EXPECT_FALSE(link.COM_IsExpectedAck(Ack(0x01)));

    EXPECT_TRUE(link.COM_IsNotRestarting());
    for (int iState : {ZM_START_INIT, ZM_RESTART_SENSOR, ZM_RESTART_SENSOR_AFTER_INIT})
    {
        link.COM_SetState(iState);
        EXPECT_FALSE(link.COM_IsNotRestarting()) << iState;
    }
}
} // namespace
