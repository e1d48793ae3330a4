#pragma once

// The journey of a technician through the real program window: the application and its main
// window in this process, one simulated sensor on a pseudo-terminal handed over as the maker's
// USB interface port, real clicks on the real buttons and tree items, and the window grabbed as
// an image. A page that joins the journey adds its steps as helpers here and its checks in
// JourneyTest.cpp.
//
// Every wait is a condition with a generous deadline: the suite runs on loaded machines.
// TQ7_JOURNEY_PICTURES=<folder> keeps a picture of the window after each named step;
// TQ7_JOURNEY_LANGUAGE=de|en|fr switches the program's language through its menu first.

#include "base/KombiBox.h"
#include "chart/XGraph.h"
#include "chart/XGraphDataSerie.h"
#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "display/GraphicDisplayWnd.h"
#include "frame/MainFrame.h"
#include "frame/MainMenu.h"
#include "frame/MenuCommands.h"
#include "frame/NavigationTree.h"
#include "frame/OperatingModes.h"
#include "frame/StatusTexts.h"
#include "frame/Tq7App.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/BusyCursor.h"
#include "platform/MessageBoxService.h"
#include "platform/WindowTimers.h"
#include "ports/DeviceEventSource.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "link/ComPort.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/e2e/SimulatedPorts.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/ports/FakeSysfs.h"
#include "tests/shell/ShownMainWindow.h"
#include "tests/shell/TempXdgHome.h"
#include "testsupport/ScopedBoxes.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimHub.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CJourney : public ::testing::Test
{
protected:
    // Deadlines: long enough for a loaded two-core machine, short enough to end a hung run.
    static constexpr int kConnectMs = 60000;
    static constexpr int kStepMs = 30000;

    void SetUp() override
    {
        // The simulated sensor answers from a thread of this process: on a busy machine its status
        // answer to the initialisation may take longer than the 100 ms a sensor is given, and the
        // program then closes the connection as unstable and waits for the user. That is not what
        // a journey is about.
        CComPort::COM_SetStatusAnswerWaitOfNewLinks(5000);
        m_strLink = (std::filesystem::path(m_home.Path().toStdString()) / "tq7-sim0").string();
        ASSERT_NO_FATAL_FAILURE(PlugInSensor());
        // The simulator's terminal as the only port, listed the way TQ7_EXTRA_PORTS lists it.
        ListSimulatedPorts(m_sysfs, {{m_strLink}});
    }

    void TearDown() override
    {
        CloseProgram();
        if (m_pSim)
            m_pSim->Stop();
        if (m_pHub)
            m_pHub->Stop();
        ForgetSimulatedPorts();
        GetPortEnumerator().SetAliasStore(std::make_shared<CMemoryKeyValueStore>());
        while (CBusyCursor::Count() > 0)
            CBusyCursor::End();
        CComPort::COM_SetStatusAnswerWaitOfNewLinks(CComPort::STATUS_ANSWER_WAIT_MS);
    }

    // ---- the sensor ----------------------------------------------------------------------------
    // A (new) simulated sensor appears at the port's path, as a USB interface plugged in.
    void PlugInSensor(SSimSensorSettings settings = {})
    {
        m_pSim = std::make_unique<CSensorSimulator>(settings);
        std::string strError;
        ASSERT_TRUE(m_pSim->Start(&strError, m_strLink)) << strError;
        m_pSim->SetRisingLoad(true);
    }
    // A multi-sensor interface takes the single sensor's place: its sub-units' terminals are the
    // ports now.
    void PlugInInterface(const SSimHubSettings& settings)
    {
        if (m_pSim)
        {
            m_pSim->Stop();
            m_pSim.reset();
        }
        m_pHub = std::make_unique<CSimHub>(settings);
        std::string strError;
        ASSERT_TRUE(m_pHub->Start(&strError)) << strError;
        std::vector<SSimulatedPort> ports;
        for (int u = 0; u < m_pHub->Units(); ++u)
            ports.push_back({m_pHub->PortPath(u)});
        ListSimulatedPorts(m_sysfs, ports);
    }
    // The device nodes of a sensor plugged back in settle just as the search for it ends (a busy
    // machine): the connection list's refresh that the settling runs searches anew while that
    // search's end waits. Without a search under way the nodes settle as they come.
    void SettleDeviceNodesAsTheSearchEnds()
    {
        CWindowTimers& timers = Frame().FrameTimers();
        ASSERT_TRUE(ProcessEventsUntil([&] { return timers.IsArmed(TMR_MF_DEVNODES_CHANGED); }, kStepMs));
        timers.Arm(TMR_MF_DEVNODES_CHANGED, 2 * kConnectMs);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return timers.IsArmed(TMR_MF_SEARCH_DONE) || !Frame().IsSearchUnderWay(); }, kConnectMs));
        // Further node changes may have settled the nodes meanwhile: then there is nothing to fire.
        timers.Fire(TMR_MF_DEVNODES_CHANGED);
    }
    // The interface is pulled out: its terminal closes and its path goes.
    void UnplugSensor()
    {
        m_pSim->Unplug();
        ProcessEventsUntil([&] { return !std::filesystem::exists(m_strLink); }, kStepMs);
        m_pSim->Stop();
    }

    // ---- the program ---------------------------------------------------------------------------
    void StartProgram()
    {
        m_pApp = std::make_unique<CTq7App>();
        ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
        ASSERT_TRUE(ShowMainWindow(Frame(), kStepMs));
        if (const QByteArray language = qgetenv("TQ7_JOURNEY_LANGUAGE"); !language.isEmpty())
        {
            ASSERT_TRUE(RunMenuCommand(language == "de"   ? ID_LANGUAGE_GERMAN
                                       : language == "fr" ? ID_LANGUAGE_FRENCH
                                                          : ID_LANGUAGE_ENGLISH));
        }
    }
    CMainFrame& Frame() const { return *m_pApp->MainFrame(); }
    // The user closes the window; the program ends and keeps its settings for the next start.
    void CloseProgram()
    {
        if (!m_pApp)
            return;
        if (CMainFrame* pFrame = m_pApp->MainFrame(); pFrame != nullptr && pFrame->isVisible())
        {
            pFrame->close();
            ProcessEventsUntil([&] { return !pFrame->isVisible(); }, kStepMs);
        }
        m_pApp->ExitInstance(0);
        m_pApp.reset();
    }

    // The status bar's first pane shows the text of this status id in the current language.
    bool WaitForStatus(int iStatusId, int iLimitMs = kStepMs)
    {
        return ProcessEventsUntil([&] { return Frame().StatusText() == StatusMessageText(iStatusId, {}); },
                                  iLimitMs);
    }
    // The search found the sensor and the link activated it.
    bool WaitConnected() { return WaitForStatus(STATUS_SENSOR_READY, kConnectMs); }
    // Every sub-unit of the interface is an active channel and the link is idle.
    bool WaitForInterface(int nUnits)
    {
        return ProcessEventsUntil(
            [&]
            {
                return Frame().LinkView().m_nCountActivePorts == nUnits &&
                       Frame().COM_GetState() == ZM_STOP_MEASURE &&
                       !Frame().FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION);
            },
            kConnectMs);
    }

    // Chooses a menu entry as the user does; false when the menu has no such entry.
    bool RunMenuCommand(int iCommand)
    {
        QAction* pAction = Frame().MainMenu() != nullptr ? Frame().MainMenu()->Action(iCommand) : nullptr;
        if (pAction == nullptr || !pAction->isEnabled())
            return false;
        pAction->trigger();
        QCoreApplication::processEvents();
        return true;
    }

    // A click on the navigation tree's entry that runs this menu command (a mode, a view).
    bool ClickTreeEntry(int iCommand)
    {
        CMyTreeCtrl* pTree = Frame().NavigationTree();
        QTreeWidgetItem* pFound = nullptr;
        for (QTreeWidgetItemIterator it(pTree); *it != nullptr && pFound == nullptr; ++it)
            if (NavTree::CommandOf((*it)->data(0, Qt::UserRole).toInt()) == iCommand)
                pFound = *it;
        if (pFound == nullptr)
            return false;
        for (QTreeWidgetItem* pParent = pFound->parent(); pParent != nullptr; pParent = pParent->parent())
            pParent->setExpanded(true);
        pTree->scrollToItem(pFound);
        QCoreApplication::processEvents();
        const QRect rect = pTree->visualItemRect(pFound);
        if (!rect.isValid())
            return false;
        // On the item's text, where the tree takes a click as a command.
        const QPoint point(rect.left() + pTree->iconSize().width() + 10, rect.center().y());
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, point);
        return true;
    }

    // Switches the operating mode as the user does, through the tree; true once the mode is on.
    // The program refuses a switch while it is busy, so the user clicks again a moment later.
    bool SwitchMode(int iCommand, int iMode)
    {
        const QDeadlineTimer deadline(kStepMs);
        while (!deadline.hasExpired())
        {
            if (!ClickTreeEntry(iCommand))
                return false;
            if (ProcessEventsUntil([&] { return Frame().GetOperatingMode() == iMode; }, 1000))
                return true;
        }
        return false;
    }

    // The measurement settings page, shown and holding what the sensor keeps; nullptr when it
    // does not come.
    CDlgMeasureAdjust* ShowSettingsPage()
    {
        if (!SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION))
            return nullptr;
        auto* pPage = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
        if (pPage == nullptr ||
            !ProcessEventsUntil([&] { return pPage->isVisible() && pPage->HoldsSettingsOfSensor(0); },
                                kStepMs))
            return nullptr;
        return pPage;
    }
    // A combo choice as the user makes it: the item, then the combo's report of it; false when the
    // combo does not offer it.
    static bool Choose(CKombiBox* pCombo, int iData)
    {
        const int i = pCombo != nullptr ? pCombo->FindItemData(iData) : -1;
        if (i < 0)
            return false;
        pCombo->setFocus();
        pCombo->setCurrentIndex(i);
        emit pCombo->activated(i);
        return true;
    }

    // ---- the measure-and-diagram page ------------------------------------------------------------
    CDlgMeasureDiagram* MeasurePage() const
    {
        return Frame().ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    }
    // Clicks one of the page's buttons once it is enabled; false when it never becomes so.
    bool ClickMeasureButton(int iControlId)
    {
        QPushButton* pButton = MeasurePage() ? MeasurePage()->Button(iControlId) : nullptr;
        if (pButton == nullptr ||
            !ProcessEventsUntil([&] { return pButton->isEnabled() && pButton->isVisible(); }, kStepMs))
            return false;
        QTest::mouseClick(pButton, Qt::LeftButton);
        return true;
    }

    // ---- channel views and the diagram ---------------------------------------------------------
    CAFormChannelX* ChannelView(int iChannel) const
    {
        return Frame().ViewAs<CAFormChannelX>(CMainFrame::VT_CHANNEL_A + iChannel);
    }
    // The actual-value field of a channel view as the user sees it; empty when the view is hidden.
    QString ShownValue(int iChannel) const
    {
        CAFormChannelX* pView = ChannelView(iChannel);
        if (pView == nullptr || !pView->isVisible())
            return {};
        return pView->Field(EChannelField::Value)->text();
    }
    CGraphicDisplayWnd* Diagram() const
    {
        auto* pForm = Frame().ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
        return pForm != nullptr ? pForm->GraphWnd() : nullptr;
    }
    // Pixels of a curve's colour inside the diagram's plot area in the grabbed window.
    int CurvePixels(int iCurve)
    {
        CGraphicDisplayWnd* pDiagram = Diagram();
        if (pDiagram == nullptr || !pDiagram->isVisible() || pDiagram->Graph() == nullptr ||
            iCurve >= pDiagram->Graph()->GetSerieCount())
            return 0;
        CXGraph& graph = *pDiagram->Graph();
        const COLORREF crCurve = graph.GetSerie(iCurve).m_crColor;
        const QColor colour(GetRValue(crCurve), GetGValue(crCurve), GetBValue(crCurve));
        const QImage image = graph.grab().toImage();
        const SRect rcPlot = graph.GetPlotRect();
        const double dScale = image.width() / static_cast<double>(std::max(1, graph.width()));
        int nPixels = 0;
        for (int y = int(rcPlot.top * dScale); y < int(rcPlot.bottom * dScale) && y < image.height(); ++y)
            for (int x = int(rcPlot.left * dScale); x < int(rcPlot.right * dScale) && x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == colour.rgb())
                    ++nPixels;
        return nPixels;
    }

    // Keeps a picture of the whole window when TQ7_JOURNEY_PICTURES names a folder.
    void Picture(const char* pszStep)
    {
        const QString strFolder = qEnvironmentVariable("TQ7_JOURNEY_PICTURES");
        if (strFolder.isEmpty() || !m_pApp || Frame().isHidden())
            return;
        QDir().mkpath(strFolder);
        QCoreApplication::processEvents();
        const QString strLanguage = qEnvironmentVariable("TQ7_JOURNEY_LANGUAGE", QStringLiteral("xx"));
        Frame().grab().save(strFolder +
                            QStringLiteral("/%1-%2.png").arg(strLanguage, QLatin1String(pszStep)));
    }

    CTempXdgHome m_home;
    CFakeSysfs m_sysfs;
    CScopedBoxes m_boxes;
    CScriptedBoxPresenter* m_pBoxes = m_boxes.Get();
    std::string m_strLink;
    std::unique_ptr<CSensorSimulator> m_pSim;
    std::unique_ptr<CSimHub> m_pHub;
    std::unique_ptr<CTq7App> m_pApp;
};
