#pragma once

#include <array>
#include <cstdint>

// The run-state record of the measure-and-diagram page (its m_psMsureDgrm). The page owns it; the
// link reads and writes it through the page.
struct SMsureDgrm
{
    uint8_t bMeasuring = 0;                      // a recording, or the stream watching an armed trigger, runs
    uint8_t bTriggerArmed = 0;                   // the start trigger is armed
    uint8_t bTrggrWasActiveLastTime = 0;         // the last measurement ended while the trigger was armed
    uint8_t bTriggerRun = 0;                     // the current run was started by arming the trigger
    uint8_t bCtrlSignalRequest = 0;              // a control-signal toggle waits for the next tick
    std::array<uint8_t, 2> abAngleZeroRequest{}; // zero the angle of power channel 1 / 2
    std::array<uint8_t, 2> abAngleSupported{};   // the sensor of power channel 1 / 2 can zero its angle
    int32_t iTriggerLed = 0;                     // 0 off, 1 on, 2 second blink phase
    int32_t iCtrlSignal = 0;                     // control signal: 0 off, 1 on
    struct
    {
        uint8_t BtnMeasureStart = 0;
        uint8_t BtnMeasureStop = 0;
        uint8_t BtnSingleShot = 0;
        uint8_t BtnTrigger = 0;
        uint8_t BtnCtrl = 0;
        uint8_t BtnAngleZero = 0;
    } sIsVisible; // enabled state of the run buttons
};
