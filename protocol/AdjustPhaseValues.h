#pragma once

#include <cstdint>

// One channel's part of the calibration acquisition context (the new calibration computed from the
// three phases, and the phase means it is computed from).
struct SCalibChannel
{
    int iZeroOffset = 0;    // zero offset of the new calibration
    int uScaleFactor = 0;   // gain of the new calibration, fixed point, 32768 = 1.0
    int uControlFactor = 0; // control value of the new calibration
    int iRawZero = 0;       // mean raw bridge readings of the zero, scaling and control phases
    int iRawScale = 0;
    int iRawControl = 0;
    double dRawZero = 0.0; // the same means unrounded
    double dRawScale = 0.0;
    double dRawControl = 0.0;
    int iScalZero = 0; // mean channel values of the three phases
    int iScalScale = 0;
    int iScalControl = 0;
    double dScalZero = 0.0;
    double dScalScale = 0.0;
    double dScalControl = 0.0;
    uint8_t bZeroDone = 0;
    uint8_t bScaleDone = 0;
    uint8_t bControlDone = 0;
    uint8_t bCalibRunning = 0;   // set and cleared for both channels together
    uint8_t bWithoutControl = 0; // the user declared the channel has no built-in control signal
};

// The calibration acquisition context of channels A and B.
struct AdjustPhaseValues
{
    SCalibChannel a;
    SCalibChannel b;
    uint8_t bNoControlPhase = 0; // computed when an acquisition starts
};
