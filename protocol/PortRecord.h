#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/SensorRecord.h"

// One port seen by a sensor search; the link keeps 256 for the current and 256 for the previous
// scan. Records are copied field by field (plain assignment), the sensor record by its own copy.
struct SPortRecord
{
    // The port as the port library lists it: port name ("COM" and digits), three blanks, description.
    std::string m_strName;
    // Check-box value of the port's row in the connection list (-2 current scan, -6 previous scan
    // until a search or the remembered list sets it); a record in state 10 is probed only with 1.
    int m_iCheckValue = 0;
    // The remembered port list entry loaded into this record, and its value (-11 when absent).
    std::string m_strRememberedName;
    int m_iRememberedCheckValue = -11;
    SSensorRecord m_sSensor;                      // the sensor found on this port
    int m_iState = -1;                            // PORT_REC_ states of ComPortStates.h
    int m_iBaud = -1;                             // baud rate at which the sensor answered; -1 none
    uint8_t m_byAddress = 0;                      // bus address of the sensor that answered
    std::array<uint8_t, 2> m_abAnswered{};        // a status answer came from bus address 0, 1
    std::array<std::string, 2> m_aszSensorText{}; // per bus address 0, 1: at most 64 bytes
    int m_iPrevState = -1;                        // m_iState before the search that reset the record

    static constexpr std::size_t SENSOR_TEXT_SIZE = 64;
};
