#pragma once

#include "BlockFixture.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <string>

// A codec and a record to decode into, block dates read in Berlin time.
class CBlockCodecTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { UseBerlinTime(); }

    template <typename Fill>
    std::string WriteFrame(const std::string& reply, uint8_t byNumber, Fill fill, bool bInvalid = false)
    {
        return WriteBlockFrame(m_codec, reply, byNumber, fill, bInvalid);
    }

    CTervik_Send m_codec;
    SSensorRecord m_rec;
};
