#include "SimulatorFixture.h"

#include "protocol/SensorRecord.h"

#include <cstring>
#include <optional>

using namespace std::chrono_literals;

using SimulatorBlocks = SimulatorFixture;

namespace
{
struct BlockRow
{
    uint8_t byNumber;
    int iVerdict;
};
} // namespace

// The eight blocks read through the port pass the program's checks (the user calibration is kept
// switched off) and decode into the sensor the simulator stands for.
TEST_F(SimulatorBlocks, EveryBlockReadsBackIntoASensorRecord)
{
    const BlockRow rows[] = {{0x00, TERSEND_BLOCK_OK},
                             {0x01, TERSEND_BLOCK_OK},
                             {0x02, TERSEND_BLOCK_OK},
                             {0x03, TERSEND_BLOCK_OK},
                             {0x80, TERSEND_BLOCK_OK},
                             {0x81, TERSEND_BLOCK_OK},
                             {0x82, TERSEND_BLOCK_SUM_WRONG | TERSEND_BLOCK_WEIGHTED_SUM_WRONG},
                             {0x83, TERSEND_BLOCK_OK}};
    SSensorRecord rec;
    for (const BlockRow& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.byNumber));
        std::string request;
        m_codec.TerSend_BuildReadBlock(&request, row.byNumber);
        const auto reply = Ask(request);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->frame.size(), 40u);
        EXPECT_EQ(reply->byCode, 'D');
        EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(reply->frame), TERSEND_FRAME_OK);
        EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(reply->frame), row.iVerdict);
        switch (row.byNumber)
        {
        case 0x00:
            m_codec.TerSend_TakeStatorHeader(reply->frame, rec);
            break;
        case 0x01:
            m_codec.TerSend_TakeStatorHardware(reply->frame, rec);
            break;
        case 0x02:
            m_codec.TerSend_TakeStatorOperation(reply->frame, rec);
            break;
        case 0x03:
            m_codec.TerSend_TakeStatorSoftwareConfiguration(reply->frame, rec);
            break;
        case 0x80:
            m_codec.TerSend_TakeRotorHeader(reply->frame, rec);
            break;
        case 0x81:
            m_codec.TerSend_TakeRotorCalibFactory(reply->frame, rec);
            break;
        case 0x82:
            m_codec.TerSend_TakeRotorCalibUser(reply->frame, rec);
            break;
        case 0x83:
            m_codec.TerSend_TakeRotorOperation(reply->frame, rec);
            break;
        }
    }
    EXPECT_EQ(rec.m_iSerialNumber, 123456);
    EXPECT_EQ(rec.m_iSensorType, 4520) << "a sensor type that no serial number can be mistaken for";
    EXPECT_EQ(rec.m_iRotorSerialNumber, 654321);
    EXPECT_EQ(rec.m_chQuantityA, 'D');
    EXPECT_DOUBLE_EQ(rec.m_dFullScaleA, 500.0);
    EXPECT_EQ(rec.m_chQuantityB, 'Y');
    EXPECT_DOUBLE_EQ(rec.m_dFullScaleB, 20000.0);
    EXPECT_EQ(rec.m_strUnitA, "N·m");
    EXPECT_EQ(rec.m_strUnitB, "1/min");
    EXPECT_EQ(rec.m_byConfigKind, 4);
    EXPECT_DOUBLE_EQ(rec.m_dScaleFactorA, 1.0);
    EXPECT_EQ(rec.m_bySwConfigValid, 1);
    EXPECT_EQ(rec.m_iLowPassA, 1000);
    EXPECT_EQ(rec.m_byBaudCode, 9);
    EXPECT_EQ(rec.m_byDigitalFunction, 3);
    EXPECT_DOUBLE_EQ(rec.m_sFactoryCalib.dGainA, 1.0);
    EXPECT_EQ(rec.m_sFactoryCalib.iValueC, 30000);
    EXPECT_DOUBLE_EQ(rec.m_sFactoryCalib.dUncertaintyA, 0.025);
    EXPECT_DOUBLE_EQ(rec.m_sFactoryCalib.dUncertaintyB, 0.025);
    EXPECT_EQ(rec.m_sUserCalib.iVerdict, 12);
    // The user calibration's uncertainties differ from the factory's and from each other, so a
    // page that shows the wrong calibration or channel shows a number of its own.
    EXPECT_DOUBLE_EQ(rec.m_sUserCalib.dUncertaintyA, 0.040);
    EXPECT_DOUBLE_EQ(rec.m_sUserCalib.dUncertaintyB, 0.060);
    EXPECT_EQ(rec.m_strSerialA, "TQ7SIM");
    EXPECT_EQ(rec.m_strSerialB, "000001");
}

// Switching the user calibration on the way the program does it: the block as read, written back
// with correct sums, acknowledged, and in force after the restart.
TEST_F(SimulatorBlocks, UserCalibrationWrittenSoundIsInForceAfterTheRestart)
{
    std::string request;
    m_codec.TerSend_BuildReadBlock(&request, 0x82);
    const auto read = Ask(request);
    ASSERT_TRUE(read);
    std::string text = read->frame;
    m_codec.TerSend_BuildWriteBlock(text, 0x82);
    const auto ack = Ask(CTervik_Send::TerSend_FinishWriteFrame(text, false));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->byCode, TERSEND_ACK);

    m_sim.SetRestartDelay(20ms);
    m_codec.TerSend_BuildRestart(request);
    const auto notice = Ask(request); // no acknowledgement: the notice is the answer
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->byCode, TERSEND_RESTART_NOTICE);

    const auto status = Ask(Status());
    ASSERT_TRUE(status);
    SStatusLong decoded;
    ASSERT_TRUE(CTervik_Send::TerSend_DecodeStatusLong(status->frame, decoded, nullptr));
    EXPECT_EQ(decoded.byCalibrationKind, 3);

    m_codec.TerSend_BuildReadBlock(&request, 0x82);
    const auto reread = Ask(request);
    ASSERT_TRUE(reread);
    EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(reread->frame), TERSEND_BLOCK_OK);
}

// A sensor whose user calibration is in force from the start: its block is sound and the status
// answer says so.
TEST(SimulatorWithUserCalibration, IsInForceFromTheStart)
{
    SSimSensorSettings settings;
    settings.bUserCalibInForce = true;
    CSimSensor sensor(settings);
    EXPECT_EQ(sensor.CalibrationKind(), 3);
    EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(sensor.ReadBlockReply(0x82)), TERSEND_BLOCK_OK);
    EXPECT_EQ(CSimSensor().CalibrationKind(), 2);
}

TEST(SimulatorWithoutSoftwareConfig, RefusesBlockThree)
{
    SSimSensorSettings settings;
    settings.bHasSoftwareConfig = false;
    CSimSensor sensor(settings);
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    std::string request;
    codec.TerSend_BuildReadBlock(&request, 3);
    CSimFrameReader reader;
    const auto answer = sensor.Answer(reader.Feed(request).at(0));
    ASSERT_EQ(answer.frames.size(), 1u);
    EXPECT_EQ(answer.frames[0].substr(0, 6), std::string("\x02\x15\xFF\x01\x01\x12", 6));
}

// The measurement settings a sensor is made with are the ones its blocks keep: the rate index of
// its software configuration, and a stop in its rotor operation block (bits 4..3 of the trigger
// flags: kind 2 after a duration, 3 after a count, each number in place of the stop value; kind 0
// a threshold, over-run when bit 2 is clear, on channel A when bit 0 of byte 22 is clear) or none
// (the largest single as the value).
TEST(SimulatorMeasurementSettings, BlocksKeepTheRateAndStopTheSensorIsMadeWith)
{
    struct SRow
    {
        int32_t iRateIndex;
        uint32_t uStopSeconds;
        uint32_t uStopCount = 0;
        std::optional<float> optStopOverA = std::nullopt;
        uint32_t uKind = 0;
        uint32_t uData = 0x7F7FFFFFu; // no value
    };
    uint32_t u400 = 0;
    const float f400 = 400.0F;
    std::memcpy(&u400, &f400, sizeof u400);
    for (const SRow& row : {SRow{0, 0}, SRow{8, 1, 0, std::nullopt, 2, 1}, SRow{13, 70000, 0, std::nullopt, 2, 70000},
                            SRow{19, 0}, SRow{9, 0, 250, std::nullopt, 3, 250}, SRow{9, 0, 0, 400.0F, 0, u400}})
    {
        SCOPED_TRACE(testing::Message() << row.iRateIndex << " " << row.uData);
        SSimSensorSettings settings;
        settings.iRateIndex = row.iRateIndex;
        settings.uStopSeconds = row.uStopSeconds;
        settings.uStopCount = row.uStopCount;
        settings.optStopOverA = row.optStopOverA;
        CSimSensor sensor(settings);
        CTervik_Send codec;
        SSensorRecord rec;
        const std::string strSoftware = sensor.ReadBlockReply(0x03);
        EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(strSoftware), TERSEND_BLOCK_OK);
        codec.TerSend_TakeStatorSoftwareConfiguration(strSoftware, rec);
        EXPECT_EQ(rec.m_iRateIndex, row.iRateIndex);
        const std::string strOperation = sensor.ReadBlockReply(0x83);
        EXPECT_EQ(CTervik_Send::TerSend_CheckBlock(strOperation), TERSEND_BLOCK_OK);
        codec.TerSend_TakeRotorOperation(strOperation, rec);
        EXPECT_EQ((rec.m_byTriggerFlags >> 3) & 3, row.uKind);
        EXPECT_EQ(rec.m_uTrigStopData, row.uData);
        EXPECT_EQ((rec.m_byTriggerFlags >> 2) & 1, 0) << "over-run";
        EXPECT_EQ(rec.m_bTrigStopOnB, 0);
        EXPECT_EQ(rec.m_uTrigStartData, 0x7F7FFFFFu) << "no start";
    }
}
