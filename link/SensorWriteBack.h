#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/ILinkWriteBack.h"

class CComPort;
struct SLimitSetting;
struct SMeasureSettings;

// Writes back, when the main window closes, the measurement settings that each connected sensor
// keeps in spare fields of its stator-operation, rotor user-calibration and rotor-operation blocks.
// Each block is rebuilt from the block as read at connection and the measure pages' current
// settings, and is written only when its content differs. The link's acknowledgement analysis
// moves from one step to the next; after the last step the link closes the window again.
//
// Multi-sensor interfaces: the link's multi-port acknowledgement analysis drives the same object
// through RunStep (step 2 of the current sensor) and NextSensor (step 0 of the next one).
class CSensorWriteBack : public ILinkWriteBack
{
public:
    static constexpr std::size_t SLOTS = 256;
    static constexpr std::size_t BLOCK_FRAME = 40;

    // The link the frame is built on; pages and views are reached through its frame.
    explicit CSensorWriteBack(CComPort& rLink);

    void AdvanceSensorIndex() override { ++m_iSensor; }
    void Start() override;
    void RunStep(EWriteBackStep eStep) override;
    bool NextSensor() override;
    void StoreStatorOperationBlock(const std::string& strBlock, int iSensor) override;
    void StoreRotorUserCalibBlock(const std::string& strBlock, int iSensor) override;
    void StoreRotorOperationBlock(const std::string& strBlock, int iSensor) override;

    int CurrentSensor() const { return m_iSensor; }

    // The three steps: each writes its block when it changed, or goes on as if acknowledged.
    void WriteStatorOperation();
    void WriteRotorUserCalib();
    void WriteRotorOperation();

    // The changed copy of a stored block (frame bytes 0..39, content as the step sets it); empty
    // when nothing is stored for the current sensor. Exposed for the byte-level checks.
    std::string BuildStatorOperation() const;
    std::string BuildRotorUserCalib() const;
    std::string BuildRotorOperation() const;

    // -1, 0 or 1 at the first of n bytes that differ (unsigned), 0 when all are equal.
    static int CompareBytes(const uint8_t* a, const uint8_t* b, std::size_t n);

private:
    using Slots = std::array<std::string, SLOTS>;

    void Store(Slots& rSlots, const std::string& strBlock, int iSensor);
    const std::string& Stored(const Slots& rSlots) const;
    int ChannelSlot() const;
    int ActivePorts() const;
    bool IsSingleSensorChannelB() const;
    bool LimitConcernsSensor(const SLimitSetting& rLimit) const;
    uint8_t DiagramByte(int iChannel) const;
    // The measure-configuration page has taken over what the current sensor keeps.
    bool PageHoldsSettingsOfSensor() const;
    // Writes the changed copy when it differs from the stored frame in the content bytes; else
    // continues the chain with iUnchangedState.
    void WriteIfChanged(const std::string& strStored, std::string strChanged, uint8_t byBlockNumber,
                        bool bInvalidSums, int iUnchangedState, bool bPackTexts);

    CComPort& m_rLink;
    int m_iSensor = -1;
    Slots m_aStatorOperation;
    Slots m_aRotorCalibUser;
    Slots m_aRotorOperation;
};
