// The configuration write-back at exit. Field placement in the three blocks (frame offsets of the
// 40-byte block frame; block id at 6, content 7..33, sums 34..37):
//
//   stator operation (2)      19..20, 21..22  low-pass A and B in Hz, most significant byte first
//                             23..26, 27..30  limit 1 lower and upper, IEEE single, least significant first
//                             31              decimals lower (7..5) and upper (4..2), limit flags (1, 0)
//                             33, 32, 14, 11  limit 2 lower of a single sensor, least significant first
//   rotor user calib (0x82)   31, 32, 33      limit 2 upper of a single sensor, bytes 0..2
//   rotor operation (0x83)    11              trigger flags
//                             12, 13          diagram bytes 1 and 2
//                             14..17          start value: single or count least significant first,
//                                             a start time most significant first
//                             18..21          stop value, least significant first
//                             22              trigger decimals and channel-B source bits
//                             23..31          identification texts (not compared)
//                             32, 33          limit 2 decimals and the upper value's top byte

#include "link/SensorWriteBack.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>

#include "link/ComPort.h"
#include "link/ILinkFrame.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"

namespace
{
constexpr std::size_t COMPARE_FROM = 7; // after the block id
constexpr std::size_t COMPARE_COUNT = 27;
constexpr uint32_t NO_VALUE = 0x7F7FFFFFu; // the largest finite single: "none"

void PutByte(std::string& text, std::size_t nOffset, uint32_t uValue)
{
    text[nOffset] = static_cast<char>(uValue & 0xFFu);
}

uint8_t ByteOf(const std::string& text, std::size_t nOffset)
{
    return static_cast<uint8_t>(text[nOffset]);
}

// A value as the sensor's spare fields keep it: an IEEE single, clamped to the finite range.
uint32_t SingleBits(double dValue)
{
    if (!(dValue == dValue))
        return NO_VALUE;
    const double dClamped = std::clamp(dValue, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX));
    return std::bit_cast<uint32_t>(static_cast<float>(dClamped));
}

uint32_t UnsignedOf(double dValue)
{
    if (!(dValue >= 0.0))
        return 0;
    return dValue >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(dValue);
}

void PutLittleEndian(std::string& text, std::size_t nOffset, uint32_t uValue)
{
    for (std::size_t n = 0; n < 4; ++n)
        PutByte(text, nOffset + n, uValue >> (8 * n));
}

void PutBigEndian(std::string& text, std::size_t nOffset, uint32_t uValue)
{
    for (std::size_t n = 0; n < 4; ++n)
        PutByte(text, nOffset + n, uValue >> (8 * (3 - n)));
}

uint8_t Decimals(int iDecimals)
{
    return static_cast<uint8_t>(std::clamp(iDecimals, 0, 7));
}

bool IsPowerSource(int iChannel)
{
    return iChannel == 4 || iChannel == 5;
}

const SMeasureSettings& DefaultSettings()
{
    static const SMeasureSettings s_settings;
    return s_settings;
}
} // namespace

CSensorWriteBack::CSensorWriteBack(CComPort& rLink) : m_rLink(rLink) {}

void CSensorWriteBack::Start()
{
    m_iSensor = 0;
    RunStep(EWriteBackStep::StatorOperation);
}

void CSensorWriteBack::RunStep(EWriteBackStep eStep)
{
    m_rLink.m_strReceiveCOM.clear();
    m_rLink.COM_StopWriteBackWait();
    switch (eStep)
    {
    case EWriteBackStep::StatorOperation:
        WriteStatorOperation();
        break;
    case EWriteBackStep::RotorUserCalib:
        WriteRotorUserCalib();
        break;
    case EWriteBackStep::RotorOperation:
        WriteRotorOperation();
        break;
    }
}

bool CSensorWriteBack::NextSensor()
{
    ++m_iSensor;
    // Button 1460 blinks while the sensors of a multi-sensor interface are written one by one.
    if (m_iSensor >= 2 && m_rLink.m_pMainFrame != nullptr)
        if (ILinkMeasureAdjust* pPage = m_rLink.m_pMainFrame->GetMeasureAdjustPage())
            pPage->ToggleCloseButton();
    if (m_iSensor >= m_rLink.m_nCountActivePorts)
        return false;
    RunStep(EWriteBackStep::StatorOperation);
    return true;
}

void CSensorWriteBack::Store(Slots& rSlots, const std::string& strBlock, int iSensor)
{
    const int iSlot = iSensor < 0 ? m_iSensor : iSensor;
    if (iSlot < 0 || iSlot >= static_cast<int>(SLOTS))
        return;
    rSlots[static_cast<std::size_t>(iSlot)] = strBlock;
}

void CSensorWriteBack::StoreStatorOperationBlock(const std::string& strBlock, int iSensor)
{
    Store(m_aStatorOperation, strBlock, iSensor);
}

void CSensorWriteBack::StoreRotorUserCalibBlock(const std::string& strBlock, int iSensor)
{
    Store(m_aRotorCalibUser, strBlock, iSensor);
}

void CSensorWriteBack::StoreRotorOperationBlock(const std::string& strBlock, int iSensor)
{
    Store(m_aRotorOperation, strBlock, iSensor);
}

const std::string& CSensorWriteBack::Stored(const Slots& rSlots) const
{
    static const std::string s_strNone;
    if (m_iSensor < 0 || m_iSensor >= static_cast<int>(SLOTS))
        return s_strNone;
    return rSlots[static_cast<std::size_t>(m_iSensor)];
}

int CSensorWriteBack::CompareBytes(const uint8_t* a, const uint8_t* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

int CSensorWriteBack::ActivePorts() const
{
    return m_rLink.m_nCountActivePorts;
}

// The channel slot of the current sensor: its position among the channels of a multi-sensor
// interface, channel A with one sensor.
int CSensorWriteBack::ChannelSlot() const
{
    if (ActivePorts() < 2 || m_iSensor < 0 || m_iSensor >= static_cast<int>(m_rLink.m_aiChannelPort.size()))
        return 0;
    return std::clamp(m_rLink.m_aiChannelPort[static_cast<std::size_t>(m_iSensor)], 0, 3);
}

bool CSensorWriteBack::IsSingleSensorChannelB() const
{
    if (ActivePorts() >= 2 || CComPort::IsPxaWithoutDigitalInput(m_rLink.m_aSensor[0]))
        return false;
    ILinkMeasureAdjust* pPage =
        m_rLink.m_pMainFrame != nullptr ? m_rLink.m_pMainFrame->GetMeasureAdjustPage() : nullptr;
    return pPage != nullptr && pPage->IsChannelBInUse();
}

bool CSensorWriteBack::LimitConcernsSensor(const SLimitSetting& rLimit) const
{
    const int k = ChannelSlot();
    return rLimit.iChannel == k || (rLimit.iChannel == 4 && k == 1) || (rLimit.iChannel == 5 && k == 3);
}

std::string CSensorWriteBack::BuildStatorOperation() const
{
    const std::string& strStored = Stored(m_aStatorOperation);
    if (strStored.size() < BLOCK_FRAME)
        return {};
    std::string text = strStored.substr(0, BLOCK_FRAME);
    ILinkMeasureAdjust* pPage =
        m_rLink.m_pMainFrame != nullptr ? m_rLink.m_pMainFrame->GetMeasureAdjustPage() : nullptr;
    const int k = ChannelSlot();

    // A page that has no frequency for this channel slot leaves the sensor's filters as they are.
    for (int iFilter = 0; iFilter < 2; ++iFilter)
    {
        const int iHz = pPage != nullptr ? pPage->GetLowPassHz(k, iFilter) : 0;
        if (iHz <= 0 || iHz > 0xFFFF)
            continue;
        const std::size_t nAt = 19 + 2 * static_cast<std::size_t>(iFilter);
        PutByte(text, nAt, static_cast<uint32_t>(iHz) >> 8);
        PutByte(text, nAt + 1, static_cast<uint32_t>(iHz));
    }
    for (std::size_t n = 23; n <= 33; ++n)
        PutByte(text, n, 0xFF);
    uint8_t by31 = 0;

    const SLimitSetting limit1 = pPage != nullptr ? pPage->GetLimitSetting(0) : SLimitSetting{};
    const SLimitSetting limit2 = pPage != nullptr ? pPage->GetLimitSetting(1) : SLimitSetting{};
    const bool bChannelB = IsSingleSensorChannelB();
    const bool bSeveral = ActivePorts() > 1;

    // Without a limit for this sensor the bytes that limit 2 shares with other fields stay as read.
    if (LimitConcernsSensor(limit1) || LimitConcernsSensor(limit2) || bChannelB)
    {
        if (LimitConcernsSensor(limit1) || bChannelB)
        {
            if (limit1.bHasLower)
            {
                PutLittleEndian(text, 23, SingleBits(limit1.dLower));
                by31 |= static_cast<uint8_t>(Decimals(limit1.iLowerDecimals) << 5);
            }
            if (limit1.bHasUpper)
            {
                PutLittleEndian(text, 27, SingleBits(limit1.dUpper));
                by31 |= static_cast<uint8_t>(Decimals(limit1.iUpperDecimals) << 2);
            }
            if (limit1.bHasLower || limit1.bHasUpper)
            {
                if (bSeveral && IsPowerSource(limit1.iChannel))
                    by31 |= 0x01;
                if (bChannelB && limit1.iChannel != 0)
                    by31 |= 0x02;
            }
        }
        PutByte(text, 11, 0xFF);
        PutByte(text, 14, 0xFF);
        if (LimitConcernsSensor(limit2) || bChannelB)
        {
            bool bPlaced = false;
            if (limit2.bHasLower)
            {
                const uint32_t uBits = SingleBits(limit2.dLower);
                if (bChannelB)
                {
                    PutByte(text, 33, uBits);
                    PutByte(text, 32, uBits >> 8);
                    PutByte(text, 14, uBits >> 16);
                    PutByte(text, 11, uBits >> 24);
                }
                else
                {
                    PutLittleEndian(text, 23, uBits);
                    by31 = static_cast<uint8_t>(Decimals(limit2.iLowerDecimals) << 5);
                    bPlaced = true;
                }
            }
            if (limit2.bHasUpper)
            {
                if (bChannelB)
                {
                    if (limit2.iChannel != 1)
                        by31 |= 0x02;
                }
                else
                {
                    // The value replaces limit 1's upper value, so its decimals replace limit 1's too.
                    PutLittleEndian(text, 27, SingleBits(limit2.dUpper));
                    by31 = static_cast<uint8_t>((by31 & ~0x1Cu) | (Decimals(limit2.iUpperDecimals) << 2));
                    bPlaced = true;
                }
            }
            if (bPlaced && bSeveral)
            {
                by31 |= 0x02;
                if (IsPowerSource(limit2.iChannel))
                    by31 |= 0x01;
            }
        }
    }
    PutByte(text, 31, by31);
    return text;
}

std::string CSensorWriteBack::BuildRotorUserCalib() const
{
    const std::string& strStored = Stored(m_aRotorCalibUser);
    if (strStored.size() < BLOCK_FRAME)
        return {};
    std::string text = strStored.substr(0, BLOCK_FRAME);
    for (std::size_t n = 31; n <= 33; ++n)
        PutByte(text, n, 0xFF);
    ILinkMeasureAdjust* pPage =
        m_rLink.m_pMainFrame != nullptr ? m_rLink.m_pMainFrame->GetMeasureAdjustPage() : nullptr;
    const SLimitSetting limit2 = pPage != nullptr ? pPage->GetLimitSetting(1) : SLimitSetting{};
    if (IsSingleSensorChannelB() && limit2.bHasUpper)
    {
        // The three low bytes; the top byte goes into the rotor-operation block.
        const uint32_t uBits = SingleBits(limit2.dUpper);
        PutByte(text, 31, uBits);
        PutByte(text, 32, uBits >> 8);
        PutByte(text, 33, uBits >> 16);
    }
    return text;
}

uint8_t CSensorWriteBack::DiagramByte(int iChannel) const
{
    ILinkFrame* pFrame = m_rLink.m_pMainFrame;
    ILinkMeasureAdjust* pAdjust = pFrame != nullptr ? pFrame->GetMeasureAdjustPage() : nullptr;
    ILinkMeasureDiagram* pDiagram = pFrame != nullptr ? pFrame->GetMeasureDiagramPage() : nullptr;
    const int iAxis = pAdjust != nullptr ? pAdjust->FindAxisOfChannel(iChannel) : -1;
    uint8_t by = static_cast<uint8_t>((iAxis < 0 || iAxis > 7 ? 7 : iAxis) << 5);
    if (pFrame != nullptr && pFrame->IsChannelViewShown(iChannel))
        by |= 0x10;
    if (pDiagram != nullptr && pDiagram->IsCurveChecked(iChannel))
        by |= 0x08;
    return by;
}

std::string CSensorWriteBack::BuildRotorOperation() const
{
    const std::string& strStored = Stored(m_aRotorOperation);
    if (strStored.size() < BLOCK_FRAME)
        return {};
    std::string text = strStored.substr(0, BLOCK_FRAME);
    ILinkFrame* pFrame = m_rLink.m_pMainFrame;
    ILinkMeasureAdjust* pAdjust = pFrame != nullptr ? pFrame->GetMeasureAdjustPage() : nullptr;
    ILinkMeasureDiagram* pDiagram = pFrame != nullptr ? pFrame->GetMeasureDiagramPage() : nullptr;
    const SMeasureSettings& rSettings = pAdjust != nullptr ? pAdjust->MeasureSettings() : DefaultSettings();
    const int k = ChannelSlot();
    const int iPower = k < 2 ? 0 : 1;
    const bool bChannelB = IsSingleSensorChannelB();
    const bool bSeveral = ActivePorts() > 1;
    const SPowerChannelStore power =
        pFrame != nullptr ? pFrame->GetPowerChannelStore(iPower) : SPowerChannelStore{};

    // 1. Trigger flags; the kinds follow below.
    uint8_t byFlags = 0;
    if (power.bAngleZeroOption)
        byFlags |= 0x01;
    if (pDiagram != nullptr && pDiagram->IsAutoRepeatChecked())
        byFlags |= 0x02;
    if (rSettings.iTrigStopDirection > 0)
        byFlags |= 0x04;
    if (rSettings.iTrigStartDirection > 0)
        byFlags |= 0x20;

    // A threshold on a power channel belongs to the speed sensor of its pair.
    auto powerValue = [k](int iSource, double dValue)
    { return (iSource == 5 && k == 1) || (iSource == 6 && k == 3) ? SingleBits(dValue) : NO_VALUE; };

    // 2. Stop trigger.
    uint32_t uStopKind = 0;
    uint32_t uStopValue = NO_VALUE;
    const int iStop = rSettings.iTrigStopSource;
    if (iStop >= 1 && iStop <= 4)
    {
        uStopKind = bChannelB ? static_cast<uint32_t>(iStop - 1) : 0;
        uStopValue = !bChannelB && iStop != k + 1 ? NO_VALUE : SingleBits(rSettings.dTrigStopValue);
    }
    else if (iStop == 5 || iStop == 6)
    {
        uStopKind = 1;
        uStopValue = powerValue(iStop, rSettings.dTrigStopValue);
    }
    else if (iStop == 7)
    {
        uStopKind = 2;
        uStopValue = UnsignedOf(rSettings.dMeasureDuration);
    }
    else if (iStop == 8)
    {
        uStopKind = 3;
        uStopValue = UnsignedOf(rSettings.dNumberOfMeasurements);
    }
    PutLittleEndian(text, 18, uStopValue);

    // 3. Start trigger.
    uint32_t uStartKind = 3;
    const int iStart = rSettings.iTrigStartSource;
    if (iStart >= 1 && iStart <= 4)
    {
        uStartKind = bChannelB ? static_cast<uint32_t>(iStart - 1) : 0;
        PutLittleEndian(text, 14,
                        bSeveral && iStart != k + 1 ? NO_VALUE : SingleBits(rSettings.dTrigStartValue));
    }
    else if (iStart == 5 || iStart == 6)
    {
        uStartKind = 1;
        PutLittleEndian(text, 14, powerValue(iStart, rSettings.dTrigStartValue));
    }
    else if (iStart == 7)
    {
        uStartKind = 2;
        PutBigEndian(text, 14, static_cast<uint32_t>(static_cast<uint64_t>(rSettings.tTrigStartTime)));
    }
    else if (iStart == 8)
    {
        uStartKind = 3;
        PutLittleEndian(text, 14, static_cast<uint32_t>(rSettings.iNumberOfSeries));
    }
    else
        PutLittleEndian(text, 14, NO_VALUE);
    byFlags |= static_cast<uint8_t>(((uStartKind & 3u) << 6) | ((uStopKind & 3u) << 3));
    PutByte(text, 11, byFlags);

    // 4. and 5. Diagram bytes.
    uint8_t byDiagram1 = DiagramByte(k);
    uint8_t byDiagram2 = 0;
    if (!bSeveral)
        byDiagram2 = DiagramByte(1);
    else
    {
        auto letterOfChannel = [this](int iChannel)
        {
            const int iSensor =
                std::clamp(m_rLink.m_aiChannelSensor[static_cast<std::size_t>(iChannel)], 0, 3);
            return m_rLink.m_aSensor[static_cast<std::size_t>(iSensor)].m_chQuantityA;
        };
        const uint8_t chOwn =
            m_rLink.m_aSensor[static_cast<std::size_t>(std::clamp(m_iSensor, 0, 3))].m_chQuantityA;
        if (chOwn == 'D' && (k == 0 || k == 2) && letterOfChannel(k + 1) == 'Y')
        {
            // The torque sensor of a pair keeps the power channel's number format and axis.
            byDiagram1 |= static_cast<uint8_t>(std::clamp(power.iDecimals, 0, 7));
            byDiagram2 = static_cast<uint8_t>((power.iSign & 1) | ((power.iAveraging & 0x0F) << 1) |
                                              ((power.iUnitIndex & 3) << 5) | (power.bOnOwnAxis ? 0x80 : 0));
        }
        else if (chOwn == 'Y' && (k == 1 || k == 3) && letterOfChannel(k - 1) == 'D')
        {
            // The speed sensor of a pair keeps whether the power channel is on and shown.
            byDiagram1 |= static_cast<uint8_t>((power.bAuxFlag ? 1 : 0) | (power.bBarShown ? 2 : 0) |
                                               (power.bOn ? 4 : 0));
        }
    }
    PutByte(text, 12, byDiagram1);
    PutByte(text, 13, byDiagram2);

    // 6. Threshold decimals and the channel-B sources of a single sensor.
    uint8_t by22 = static_cast<uint8_t>((Decimals(rSettings.ucTrigStartDecimals) << 5) |
                                        (Decimals(rSettings.ucTrigStopDecimals) << 2));
    if (!bSeveral && iStart == 2)
        by22 |= 0x02;
    if (!bSeveral && iStop == 2)
        by22 |= 0x01;
    PutByte(text, 22, by22);

    // 7. The rest of limit 2 of a single sensor with channel B.
    if (bChannelB)
    {
        const SLimitSetting limit2 = pAdjust != nullptr ? pAdjust->GetLimitSetting(1) : SLimitSetting{};
        uint8_t by32 = ByteOf(text, 32);
        if (limit2.bHasLower)
            by32 = static_cast<uint8_t>(Decimals(limit2.iLowerDecimals) << 5);
        if (limit2.bHasUpper)
            by32 |= static_cast<uint8_t>(Decimals(limit2.iUpperDecimals) << 2);
        PutByte(text, 32, by32);
        PutByte(text, 33, limit2.bHasUpper ? SingleBits(limit2.dUpper) >> 24 : 0xFFu);
    }
    return text;
}

bool CSensorWriteBack::PageHoldsSettingsOfSensor() const
{
    ILinkMeasureAdjust* pPage =
        m_rLink.m_pMainFrame != nullptr ? m_rLink.m_pMainFrame->GetMeasureAdjustPage() : nullptr;
    return pPage != nullptr && pPage->HoldsSettingsOfSensor(m_iSensor);
}

void CSensorWriteBack::WriteIfChanged(const std::string& strStored, std::string strChanged,
                                      uint8_t byBlockNumber, bool bInvalidSums, int iUnchangedState,
                                      bool bPackTexts)
{
    const bool bChanged =
        strChanged.size() >= BLOCK_FRAME && strStored.size() >= BLOCK_FRAME &&
        CompareBytes(reinterpret_cast<const uint8_t*>(strChanged.data()) + COMPARE_FROM,
                     reinterpret_cast<const uint8_t*>(strStored.data()) + COMPARE_FROM, COMPARE_COUNT) != 0;
    if (bChanged && !PageHoldsSettingsOfSensor())
    {
        // The page's values are not what the user set for this sensor, only defaults: writing them
        // would replace the sensor's own settings.
        m_rLink.COM_ContinueAsAcked(iUnchangedState);
        return;
    }
    if (!bChanged)
    {
        // Nothing known of this block, or nothing to change: the chain goes on as if written.
        m_rLink.COM_ContinueAsAcked(iUnchangedState);
        return;
    }
    m_rLink.TerSend_BuildWriteBlock(strChanged, byBlockNumber);
    if (bPackTexts)
    {
        const SSensorRecord& rSensor =
            m_rLink.m_aSensor[static_cast<std::size_t>(std::clamp(m_iSensor, 0, 3))];
        m_rLink.TerSend_WriteBlockSetContentRotorOperation(strChanged, nullptr, &rSensor.m_strSerialA,
                                                           &rSensor.m_strSerialB);
    }
    const std::string strRequest = CTervik_Send::TerSend_FinishWriteFrame(strChanged, bInvalidSums);
    if (!m_rLink.COM_WriteBackBlock(m_iSensor, strRequest))
        m_rLink.COM_WriteBackWithoutAnswer();
}

void CSensorWriteBack::WriteStatorOperation()
{
    // An unchanged stator block still leads on to the rotor-operation block: the trigger and the
    // diagram axes kept there may have changed on their own. Only with channel B in use does the
    // user calibration (limit 2 of channel B) come in between.
    int iUnchanged = ZM_SAVE_SW_CONFIG2_START;
    if (!IsSingleSensorChannelB() && m_rLink.m_nCountActivePorts < 2)
        iUnchanged = ZM_SAVE_SW_CONFIG2_CONTINUE_1;
    WriteIfChanged(Stored(m_aStatorOperation), BuildStatorOperation(), TERSEND_BLOCKNR_STATOR_OPERATION,
                   false, iUnchanged, false);
}

void CSensorWriteBack::WriteRotorUserCalib()
{
    // A user calibration that is not in use stays switched off.
    const SSensorRecord& rSensor = m_rLink.m_aSensor[static_cast<std::size_t>(std::clamp(m_iSensor, 0, 3))];
    WriteIfChanged(Stored(m_aRotorCalibUser), BuildRotorUserCalib(), TERSEND_BLOCKNR_ROTOR_CALIB_USER,
                   rSensor.ucUsedCalib != 3, ZM_SAVE_SW_CONFIG2_CONTINUE_1, false);
}

void CSensorWriteBack::WriteRotorOperation()
{
    WriteIfChanged(Stored(m_aRotorOperation), BuildRotorOperation(), TERSEND_BLOCKNR_ROTOR_OPERATION, false,
                   ZM_SAVE_SW_CONFIG2_CONTINUE_2, true);
}
