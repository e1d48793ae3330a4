#pragma once

// The whole program started against a simulated multi-sensor interface: its sub-units on
// pseudo-terminals listed as the maker's USB interface ports, the program running until every
// sub-unit is an active channel and the link is idle. Closed again after each test.

#include "frame/MainFrame.h"

#include "ProgramFixture.h"
#include "frame/Tq7App.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/WindowTimers.h"
#include "link/ComPortStates.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SimHub.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class CInterfaceProgramFixture : public CProgramFixture
{
protected:
    void TearDown() override
    {
        if (m_pApp)
        {
            if (CMainFrame* pFrame = m_pApp->MainFrame(); pFrame != nullptr && !pFrame->IsDestroyed())
            {
                pFrame->close();
                ProcessEventsUntil([&] { return pFrame->IsDestroyed(); }, 30000);
            }
            m_pApp->ExitInstance(0);
            m_pApp.reset();
        }
        if (m_pHub)
            m_pHub->Stop();
        m_pPorts.reset();
        CProgramFixture::TearDown();
    }

    // Starts an interface whose sub-unit u reports the sensor index abyIndex[u], and the program
    // against it; returns once every sub-unit is an active channel. With bIdleCursor the program
    // must also have ended its busy cursor. With bLateFirstAnswer each sub-unit's first answer
    // comes late, with its second (a busy machine). Call through ASSERT_NO_FATAL_FAILURE.
    void StartWithInterface(const std::vector<uint8_t>& abyIndex, bool bIdleCursor = false,
                            bool bLateFirstAnswer = false)
    {
        const int nUnits = static_cast<int>(abyIndex.size());
        SSimHubSettings settings;
        settings.bLateFirstAnswer = bLateFirstAnswer;
        settings.nUnits = nUnits;
        settings.abySensorIndex = abyIndex;
        ASSERT_NO_FATAL_FAILURE(StartProgramWithHub(settings));
        CMainFrame& frame = Frame();
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return frame.LinkView().m_nCountActivePorts == nUnits &&
                       frame.COM_GetState() == ZM_STOP_MEASURE &&
                       !frame.FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) &&
                       (!bIdleCursor || !frame.IsBusyCursorShown());
            },
            60000))
            << "active ports " << frame.LinkView().m_nCountActivePorts << ", link state "
            << frame.COM_GetState() << ", boxes " << BoxTexts() << StartTrace();
    }

    // Starts the interface as settings say, and the program against it; returns once the program
    // has started, whatever it then makes of the interface. fnPrepare, when given, prepares the
    // interface's sensors before the program meets them.
    void StartProgramWithHub(SSimHubSettings settings, const std::function<void(CSimHub&)>& fnPrepare = {})
    {
        const int nUnits = settings.nUnits;
        // A fast stream, whatever rate the program sets, so that runs reach their triggers and
        // counts quickly.
        settings.recordPeriod = std::chrono::milliseconds(1);
        m_pHub = std::make_unique<CSimHub>(settings);
        std::string strError;
        ASSERT_TRUE(m_pHub->Start(&strError)) << strError;
        if (fnPrepare)
            fnPrepare(*m_pHub);
        std::string strPorts;
        for (int u = 0; u < nUnits; ++u)
            strPorts += m_pHub->PortPath(u) + "=Tervik USB sensor interface port;";
        m_pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS", strPorts.c_str());

        m_pApp = std::make_unique<CTq7App>();
        ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    }

    // The measuring page, once shown, makes the other sub-units slaves of the first. A stop run
    // still on its way may spoil an acknowledgement; showing the page again asks once more.
    bool WaitForSlaves(CDlgMeasureDiagram& rPage, int nAcknowledgements)
    {
        bool bSlaves = false;
        for (int iTry = 0; iTry < 5 && !bSlaves; ++iTry)
        {
            if (iTry > 0)
            {
                rPage.hide();
                rPage.show();
            }
            bSlaves = ProcessEventsUntil(
                [&] {
                    return rPage.IsMultiSensorReady() != 0 &&
                           Frame().LinkView().m_nSlaveAckCount >= nAcknowledgements;
                },
                5000);
        }
        return bSlaves;
    }

    std::string BoxTexts() const
    {
        std::string strTexts;
        for (const SBoxRequest& box : m_pBoxes->Boxes())
            strTexts += box.strText.toStdString() + " | ";
        return strTexts;
    }

    // What the start-up search reached, for a failure's message.
    std::string StartTrace() const
    {
        CMainFrame& frame = Frame();
        std::string strTrace = "\nscan index " + std::to_string(frame.LinkView().m_iScanIndex) + ", timers";
        for (unsigned uId = 1; uId < 80; ++uId)
            if (frame.FrameTimers().IsArmed(uId))
                strTrace += " " + std::to_string(uId);
        for (int i = 0; i < 6 && !frame.LinkView().m_aPortAkt[static_cast<std::size_t>(i)].m_strName.empty();
             ++i)
            strTrace += "\n" + frame.LinkView().m_aPortAkt[static_cast<std::size_t>(i)].m_strName +
                        " state " +
                        std::to_string(frame.LinkView().m_aPortAkt[static_cast<std::size_t>(i)].m_iState);
        for (int u = 0; u < m_pHub->Units(); ++u)
        {
            strTrace += "\nunit " + std::to_string(u) + ":";
            for (const SSimRequest& request : m_pHub->Requests(u))
                strTrace += " " + std::to_string(request.byCode);
        }
        return strTrace;
    }

    CMainFrame& Frame() const { return *m_pApp->MainFrame(); }
    CSimHub& Hub() const { return *m_pHub; }

    std::unique_ptr<CSimHub> m_pHub;
    std::unique_ptr<CScopedVariable> m_pPorts;
    std::unique_ptr<CTq7App> m_pApp;
};
