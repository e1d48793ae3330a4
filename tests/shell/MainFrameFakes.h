#pragma once

// Stand-ins for what the main window works with in the shell tests: a device-event source that
// delivers only what a test hands it, pages that record what the window asks of them, and a window
// that records the link operations its deferred steps call.

#include "base/FramePages.h"
#include "base/PageDialog.h"
#include "frame/MainFrame.h"
#include "link/ComPortStates.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkWriteBack.h"
#include "platform/WindowTimers.h"
#include "ports/DeviceEventSource.h"
#include "ports/PortMan.h"
#include "protocol/TervikSend.h"
#include "tests/link/LinkFrames.h"
#include "tests/link/RecordingPort.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tools/sensorsim/SimFrameReader.h"
#include "tools/sensorsim/SimSensor.h"

#include <QObject>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Delivers the events a test gives it, on the test's thread, to every source started and not yet
// stopped (a port manager that is gone has stopped its source).
class CHandFedDeviceSource : public IDeviceEventSource
{
public:
    ~CHandFedDeviceSource() override { Stop(); }
    bool Start(Listener listener) override
    {
        std::lock_guard lock(Mutex());
        static uint64_t s_uNextId = 0;
        Listeners().push_back({this, ++s_uNextId, std::move(listener)});
        return true;
    }
    void Stop() override
    {
        std::lock_guard lock(Mutex());
        std::erase_if(Listeners(), [this](const SEntry& entry) { return entry.pSource == this; });
    }

    // Hands the event to every source started so far; one that a listener before it stopped (its
    // port manager handled the event by going) is left out.
    static void Deliver(const SDeviceEvent& event)
    {
        DeliverWhere(event, [](const IDeviceEventSource*) { return true; });
    }
    // The same for one source alone, or for every source but that one: the order in which the
    // window and the port managers learn of an event is the test's.
    static void DeliverOnlyTo(const IDeviceEventSource* pSource, const SDeviceEvent& event)
    {
        DeliverWhere(event, [pSource](const IDeviceEventSource* p) { return p == pSource; });
    }
    static void DeliverToAllBut(const IDeviceEventSource* pSource, const SDeviceEvent& event)
    {
        DeliverWhere(event, [pSource](const IDeviceEventSource* p) { return p != pSource; });
    }
    static void Reset()
    {
        std::lock_guard lock(Mutex());
        Listeners().clear();
    }

private:
    static void DeliverWhere(const SDeviceEvent& event,
                             const std::function<bool(const IDeviceEventSource*)>& reaches)
    {
        std::vector<uint64_t> auIds;
        {
            std::lock_guard lock(Mutex());
            for (const SEntry& entry : Listeners())
                if (reaches(entry.pSource))
                    auIds.push_back(entry.uId);
        }
        for (const uint64_t uId : auIds)
        {
            Listener listener;
            {
                std::lock_guard lock(Mutex());
                for (const SEntry& entry : Listeners())
                    if (entry.uId == uId)
                        listener = entry.listener;
            }
            if (listener)
                listener(event);
        }
    }

    struct SEntry
    {
        const CHandFedDeviceSource* pSource;
        uint64_t uId;
        Listener listener;
    };
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<SEntry>& Listeners()
    {
        static std::vector<SEntry> listeners;
        return listeners;
    }
};

// The measure-and-diagram page (138) as far as the main window uses it; a page of its own, so
// the window can also show it as its mode page.
class CFakeMeasureDiagramPage : public CPageDialog,
                                public ILinkMeasureDiagram,
                                public IFrameMeasureDiagramPage
{
public:
    CFakeMeasureDiagramPage() : CPageDialog(138) {}

    SMsureDgrm state;
    int nStops = 0;
    int nSingleShots = 0;
    int nDisconnected = 0;

    SMsureDgrm& RunState() override { return state; }
    void PressStop() override { ++nStops; }
    void PressSingleShot() override { ++nSingleShots; }
    void FocusStart() override {}
    void OnBusyCursorChanged() override {}
    void OnSensorDisconnected() override { ++nDisconnected; }

    void ShowMeasureRate() override {}
    void ShowControlSignalLed() override {}
    void SetControlSignalState(uint8_t) override {}
    void SendControlSignal(EControlSignalPhase) override {}
    void OnLinkCheckResult(ELinkCheckResult) override {}
    void OnSeriesFinished(ESeriesEnd) override {}
    void OnSensorsActivated() override {}
    void ResetMeasurementState() override {}
    void EndMultiSensorWait() override {}
    void SetMultiSensorReady(uint8_t) override {}
    void SetSensorActive(uint8_t) override {}
    void SetWatchdogWarned(uint8_t) override {}
    void SetProtocolErrorNoted(uint8_t) override {}
    void SetStatusFieldText(const std::string&) override {}
    void StartMultimediaTimer(unsigned) override {}
    void StopMultimediaTimer() override {}
    std::string GetVisibleButtonsText() override { return {}; }
    std::string GetZmCommandName(int) override { return {}; }
    void SetMissingValueCount(int, int) override {}
    void SetIncompleteLineCount(int, int) override {}
    void SetRemainderLength(int, int) override {}
    void SetMaxReceiveLength(int, int) override {}
    void SetRecentMaxReceiveLength(int, int) override {}
    void UpdateMaxQueueLength(int, int) override {}
    void SetRecentMaxQueueLength(int, int) override {}
    bool IsAutoRepeatChecked() override { return false; }
    bool IsCurveChecked(int) override { return false; }
    bool bInterfaceActivating = false;
    void SetInterfaceActivation(bool b) override { bInterfaceActivating = b; }
    SGapTest GetGapTest() override { return {}; }
};

// The measure-configuration page as far as the main window uses it.
class CFakeMeasureAdjustPage : public QObject, public ILinkMeasureAdjust, public IFrameMeasureAdjustPage
{
public:
    int nCloseShown = 0;
    int nCloseToggled = 0;
    int nOldSettings = 0;
    bool bFirst = false;
    bool bSecond = false;
    SMeasureAdjustTexts texts;

    void ShowCloseButton() override { ++nCloseShown; }
    void ToggleCloseButton() override { ++nCloseToggled; }
    void MarkOldSettings() override { ++nOldSettings; }
    void SetDisplayOptions(bool bOne, bool bTwo) override
    {
        bFirst = bOne;
        bSecond = bTwo;
    }
    bool FirstDisplayOption() override { return bFirst; }
    bool SecondDisplayOption() override { return bSecond; }
    SMeasureAdjustTexts ProfileTexts() override { return texts; }
    void CancelScalingDialog() override {}
    bool IsWritingRateToSensors() const override { return false; }
    QString LowPassText(int) const override { return {}; }
    void LoadProfileTexts(const QString&, const QString&, int) override {}

    int GetChannelActive(int) override { return 0; }
    double GetSampleInterval() override { return 1.0; }
    bool IsChannelBInUse() override { return false; }
    int GetLowPassHz(int, int) override { return 300; }
    int FindAxisOfChannel(int) override { return -1; }
    const SMeasureSettings& MeasureSettings() override { return settings; }
    SLimitSetting GetLimitSetting(int) override { return {}; }
    SMeasureSettings settings;
    ILinkSoftwareConfig* GetSoftwareConfigDialog() override { return nullptr; }
    void OnChannelUnitChanged(int) override {}
    void UpdateScalingButton(int) override {}
    void RefreshFromSensor() override {}
};

// The configuration write-back: it records its start; a test finishes it as the link would.
class CFakeWriteBack : public ILinkWriteBack
{
public:
    int nStarts = 0;

    void AdvanceSensorIndex() override {}
    void Start() override { ++nStarts; }
    void RunStep(EWriteBackStep) override {}
    bool NextSensor() override { return false; }
    void StoreStatorOperationBlock(const std::string&, int) override {}
    void StoreRotorUserCalibBlock(const std::string&, int) override {}
    void StoreRotorOperationBlock(const std::string&, int) override {}
};

// A main window that records the link operations its steps call instead of running them.
class CStepRecordingFrame : public CMainFrame
{
public:
    std::vector<std::string> linkCalls;

protected:
    void LinkSearchActivatePort(int iPhase) override
    {
        linkCalls.push_back("SearchActivatePort " + std::to_string(iPhase));
    }
    void LinkSearchStep() override { linkCalls.push_back("SearchStep"); }
    void LinkStartSearch(int iMode) override { linkCalls.push_back("StartSearch " + std::to_string(iMode)); }
    void LinkUpdateConnection(int iMode) override
    {
        linkCalls.push_back("UpdateConnection " + std::to_string(iMode));
    }
    void LinkWriteSoftwareConfigBlock(int iState) override
    {
        linkCalls.push_back("WriteSoftwareConfigBlock " + std::to_string(iState));
    }
    void LinkWriteBaudRate(int iCode) override
    {
        linkCalls.push_back("WriteBaudRate " + std::to_string(iCode));
    }
};

// Bytes from the sensor, handed to the link's receive path as the main port's owner hands them.
inline void ReceiveFromSensor(CComPort& rLink, const std::string& strBytes)
{
    rLink.COM_OnReceive(static_cast<int>(strBytes.size()), reinterpret_cast<const uint8_t*>(strBytes.data()));
}

// The sensor answers a long-status request: the flag byte (bits 0..1 calibration kind, bit 5 no
// digital input, bit 6 PXA amplifier, bit 7 OEM), the stator id and its revision become those of
// the link's current sensor record. The link ends the request idle (ZM_STOP_MEASURE).
inline void ReceiveStatusLong(CComPort& rLink, uint8_t byFlags, uint8_t byStatorId, uint8_t byStatorRev)
{
    std::string strRequest;
    rLink.COM_PrepareRawRequest(ERawRequest::ReadStatusLong, strRequest);
    ReceiveFromSensor(rLink, StatusAnswer(byFlags, byStatorId, byStatorRev));
}
// The flag bytes of a sensor interface with factory calibration and no digital input, and of the
// same as an OEM device.
constexpr uint8_t STATUS_FLAGS_INTERFACE = 0x21;
constexpr uint8_t STATUS_FLAGS_OEM_INTERFACE = 0xA1;

// --- a simulated sensor the window's link reads ------------------------------------------------

constexpr std::size_t FRAME_TO_BLOCK = 6; // frame byte n is byte n - 6 of the stored block

using WrittenBytes = std::vector<std::pair<std::size_t, uint8_t>>;

// Sets frame bytes of a block the sensor keeps.
inline void EditBlock(CSimSensor& rSensor, uint8_t byBlock, const WrittenBytes& bytes)
{
    std::string block = rSensor.StoredBlock(byBlock).value();
    for (const auto& [nByte, byValue] : bytes)
        block[nByte - FRAME_TO_BLOCK] = static_cast<char>(byValue);
    CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
    rSensor.StoreBlock(byBlock, block);
}

// A simulated sensor behind the window's main port: the link's port manager is made anew on the
// recording port "COM9", and every request the link writes there is answered through the link's
// receive path as the sensor answers it.
class CSensorBehindMainPort
{
public:
    explicit CSensorBehindMainPort(CComPort& rLink) : m_rLink(rLink)
    {
        CRecordingPort::Writes().clear();
        m_rLink.COM_CreatePortManager(nullptr, &PortList());
        m_bOpen = m_rLink.COM_OpenMainPort("COM9", 115200);
    }

    // The link reads rSensor as at a connection: its initialisation, answered until it has ended.
    bool ReadSensor(CSimSensor& rSensor)
    {
        m_pSensor = &rSensor;
        if (!m_bOpen || !m_rLink.COM_StartInit())
            return false;
        return ProcessEventsUntil(
            [&]
            {
                AnswerRequests();
                return m_rLink.COM_GetState() == ZM_STOP_MEASURE &&
                       m_rLink.LinkView().m_nCountActivePorts == 1 &&
                       m_nAnswered == CRecordingPort::Writes().size();
            },
            30000);
    }

private:
    void AnswerRequests()
    {
        while (m_nAnswered < CRecordingPort::Writes().size())
        {
            const std::string strWritten = CRecordingPort::Writes()[m_nAnswered++];
            for (const SSimRequest& request : m_reader.Feed(strWritten))
                for (std::string strFrame : m_pSensor->Answer(request).frames)
                {
                    StuffStx(strFrame);
                    ReceiveFromSensor(m_rLink, strFrame);
                }
        }
    }
    // The link keeps the list its port manager was made with until it makes another.
    static CRecordingPortList& PortList()
    {
        static CRecordingPortList list;
        return list;
    }

    CComPort& m_rLink;
    CSimSensor* m_pSensor = nullptr;
    CSimFrameReader m_reader;
    std::size_t m_nAnswered = 0;
    bool m_bOpen = false;
};

// Waits until the window has activated both sensors of a two-unit interface and stands ready:
// the link stopped, no activation step armed, no busy cursor.
inline ::testing::AssertionResult WaitForTwoActivatedSensors(CMainFrame& frame)
{
    if (ProcessEventsUntil(
            [&]
            {
                return frame.LinkView().m_nCountActivePorts == 2 && frame.COM_GetState() == ZM_STOP_MEASURE &&
                       !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) &&
                       !frame.IsBusyCursorShown();
            },
            60000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "active ports " << frame.LinkView().m_nCountActivePorts
                                         << ", link state " << frame.COM_GetState();
}
