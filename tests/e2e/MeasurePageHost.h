#pragma once

#include <string>
#include <vector>

#include "measure/DlgMeasureDiagram.h"
#include "measure/MeasureDiagramHost.h"
#include "link/ComPort.h"

// What the page needs of the main window, on the test's link and timers.
class CTestHost : public IMeasureDiagramHost
{
public:
    void NoteRunEnd(ERunEnd eEnd) override { runEnds.push_back(eEnd); }
    std::vector<ERunEnd> runEnds;

public:
    CTestHost(CComPort& rLink, ILinkTimerHost& rTimers, CDlgMeasureDiagram& rPage)
        : m_rLink(rLink), m_rTimers(rTimers), m_rPage(rPage)
    {
    }
    CComPort& MeasureLink() override { return m_rLink; }
    ILinkTimerHost& MeasureTimers() override { return m_rTimers; }
    void FinishMeasurement() override
    {
        ++nFinished;
        m_rPage.OnSensorsActivated();
    }
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
    void ShowNoChannelValues() override {}
    bool TakeValuesArrived() override { return true; }
    void ReconnectSensor(bool) override { ++nReconnects; }
    void ShowMessageLater(const std::string& strText, bool) override { messages.push_back(strText); }
    void ShowStatusMessage(int iStringId) override { statusIds.push_back(iStringId); }
    void ApplyMeasureViewLayout() override {}
    bool ArePowerUnitsUsable() override { return bPowerUnitsUsable; }
    bool IsDiagramSavedUnderOneName() override { return bPicturesUnderOneName; }

    bool bPowerUnitsUsable = true;
    bool bPicturesUnderOneName = false;

    int nFinished = 0;
    int nReconnects = 0;
    std::vector<std::string> messages;
    std::vector<int> statusIds;

private:
    CComPort& m_rLink;
    ILinkTimerHost& m_rTimers;
    CDlgMeasureDiagram& m_rPage;
};
