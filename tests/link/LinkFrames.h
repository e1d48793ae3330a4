#pragma once

// Reply frames as a sensor sends them, built with the codec's own check bytes and doubling, and a
// few byte-string helpers for readable tests.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "protocol/TervikSend.h"
#include "tests/protocol/HexBytes.h"

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string str;
    for (int v : values)
        str.push_back(static_cast<char>(v));
    return str;
}

// The wire form of a reply: STX, code, own address 0xFF, sensor address, LEN, data, check bytes,
// every later 0x02 doubled.
inline std::string SensorReply(uint8_t byCode, const std::string& strData, uint8_t bySensor = 0x01,
                               uint8_t byOwn = 0xFF)
{
    std::string strFrame = Bytes({0x02, byCode, byOwn, bySensor, static_cast<int>(strData.size())}) + strData;
    AppendFrameCheck(strFrame);
    StuffStx(strFrame);
    return strFrame;
}

inline std::string Ack(uint8_t bySensor = 0x01)
{
    return SensorReply(0x06, "", bySensor);
}

inline std::string Nak(uint8_t byError, uint8_t bySensor = 0x01)
{
    return SensorReply(0x15, std::string(1, static_cast<char>(byError)), bySensor);
}

inline std::string RestartNotice(uint8_t bySensor = 0x01)
{
    return SensorReply(0x40, std::string(1, '\0'), bySensor);
}

// A long-status answer ('B', 14 data bytes): OK byte, flag byte (bits 0..1 calibration kind, bit 5
// no digital input, bit 6 PXA amplifier, bit 7 OEM), stator id and revision, rotor id and revision.
inline std::string StatusAnswer(uint8_t byFlags = 0x03, uint8_t byStatorId = 4, uint8_t byStatorRev = 7,
                                uint8_t bySensor = 0x01)
{
    std::string strData(14, '\0');
    strData[0] = 0x01;
    strData[1] = static_cast<char>(byFlags);
    strData[2] = static_cast<char>(byStatorId);
    strData[3] = static_cast<char>(byStatorRev);
    strData[4] = 0x11;
    strData[5] = 0x12;
    strData[13] = 0x2A; // watchdog
    return SensorReply('B', strData, bySensor);
}

// A read-block answer: block number and 32 block bytes (filled with byFill).
inline std::string BlockAnswer(uint8_t byBlock, uint8_t byFill = 0x00, uint8_t bySensor = 0x01)
{
    return SensorReply(
        'D', std::string(1, static_cast<char>(byBlock)) + std::string(32, static_cast<char>(byFill)),
        bySensor);
}
