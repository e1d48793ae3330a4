#pragma once

#include <string>

#include "protocol/LinkTypes.h"

// The configuration write-back at exit, as the link drives it.
class ILinkWriteBack
{
public:
    virtual ~ILinkWriteBack() = default;

    // The sensor index of the write-back advances by one (every stator header the link reads).
    virtual void AdvanceSensorIndex() = 0;
    // Sensor 0, step 0.
    virtual void Start() = 0;
    // One block write of the current sensor.
    virtual void RunStep(EWriteBackStep eStep) = 0;
    // The next sensor; false when every active sensor is done.
    virtual bool NextSensor() = 0;
    // The 40-byte read answers of a sensor's blocks as they were read at connection (the current
    // sensor when iSensor is below 0).
    virtual void StoreStatorOperationBlock(const std::string& strBlock, int iSensor) = 0;
    virtual void StoreRotorUserCalibBlock(const std::string& strBlock, int iSensor) = 0;
    virtual void StoreRotorOperationBlock(const std::string& strBlock, int iSensor) = 0;
};
