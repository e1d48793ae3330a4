#pragma once

#include "protocol/LinkTypes.h"

#include <array>
#include <cstdint>

// Which sensor a delivery's values come from: the serial numbers of its stator and its rotor.
struct SSensorIdentity
{
    int32_t iSerialNumber = 0;
    int32_t iRotorSerialNumber = 0;
    bool operator==(const SSensorIdentity&) const = default;
};

// One delivery of the link to the channel values: the raw values it measured and what turns them
// into channel values (factor and sensor of each channel), the display countdown of the stream, and
// what kind of update it is. Only new values (streamed or polled) bring raw values the channel
// values take over; the other kinds refresh what they hold.
struct SLinkValues
{
    static constexpr int kRawCount = 4;     // channels A..D
    static constexpr int kChannelSlots = 6; // A..D, P1, P2

    EChannelValueUpdate eKind = EChannelValueUpdate::Streamed;
    std::array<int, kRawCount> aiRawValue{};
    std::array<double, kChannelSlots> adChannelFactor{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    std::array<int, kChannelSlots> aiChannelSensor{0, 1, 2, 3, 4, 5};
    int nDisplayCountdown = 0; // values left until the displays follow (0: now)
    std::array<SSensorIdentity, kRawCount> asSensor{}; // the connected sensors, by sensor index
};

// Where the link delivers its values: the channel values. The frame wires the two together once,
// when it is set up.
class ILinkValueSink
{
public:
    virtual ~ILinkValueSink() = default;
    virtual void TakeLinkValues(const SLinkValues& sValues) = 0;
    // The link resets the channel values (a run starts, a button of the measuring page is used, a
    // channel setting changes): minimum and maximum start again at the next value the sensor
    // sends, and the next value, tare, minimum and maximum are written whatever they are.
    virtual void ResetChannelValues() = 0;
};
