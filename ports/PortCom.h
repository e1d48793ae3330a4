#pragma once
// CPortCom: the serial port the port list makes for every serial device it finds. Every
// application of its settings takes the manager's settings as they stand at that moment.

#include <memory>

#include "ports/CommSpecialBaudLayer.h"

class CPortCom : public CCommSpecialBaudLayer
{
public:
    using CCommSpecialBaudLayer::CCommSpecialBaudLayer;
    bool ApplySettings() override;
    uint32_t GetMaxBaudRate(const std::string& strName) override;
    bool IsSerial() override;
};

std::unique_ptr<CPort> CreatePortCom(CPortMan& manager, uint8_t byOption);
