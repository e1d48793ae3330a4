// Random and damaged bytes on the simulated sensor's line: the frame reader delivers only whole
// frames, marks each one's check truthfully, finds every sound request behind noise whatever the
// chunking, and the sensor answers whatever it is given with sound frames.

#include "tools/sensorsim/SimFrameReader.h"
#include "tools/sensorsim/SimSensor.h"

#include "protocol/TervikSend.h"
#include "tests/protocol/RandomBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// The requests the program sends, in their wire form (doubled start bytes), addressed to sensor 1.
std::vector<std::string> SoundRequests()
{
    CTervik_Send codec;
    codec.TerSend_SetAddresses(1, 0xFF);
    const std::function<void(std::string&)> builders[] = {
        [&](std::string& t) { codec.TerSend_BuildStatusLong(t); },
        [&](std::string& t) { codec.TerSend_BuildReadValues(t); },
        [&](std::string& t) { codec.TerSend_BuildReadBlock(&t, 0x02); }, // doubled block number
        [&](std::string& t) { codec.TerSend_BuildReadBlock(&t, 0x82); },
        [&](std::string& t) { codec.TerSend_BuildControlOn(t); },
        [&](std::string& t) { codec.TerSend_BuildStartMeasureB(t); }, // doubled check byte
        [&](std::string& t) { codec.TerSend_BuildAck(t); },
        [&](std::string& t) { t = CTervik_Send::TerSend_FinishWriteFrame(std::string(40, '\x02'), false); },
    };
    std::vector<std::string> requests;
    for (const auto& build : builders)
    {
        std::string text;
        build(text);
        requests.push_back(text);
    }
    return requests;
}

std::vector<SSimRequest> FeedInPieces(CSimFrameReader& reader, const std::string& bytes, std::mt19937& rng)
{
    std::vector<SSimRequest> found;
    for (size_t nAt = 0; nAt < bytes.size();)
    {
        const size_t n = std::uniform_int_distribution<size_t>(1, bytes.size() - nAt)(rng);
        for (SSimRequest& r : reader.Feed(std::string_view(bytes).substr(nAt, n)))
        {
            found.push_back(std::move(r));
        }
        nAt += n;
    }
    return found;
}

void ExpectWholeFrame(const SSimRequest& r)
{
    ASSERT_LE(r.data.size(), static_cast<size_t>(TERSEND_MAX_DATA));
    ASSERT_EQ(r.frame.size(), r.data.size() + 7);
    EXPECT_EQ(r.frame[0], '\x02');
    EXPECT_EQ(static_cast<uint8_t>(r.frame[4]), r.data.size());
    EXPECT_EQ(r.frame.substr(5, r.data.size()), r.data);
    EXPECT_EQ(r.bCheckOk, CTervik_Send::TerSend_CheckFrame(r.frame) == TERSEND_FRAME_OK);
}

TEST(MalformedLine, ReaderDeliversOnlyWholeFramesWithTruthfulChecks)
{
    std::mt19937 rng(5150);
    const std::vector<std::string> sound = SoundRequests();
    for (int i = 0; i < 1500; ++i)
    {
        // Random bytes, now and then with a sound request cut short or changed in one byte.
        std::string bytes = RandomBytes(rng, 300);
        if (i % 3 == 0)
        {
            std::string request = sound[rng() % sound.size()];
            if (rng() % 2 == 0)
            {
                request.resize(rng() % request.size());
            }
            else
            {
                request[rng() % request.size()] ^= static_cast<char>(1 + rng() % 255);
            }
            bytes.insert(rng() % (bytes.size() + 1), request);
        }
        CSimFrameReader reader;
        for (const SSimRequest& r : FeedInPieces(reader, bytes, rng))
        {
            ExpectWholeFrame(r);
        }
        EXPECT_LE(reader.DroppedBytes(), static_cast<int>(bytes.size()));
    }
}

TEST(MalformedLine, EverySoundRequestIsFoundBehindNoiseWhateverTheChunks)
{
    std::mt19937 rng(6);
    const std::vector<std::string> sound = SoundRequests();
    for (int iRun = 0; iRun < 200; ++iRun)
    {
        // Noise holds no start byte, so all of it is dropped and none of it can hide a request.
        std::string stream;
        std::vector<std::string> expected;
        size_t nNoise = 0;
        for (int k = 0; k < 6; ++k)
        {
            std::string noise = RandomBytes(rng, 20);
            for (char& c : noise)
            {
                c = c == '\x02' ? '\x03' : c;
            }
            nNoise += noise.size();
            const std::string& request = sound[rng() % sound.size()];
            stream += noise + request;
            expected.push_back(request);
        }
        CSimFrameReader reader;
        const std::vector<SSimRequest> found = FeedInPieces(reader, stream, rng);
        ASSERT_EQ(found.size(), expected.size()) << iRun;
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_TRUE(found[i].bCheckOk);
            std::string wire = found[i].frame;
            StuffStx(wire);
            EXPECT_EQ(wire, expected[i]);
        }
        EXPECT_EQ(reader.DroppedBytes(), static_cast<int>(nNoise));
        EXPECT_FALSE(reader.HasPartialFrame());
    }
}

TEST(MalformedLine, SensorAnswersAnyRequestWithSoundFrames)
{
    std::mt19937 rng(31337);
    CSimSensor sensor;
    const std::vector<std::string> sound = SoundRequests();
    int nAnswered = 0;
    for (int i = 0; i < 1500; ++i)
    {
        // A random frame for this sensor, a sound request, or one with a byte changed.
        std::string bytes;
        if (i % 2 == 0)
        {
            const std::string data = RandomBytes(rng, TERSEND_MAX_DATA);
            bytes = CSimSensor::Frame(static_cast<uint8_t>(rng() % 0x60), 0x01, 0xFF, data);
            StuffStx(bytes);
        }
        else
        {
            bytes = sound[rng() % sound.size()];
            if (i % 4 == 1)
            {
                bytes[1 + rng() % (bytes.size() - 1)] ^= static_cast<char>(1 + rng() % 255);
            }
        }
        CSimFrameReader reader;
        for (const SSimRequest& r : reader.Feed(bytes))
        {
            const SSimAnswer answer = sensor.Answer(r);
            for (const std::string& frame : answer.frames)
            {
                ++nAnswered;
                EXPECT_EQ(CTervik_Send::TerSend_CheckFrame(frame), TERSEND_FRAME_OK);
                EXPECT_EQ(static_cast<uint8_t>(frame[2]), r.bySrc); // to the asker
            }
            if (answer.bRestart)
            {
                sensor.Restart();
            }
        }
    }
    EXPECT_GT(nAnswered, 500);
}
} // namespace
