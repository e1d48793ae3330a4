// Measuring on one port: the rate table and the answer time-out, the two stream parsers on records
// split anywhere, the sequence rule with its lagging records, the break-off of a stream out of
// step, the acknowledgement of a request sent into the stream, the value answer and the unwrap.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "testsupport/LinkFakes.h"
#include "testsupport/LinkTestAccess.h"
#include "LinkFrames.h"
#include "LinkOnRecordingPort.h"
#include "ports/PortMan.h"
#include "link/ComPort.h"

namespace
{
struct SDelivery
{
    int iA;
    int iB;
    bool operator==(const SDelivery&) const = default;
};

std::string Record(int iSequence, int iA, int iB, bool bTwoChannels)
{
    std::string str(1, static_cast<char>(iSequence & 0xFF));
    for (int v : bTwoChannels ? std::vector<int>{iA, iB} : std::vector<int>{iA})
    {
        str.push_back(static_cast<char>((v >> 8) & 0xFF));
        str.push_back(static_cast<char>(v & 0xFF));
    }
    return str;
}

class MeasureStream : public TLinkOnRecordingPort<>
{
protected:
    void SetUp() override
    {
        link.TerSend_SetAddresses(0x01, 0xFF);
        ASSERT_NO_FATAL_FAILURE(TLinkOnRecordingPort::SetUp());
        frame.bQuietValues = true;
        frame.onChannelValues = [this](EChannelValueUpdate)
        { delivered.push_back({link.LinkView().m_aiRawValue[0], link.LinkView().m_aiRawValue[1]}); };
    }

    // A streamed measurement at 5000/s, acknowledged by the sensor.
    void StartStream(bool bTwoChannels)
    {
        frame.aiChannelActive[0] = 1;
        frame.aiChannelActive[1] = bTwoChannels ? 1 : 0;
        frame.iRateIndex = 0;
        link.COM_ApplyRateIndex();
        link.COM_UpdateAnswerTimeout();
        link.COM_StartMeasurement(-1, true);
        ASSERT_EQ(link.COM_GetState(), ZM_START_MEASURE_SOSM);
        Receive(Ack());
        ASSERT_EQ(link.LinkView().m_bStreamStarted, 1);
        CRecordingPort::Writes().clear();
    }

    int StopBytesWritten() const
    {
        int n = 0;
        for (const std::string& s : CRecordingPort::Writes())
            n += s == std::string(1, '\x02') ? 1 : 0;
        return n;
    }

    std::vector<SDelivery> delivered;
};

TEST(MeasureRates, RateTableAndAnswerTimeout)
{
    struct SRow
    {
        int iIndex;
        bool bStreaming;
        int nPer50ms;
        int nPeriodMs;
    };
    for (const SRow& r : {SRow{0, true, 250, 1}, SRow{7, true, 10, 6}, SRow{10, true, 1, 33}, SRow{12, true, 1, 50},
                          SRow{13, false, 1, 100}, SRow{19, false, 1, 3600000}})
    {
        CRecordingLinkFrame frame;
        CComPort link;
        link.COM_AttachMainFrame(&frame);
        link.COM_AttachValueSink(&frame);
        frame.iRateIndex = r.iIndex;
        link.COM_ApplyRateIndex();
        EXPECT_EQ(link.LinkView().m_bStreamingMode != 0, r.bStreaming) << r.iIndex;
        EXPECT_EQ(link.LinkView().m_nValuesPer50ms, r.nPer50ms) << r.iIndex;
        EXPECT_EQ(link.LinkView().m_nDisplayCountdown, r.nPer50ms) << r.iIndex;
        EXPECT_EQ(link.LinkView().m_nSamplePeriodMs, r.nPeriodMs) << r.iIndex;
    }
    for (const auto& [dInterval, iTimeout] : std::vector<std::pair<double, int>>{
             {0.0002, 250}, {0.05, 250}, {0.2, 420}, {1.0, 800}, {3600.0, 800}, {-1.0, 250}})
    {
        CRecordingLinkFrame frame;
        CComPort link;
        link.COM_AttachMainFrame(&frame);
        link.COM_AttachValueSink(&frame);
        frame.dSampleInterval = dInterval;
        link.COM_UpdateAnswerTimeout();
        EXPECT_EQ(link.LinkView().m_iAnswerTimeout, iTimeout) << dInterval;
    }
}

// Whatever the chunks, every record is delivered once, in order, and a partial record waits.
TEST_F(MeasureStream, EveryRecordOfAStreamSplitAnywhereIsDeliveredInOrder)
{
    // The one-channel stream first: it leaves channel B alone, at the 0 of a link that has measured
    // nothing yet.
    for (bool bTwoChannels : {false, true})
    {
        SCOPED_TRACE(bTwoChannels ? "two channels" : "one channel");
        delivered.clear();
        ASSERT_NO_FATAL_FAILURE(StartStream(bTwoChannels));
        std::string strStream;
        std::vector<SDelivery> expected;
        for (int n = 0; n < 600; ++n) // the sequence byte wraps twice
        {
            const int iA = (n * 97) % 65536 - 32768;
            const int iB = bTwoChannels ? 20000 - n * 50 : 0;
            strStream += Record(n, iA, iB, bTwoChannels);
            expected.push_back({iA, iB});
        }
        std::mt19937 random(bTwoChannels ? 7 : 11);
        for (std::size_t nPos = 0; nPos < strStream.size();)
        {
            const std::size_t nChunk = std::uniform_int_distribution<std::size_t>(1, 23)(random);
            Receive(strStream.substr(nPos, nChunk));
            nPos += nChunk;
            EXPECT_LT(link.LinkView().m_strReceiveCOM.size(), bTwoChannels ? 5u : 3u);
        }
        EXPECT_EQ(delivered, expected);
        EXPECT_EQ(link.LinkView().m_bySequence, 600 % 256);
        EXPECT_EQ(StopBytesWritten(), 0);
        EXPECT_EQ(frame.Delay(ELinkTimerWindow::MeasureDiagram, TMR_MD_RECEIVE_WATCHDOG), 250u);
        link.COM_StopMeasurement();
        link.COM_SetState(ZM_STOP_MEASURE);
    }
}

// Every delivery names the sensors its values come from by the serial numbers of stator and rotor:
// the same stator with another rotor is another sensor to the channel values.
TEST_F(MeasureStream, EveryDeliveryNamesItsSensorsByStatorAndRotor)
{
    SLinkState& state = LinkStateForTest(link);
    state.m_aSensor[0].m_iSerialNumber = 123456;
    state.m_aSensor[0].m_iRotorSerialNumber = 654321;
    state.m_aSensor[1].m_iSerialNumber = 123456;
    state.m_aSensor[1].m_iRotorSerialNumber = 111111;
    ASSERT_NO_FATAL_FAILURE(StartStream(true));
    Receive(Record(0, 100, 200, true));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(frame.sLastValues.asSensor[0], (SSensorIdentity{123456, 654321}));
    EXPECT_EQ(frame.sLastValues.asSensor[1], (SSensorIdentity{123456, 111111}));
}

TEST_F(MeasureStream, SequenceRule)
{
    struct SCase
    {
        const char* pszName;
        int iExpected;             // sequence byte the link expects
        int iReceived;             // sequence byte of the record that arrives
        std::vector<SDelivery> deliveries;
        int iExpectedAfter;
        int nStopBytes;
    };
    // The previous record carried A 100, B -100; the one in hand A 201, B -201.
    const std::vector<SCase> cases = {
        {"equal", 10, 10, {{201, -201}}, 11, 0},
        {"one less: mean first, then the record", 10, 9, {{150, -150}, {201, -201}}, 12, 0},
        {"255 does not lag 0", 0, 255, {}, 1, 10},
        {"one more is a gap", 10, 11, {}, 11, 10},
        {"repeat of the record before", 10, 8, {}, 11, 10},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_NO_FATAL_FAILURE(StartStream(true));
        // Records up to the one the link expects next; 256 of them wrap the sequence byte to 0.
        const int nBefore = c.iExpected == 0 ? 256 : c.iExpected;
        for (int n = 0; n < nBefore; ++n)
            Receive(Record(n, 100, -100, true));
        ASSERT_EQ(link.LinkView().m_bySequence, c.iExpected);
        ASSERT_EQ(StopBytesWritten(), 0);
        delivered.clear();
        Receive(Record(c.iReceived, 201, -201, true));
        EXPECT_EQ(delivered, c.deliveries);
        EXPECT_EQ(link.LinkView().m_bySequence, c.iExpectedAfter);
        EXPECT_EQ(StopBytesWritten(), c.nStopBytes);
        link.COM_StopMeasurement();
        link.COM_SetState(ZM_STOP_MEASURE);
    }
}

// Out of step once: the sensor is told to stop once, the values before stay delivered, and what
// still comes is taken off the line without values.
TEST_F(MeasureStream, AStreamOutOfStepIsStoppedOnceAndDeliversNothingMore)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(false));
    Receive(Record(0, 1, 0, false) + Record(1, 2, 0, false) + Record(5, 3, 0, false) + Record(6, 4, 0, false));
    Receive(Record(9, 5, 0, false));
    EXPECT_EQ(delivered, (std::vector<SDelivery>{{1, 0}, {2, 0}}));
    EXPECT_EQ(StopBytesWritten(), 10);
    EXPECT_EQ(link.LinkView().m_bMeasureActive, 0);
    EXPECT_TRUE(link.LinkView().m_strReceiveCOM.empty());
    EXPECT_EQ(link.COM_GetState(), ZM_START_MEASURE_SOSM); // the watchdog ends the measurement
}

// Channel B alone, and channel B of an amplifier with a digital input: the input's state.
TEST_F(MeasureStream, OneChannelBAndTheDigitalInput)
{
    frame.aiChannelActive[0] = 0;
    frame.aiChannelActive[1] = 1;
    link.COM_ApplyRateIndex();
    link.COM_StartMeasurement(-1, true);
    ASSERT_FALSE(CRecordingPort::Writes().empty());
    EXPECT_EQ(CRecordingPort::Writes().back()[1], 'Z');
    EXPECT_EQ(CRecordingPort::Writes().back()[9], 'B');
    Receive(Ack());
    Receive(Record(0, -7, 0, false));
    // Stopped, the sensor answers the diagnostic page's status request as a PXA amplifier (flag
    // bit 6) with a digital input (bit 5 clear) on stator 5; measured again, channel B is its input.
    link.COM_StopMeasurement();
    ASSERT_TRUE(link.COM_SendRawRequest(ERawRequest::ReadStatusLong));
    Receive(StatusAnswer(0x40, 5, 7));
    ASSERT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);
    ASSERT_TRUE(ILinkOperations::IsPxaWithDigitalInput(link.LinkView().m_aSensor[0]));
    link.COM_StartMeasurement(-1, true);
    Receive(Ack());
    Receive(Record(0, -7, 0, false) + Record(1, 0, 0, false) + Record(2, 9, 0, false));
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[0].iB, -7);
    EXPECT_EQ(delivered[1].iB, 0);
    EXPECT_EQ(delivered[2].iB, 1);
    EXPECT_EQ(delivered[3].iB, 1);
}

// With a power channel in angle mode, channel A of a one-channel stream is unwrapped at 16 bits.
TEST_F(MeasureStream, OneChannelAngleIsUnwrapped)
{
    frame.bPowerAvailable = true;
    frame.runState.abAngleSupported[0] = 1;
    ASSERT_NO_FATAL_FAILURE(StartStream(false));
    Receive(Record(0, 15000, 0, false) + Record(1, 30000, 0, false) + Record(2, -30000, 0, false) +
            Record(3, -10000, 0, false));
    EXPECT_EQ(delivered, (std::vector<SDelivery>{{15000, 0}, {30000, 0}, {35536, 0}, {55536, 0}}));
}

// A jump of more than 20000 counts between two readings is a wrap of the 16-bit count.
TEST(MeasureUnwrap, SixteenBitAngleCounts)
{
    CComPort link;
    EXPECT_EQ(link.COM_Unwrap16(1, 32000, -1), 32000);
    EXPECT_EQ(link.COM_Unwrap16(1, -32000, 0), 33536);
    EXPECT_EQ(link.COM_Unwrap16(1, -20000, 0), 45536);
    EXPECT_EQ(link.COM_Unwrap16(1, 32000, 0), 32000);
    EXPECT_EQ(link.COM_Unwrap16(1, -32000, 0), 33536);
    EXPECT_EQ(link.COM_Unwrap16(1, 5, -1), 5); // a reset forgets the offset
    EXPECT_EQ(link.COM_Unwrap16(0, 15000, 0), 15000); // the other slot is its own, from 0
    EXPECT_EQ(link.COM_Unwrap16(7, 123, 0), 123);

    // Exactly 20000 counts apart is still a step; one count more is a wrap, in either direction.
    const struct
    {
        int iNext;
        double dExpected;
    } bounds[] = {{-20000, -20000.0}, {-20001, 45535.0}, {20000, 20000.0}, {20001, -45535.0}};
    for (const auto& b : bounds)
    {
        CComPort fresh;
        fresh.COM_Unwrap16(1, 0, -1);
        EXPECT_EQ(fresh.COM_Unwrap16(1, b.iNext, 0), b.dExpected) << b.iNext;
    }
}

// The trigger's stop was met: the first record of the chunk counts, the rest of the chunk goes.
TEST_F(MeasureStream, StoppedByTriggerTakesOnlyTheFirstRecordOfAChunk)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(false));
    frame.bStoppedByTrigger = true;
    std::string strChunk;
    for (int n = 0; n < 7; ++n)
        strChunk += Record(n, n + 1, 0, false);
    Receive(strChunk + "\x07");
    EXPECT_EQ(delivered, (std::vector<SDelivery>{{1, 0}}));
    EXPECT_EQ(link.LinkView().m_strReceiveCOM, "\x07");
}

// The answer to a request sent into the stream ends it at a record boundary, even split, and even
// when its first byte looks like the sequence byte 2.
TEST_F(MeasureStream, AcknowledgementOfARequestSentIntoTheStreamEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(StartStream(true));
    Receive(Record(0, 1, 1, true) + Record(1, 2, 2, true));
    ASSERT_TRUE(link.COM_ControlSignalOnStreaming());
    const std::string strAck = Ack();
    ASSERT_TRUE(link.COM_IsExpectedAck(strAck));
    Receive(strAck.substr(0, 5)); // as long as a record: not yet told apart
    EXPECT_EQ(delivered.size(), 2u);
    CRecordingPort::Writes().clear();
    Receive(strAck.substr(5));
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(StopBytesWritten(), 0);
    // The acknowledgement's analysis sets the control signal and starts the stream again.
    EXPECT_EQ(frame.runState.iCtrlSignal, 1);
    EXPECT_EQ(link.COM_GetState(), ZM_START_MEASURE_SOSM);
    EXPECT_EQ(link.LinkView().m_bStreamStarted, 0);
    ASSERT_FALSE(CRecordingPort::Writes().empty());
    EXPECT_EQ(CRecordingPort::Writes().back()[1], 'Z');
}

TEST_F(MeasureStream, RefusedStartSendsNoStopBytes)
{
    frame.iRateIndex = 0;
    link.COM_ApplyRateIndex();
    link.COM_StartMeasurement(-1, true);
    Receive(Nak(43));
    EXPECT_EQ(link.LinkView().m_bStreamRefused, 1);
    EXPECT_EQ(frame.Delay(ELinkTimerWindow::MeasureDiagram, TMR_MD_RECEIVE_WATCHDOG), 800u);
    CRecordingPort::Writes().clear();
    link.COM_StopMeasurement();
    EXPECT_EQ(StopBytesWritten(), 0);
    // Stopped normally, a stream gets its ten stop bytes.
    ASSERT_NO_FATAL_FAILURE(StartStream(true));
    link.COM_StopMeasurement();
    EXPECT_EQ(StopBytesWritten(), 10);
}

// Polled: the first request at once, the page's timer at the sample period; the answer reaches the
// frame; the stop leaves the end to the watchdog.
TEST_F(MeasureStream, PolledMeasurementAndValueAnswer)
{
    frame.iRateIndex = 13;
    link.COM_ApplyRateIndex();
    link.COM_UpdateAnswerTimeout();
    link.COM_StartMeasurement(-1, true);
    EXPECT_EQ(link.COM_GetState(), ZM_SINGLE_SHOT);
    ASSERT_EQ(CRecordingPort::Writes().size(), 1u);
    EXPECT_EQ(CRecordingPort::Writes()[0][1], 'A');
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "StartMultimediaTimer(100)"), frame.calls.end());

    // Raw readings 0x8001 and 0x0203, channel A -2, B 300, control signal on.
    const std::string strData = Bytes({0x80, 0x01, 0x02, 0x03, 0xFF, 0xFE, 0x01, 0x2C, 0x01});
    const std::string strAnswer = SensorReply('A', strData);
    Receive(strAnswer.substr(0, 9));
    EXPECT_TRUE(delivered.empty());
    Receive(strAnswer.substr(9));
    EXPECT_EQ(delivered, (std::vector<SDelivery>{{-2, 300}}));
    EXPECT_EQ(link.LinkView().m_auRawReading[0], 0x8001);
    EXPECT_EQ(link.LinkView().m_auRawReading[1], 0x0203);
    EXPECT_EQ(link.LinkView().m_abControlSignal[0], 1);
    EXPECT_EQ(link.COM_GetState(), ZM_STOP_MEASURE);

    frame.runState.bMeasuring = 1;
    link.COM_StopMeasurement();
    EXPECT_EQ(frame.runState.bMeasuring, 0);
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "StopMultimediaTimer"), frame.calls.end());
    EXPECT_EQ(frame.Delay(ELinkTimerWindow::MeasureDiagram, TMR_MD_RECEIVE_WATCHDOG), 250u);
}
} // namespace
