#pragma once

#include "tools/sensorsim/SensorSimulator.h"

#include "SimPort.h"
#include "protocol/TervikSend.h"

#include <gtest/gtest.h>

#include <memory>

// A simulated sensor at address 1 on a pseudo-terminal, the program's end of it and a codec that
// builds the program's requests (own address 0xFF).
class SimulatorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;
        m_port = std::make_unique<CSimPort>(m_sim.SlavePath());
        ASSERT_TRUE(m_port->IsOpen());
        m_codec.TerSend_SetAddresses(1, 0xFF);
    }

    // Sends a request and returns the first frame of the answer.
    std::optional<SSimRequest> Ask(const std::string& request)
    {
        EXPECT_TRUE(m_port->Write(request));
        return m_port->ReadFrame();
    }

    std::string Status()
    {
        std::string request;
        m_codec.TerSend_BuildStatusLong(request);
        return request;
    }

    std::string ReadValues()
    {
        std::string request;
        m_codec.TerSend_BuildReadValues(request);
        return request;
    }

    CSensorSimulator m_sim;
    std::unique_ptr<CSimPort> m_port;
    CTervik_Send m_codec;
};
