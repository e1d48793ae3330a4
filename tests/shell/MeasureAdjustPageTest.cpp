// The measure-configuration page in the running program: connected to the simulated sensor (one
// sensor, or the multi-sensor interface), its controls show what the sensors keep, a click
// changes the settings record and the dependent controls, and what the page sends reaches the
// sensor. With TQ7_SHOTS set to a folder, the page is grabbed there in German and English.

#include "frame/MainFrame.h"

#include "ProgramFixture.h"
#include "base/BrowseCtrl.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/PowerChannels.h"
#include "chart/XGraph.h"
#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "display/ChannelViewTable.h"
#include "display/DataManager.h"
#include "display/GraphicDisplayWnd.h"
#include "frame/StatusTexts.h"
#include "frame/Tq7App.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "measure/DlgSoftwareConfig.h"
#include "measure/MeasureSettingsRules.h"
#include "platform/BusyCursor.h"
#include "platform/ProfileStore.h"
#include "platform/WindowTimers.h"
#include "ports/DeviceEventSource.h"
#include "protocol/TervikSend.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/platform/TypeText.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimHub.h"
#include "tools/sensorsim/SimSensor.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace
{
template <typename T> T* Control(QWidget* pPage, int iId)
{
    return pPage->findChild<T*>(QString::number(iId));
}

// Picks the combo item with that data the way a user does: select it, then the combo reports it.
bool Choose(CKombiBox* pCombo, int iData)
{
    const int i = pCombo->FindItemData(iData);
    if (i < 0)
        return false;
    pCombo->setCurrentIndex(i);
    emit pCombo->activated(i);
    return true;
}

bool BoxTextsContain(const CScriptedBoxPresenter& rBoxes, const char* pszPart)
{
    for (const SBoxRequest& box : rBoxes.Boxes())
        if (box.strText.contains(QLatin1String(pszPart)))
            return true;
    return false;
}

void Type(QLineEdit* pEdit, const QString& strText)
{
    pEdit->setFocus();
    pEdit->selectAll();
    QTest::keyClicks(pEdit, strText);
}

void Shot(QWidget& rWindow, const char* pszName)
{
    const char* pszFolder = std::getenv("TQ7_SHOTS");
    if (pszFolder == nullptr || *pszFolder == 0)
        return;
    QDir().mkpath(QString::fromLocal8Bit(pszFolder));
    rWindow.grab().save(QString::fromLocal8Bit(pszFolder) + QLatin1Char('/') + QLatin1String(pszName) +
                        QStringLiteral(".png"));
}

// What the channel rows of the measurement settings offer: per row its tick, whether the tick, the
// unit and the scaling button can be used, the units in the list and the button's caption; and
// which of the diagram's axes can be chosen.
struct SChannelRowsShown
{
    std::array<bool, 7> abAxisShown{};
    std::array<bool, 4> abShown{};
    std::array<bool, 4> abChecked{};
    std::array<bool, 4> abCheckEnabled{};
    std::array<bool, 4> abUnitEnabled{};
    std::array<QStringList, 4> astrUnits;
    std::array<bool, 4> abScalingEnabled{};
    std::array<QString, 4> astrScaling;
    bool operator==(const SChannelRowsShown&) const = default;
};

SChannelRowsShown ChannelRowsShown(QWidget& rPage)
{
    static constexpr int kCheckIds[] = {1291, 1289, 1423, 1424};
    SChannelRowsShown rows;
    for (std::size_t k = 0; k < rows.abAxisShown.size(); ++k)
        if (const auto* pAxis = Control<CKombiBox>(&rPage, 1620 + static_cast<int>(k)))
            rows.abAxisShown[k] = !pAxis->isHidden();
    for (std::size_t r = 0; r < 4; ++r)
    {
        const int iRow = static_cast<int>(r);
        const auto* pCheck = Control<QCheckBox>(&rPage, kCheckIds[r]);
        const auto* pUnit = Control<CKombiBox>(&rPage, 1120 + iRow);
        if (pCheck == nullptr || pUnit == nullptr)
            continue;
        rows.abShown[r] = !pCheck->isHidden();
        rows.abChecked[r] = pCheck->isChecked();
        rows.abCheckEnabled[r] = pCheck->isEnabled();
        rows.abUnitEnabled[r] = pUnit->isEnabled();
        for (int i = 0; i < pUnit->count(); ++i)
            rows.astrUnits[r] << pUnit->itemText(i);
        if (const auto* pScaling = Control<QPushButton>(&rPage, 1666 + iRow))
        {
            rows.abScalingEnabled[r] = pScaling->isEnabled() && !pScaling->isHidden();
            rows.astrScaling[r] = pScaling->text();
        }
    }
    return rows;
}

std::string DescribeChannelRows(const SChannelRowsShown& rows)
{
    std::string strText = "axes shown:";
    for (const bool bShown : rows.abAxisShown)
        strText += bShown ? " 1" : " 0";
    for (std::size_t r = 0; r < 4; ++r)
        strText += "\nrow " + std::to_string(r) + (rows.abShown[r] ? " shown" : " hidden") +
                   (rows.abChecked[r] ? " ticked" : " clear") +
                   (rows.abCheckEnabled[r] ? "" : " (tick locked)") + " units [" +
                   rows.astrUnits[r].join(QLatin1Char(',')).toStdString() + "]" +
                   (rows.abUnitEnabled[r] ? "" : " (locked)") + " scaling '" +
                   rows.astrScaling[r].toStdString() + "'" + (rows.abScalingEnabled[r] ? "" : " (locked)");
    return strText;
}

void PrintTo(const SChannelRowsShown& rows, std::ostream* pOut)
{
    *pOut << DescribeChannelRows(rows);
}

class MeasureAdjustPage : public CProgramFixture
{
protected:
    void TearDown() override
    {
        CProgramFixture::TearDown();
        ResetPowerChannelState();
    }

    // Starts the program on the given ports and waits until the page has taken over what the
    // sensors keep.
    void Connect(const std::string& strPorts, int nSensors)
    {
        m_pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS", strPorts.c_str());
        m_pApp = std::make_unique<CTq7App>();
        ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
        CMainFrame& frame = *m_pApp->MainFrame();
        m_pFrame = &frame;
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                return (m_pPage = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST)) !=
                       nullptr;
            }));
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return frame.LinkView().m_nCountActivePorts == nSensors &&
                       m_pPage->HoldsSettingsOfSensor(nSensors - 1) && !frame.IsBusyCursorShown() &&
                       !frame.StartUpDialog()->isVisible();
            },
            60000))
            << "link state " << frame.COM_GetState() << ", sensors " << frame.LinkView().m_nCountActivePorts << ", held "
            << m_pPage->HoldsSettingsOfSensor(nSensors - 1) << ", busy " << frame.IsBusyCursorShown()
            << ", start-up dialog " << frame.StartUpDialog()->isVisible();
        // Right after the connection the rows of the sensors are in use.
        EXPECT_TRUE(m_pPage->Settings().sChannel[0].bActive != 0);
        EXPECT_TRUE(m_pPage->findChild<QCheckBox*>(QStringLiteral("1291"))->isChecked());
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame.SwitchOperatingMode(135) || m_pPage->isVisible(); },
                                       10000));
        ASSERT_TRUE(ProcessEventsThroughTicks(50, 4));
    }

    // Starts an interface of two sub-units (with bEncoderPairs a torque sensor and a quadrature
    // encoder) and the program against it.
    CSimHub& ConnectHub(bool bEncoderPairs, bool bAnnounceRestart = false)
    {
        SSimHubSettings settings;
        settings.nUnits = 2;
        settings.bEncoderPairs = bEncoderPairs;
        settings.bAnnounceRestart = bAnnounceRestart;
        return ConnectHub(settings);
    }
    CSimHub& ConnectHub(const SSimHubSettings& settings)
    {
        m_pHub = std::make_unique<CSimHub>(settings);
        std::string strError;
        if (!m_pHub->Start(&strError))
        {
            [&] { FAIL() << strError; }();
            return *m_pHub;
        }
        std::string strPorts;
        for (int u = 0; u < 2; ++u)
            strPorts += m_pHub->PortPath(u) + "=Tervik USB sensor interface port;";
        Connect(strPorts, 2);
        return *m_pHub;
    }

    // Switches to the measuring page and waits until bReady holds; the page lays out its option
    // groups when shown, so it is shown again if they are not there yet.
    CDlgMeasureDiagram* ShowMeasuringPageUntil(const std::function<bool(CDlgMeasureDiagram&)>& bReady)
    {
        auto* pDiagram = m_pFrame->ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
        if (pDiagram == nullptr ||
            !ProcessEventsUntil([&] { return m_pFrame->SwitchOperatingMode(138) || pDiagram->isVisible(); },
                                10000))
            return nullptr;
        for (int iTry = 0; iTry < 5; ++iTry)
        {
            if (iTry > 0)
            {
                pDiagram->hide();
                pDiagram->show();
            }
            if (ProcessEventsUntil([&] { return bReady(*pDiagram); }, 5000))
                return pDiagram;
        }
        return nullptr;
    }

    // Arms the trigger on the measuring page and starts with Start; returns when the run has ended
    // on its own.
    void RunArmedUntilItEnds()
    {
        CDlgMeasureDiagram* pDiagram =
            ShowMeasuringPageUntil([](CDlgMeasureDiagram& rPage)
                                   { return rPage.Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled(); });
        ASSERT_NE(pDiagram, nullptr);
        pDiagram->Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        ASSERT_EQ(pDiagram->RunState().bTriggerArmed, 1);
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return pDiagram->Button(CDlgMeasureDiagram::IDC_START)->isEnabled(); }));
        pDiagram->Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->HasRecordingStarted(); }, 30000));
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                const SMsureDgrm& run = pDiagram->RunState();
                return run.bMeasuring == 0 && run.bTriggerArmed == 0 &&
                       pDiagram->Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
            },
            60000))
            << "the run did not end; points so far " << DiagramPointCount();
    }

    // The points of the first curve in the diagram.
    int DiagramPointCount()
    {
        return m_pFrame->ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW)
            ->GraphWnd()
            ->DataManager()
            ->getCount(0);
    }

    void Close()
    {
        if (m_pFrame == nullptr)
            return;
        // With several sensors the program may refuse the first close; the user closes again.
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                if (!m_pFrame->IsDestroyed() &&
                    m_pFrame->FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION) == false &&
                    !m_pFrame->IsBusyCursorShown())
                    m_pFrame->close();
                return m_pFrame->IsDestroyed();
            },
            60000));
        m_pApp->ExitInstance(0);
        m_pFrame = nullptr;
    }

    void Language(int iOffset)
    {
        m_pFrame->StoreLanguageOffset(iOffset);
        m_pFrame->MarkPagesForRefresh();
        m_pPage->SetLanguageTexts();
        ProcessEventsThroughTicks(50, 2);
    }

    std::unique_ptr<CSimHub> m_pHub;
    std::unique_ptr<CScopedVariable> m_pPorts;
    std::unique_ptr<CTq7App> m_pApp;
    CMainFrame* m_pFrame = nullptr;
    CDlgMeasureAdjust* m_pPage = nullptr;
};

TEST_F(MeasureAdjustPage, OneSensorJourneyThroughTheControls)
{
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    SMeasureSettings& r = page.Settings();
    m_pFrame->resize(1400, 1000);
    Language(LANG_GERMAN);
    Shot(*m_pFrame, "page-one-sensor-de");

    // The rows of the sensor's two channels, the rates its link offers, the axes.
    auto* pCheckA = Control<QCheckBox>(&page, 1291);
    auto* pCheckB = Control<QCheckBox>(&page, 1289);
    ASSERT_NE(pCheckA, nullptr);
    EXPECT_TRUE(pCheckA->isVisibleTo(&page));
    EXPECT_TRUE(pCheckB->isVisibleTo(&page));
    EXPECT_EQ(pCheckA->text(), QStringLiteral("Kanal A"));
    auto* pRate = Control<CKombiBox>(&page, 1095);
    EXPECT_GT(pRate->count(), 10);
    EXPECT_EQ(pRate->GetItemData(pRate->count() - 1), 18);
    EXPECT_EQ(r.sChannel[0].bActive, 1);

    // Channel B off: the record, the rate list (one channel) and the axes follow.
    if (pCheckB->isChecked())
    {
        pCheckB->click();
        EXPECT_EQ(r.sChannel[1].bActive, 0);
        EXPECT_EQ(page.ChannelsInUse(), 1);
        EXPECT_EQ(r.sAxis[1].iMeasurand, 2);
        EXPECT_EQ(r.sAxis[2].bShown, 0);
        pCheckB->click();
        EXPECT_EQ(r.sChannel[1].bActive, 1);
    }
    // Unchecking A and B leaves A checked.
    if (pCheckB->isChecked())
        pCheckB->click();
    pCheckA->click();
    EXPECT_TRUE(pCheckA->isChecked());
    EXPECT_EQ(r.sChannel[0].bActive, 1);

    // A rate from the list sets the interval and goes to the sensor.
    ASSERT_TRUE(Choose(pRate, 13));
    EXPECT_DOUBLE_EQ(r.dSampleInterval, 0.1);
    EXPECT_EQ(m_pFrame->ChannelSettings().m_iMeasureRateIndex, 13);

    // Stop after a duration: the duration edit appears with its expected points.
    auto* pStop = Control<CKombiBox>(&page, 1133);
    ASSERT_TRUE(Choose(pStop, 7));
    EXPECT_EQ(r.iTrigStopSource, 7);
    auto* pDuration = Control<QLineEdit>(&page, 1146);
    EXPECT_TRUE(pDuration->isVisibleTo(&page));
    Type(pDuration, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(r.dMeasureDuration, 2.0);
    EXPECT_EQ(Control<QLabel>(&page, 1147)->text(), QStringLiteral("s (20 Messpunkte)"));

    // Start over a threshold of channel A.
    auto* pStart = Control<CKombiBox>(&page, 1132);
    ASSERT_TRUE(Choose(pStart, 1));
    EXPECT_EQ(r.bTrigStartHasValue, 1);
    auto* pStartValue = Control<QLineEdit>(&page, 1033);
    EXPECT_TRUE(pStartValue->isVisibleTo(&page));
    Type(pStartValue, QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(r.dTrigStartValue, 1.5);
    EXPECT_EQ(r.ucTrigStartDecimals, 1);

    // A limit on channel A.
    auto* pLimit1 = Control<CKombiBox>(&page, 1515);
    ASSERT_TRUE(Choose(pLimit1, 0));
    Type(Control<QLineEdit>(&page, 1518), QStringLiteral("9"));
    EXPECT_FALSE(page.IsLimitConditionOff(1));
    Shot(*m_pFrame, "page-one-sensor-triggers-de");

    // English texts after a language switch.
    Language(LANG_ENGLISH);
    EXPECT_EQ(pCheckA->text(), QStringLiteral("Channel A"));
    EXPECT_EQ(pLimit1->currentText(), QStringLiteral("Channel A"));
    Shot(*m_pFrame, "page-one-sensor-en");
    Language(LANG_FRENCH);
    EXPECT_EQ(pCheckA->text(), QStringLiteral("Canal A"));
    Shot(*m_pFrame, "page-one-sensor-fr");

    // The scaling dialog of channel A: a reference of 0 is refused, a real one gives the factor and
    // goes to the sensor as its scaling of channel A.
    Language(LANG_GERMAN);
    const std::size_t nBeforeScaling = simulator.Requests().size();
    auto* pScaling = Control<QPushButton>(&page, 1666);
    ASSERT_TRUE(pScaling->isEnabled());
    pScaling->click();
    CDlgSoftwareConfig* pDialog = nullptr;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return (pDialog = page.findChild<CDlgSoftwareConfig*>()) != nullptr; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pDialog->isVisible(); }));
    EXPECT_EQ(page.GetSoftwareConfigDialog(), pDialog);
    Shot(*pDialog, "scaling-dialog-de");
    // The sensor's side names the quantity of the channel and shows its 500 cN·m as the channel
    // views show a measuring range.
    EXPECT_EQ(pDialog->findChild<QLabel*>(QStringLiteral("1305"))->text(), LoadLangString(5030) + ":");
    EXPECT_EQ(pDialog->findChild<QLabel*>(QStringLiteral("1306"))->text(), QStringLiteral("5,00"));
    EXPECT_EQ(pDialog->findChild<QLabel*>(QStringLiteral("1307"))->text(), QStringLiteral("N·m"));
    EXPECT_EQ(pDialog->ReferenceEdit()->text(), QStringLiteral("5,00"));
    pDialog->ReferenceEdit()->setText(QStringLiteral("0"));
    pDialog->OkButton()->click();
    EXPECT_EQ(pDialog->RefusalText(), LoadLangString(5397));
    EXPECT_TRUE(pDialog->isVisible());
    pDialog->ReferenceEdit()->setText(QStringLiteral("2"));
    pDialog->TargetEdit()->setText(QStringLiteral("1"));
    pDialog->UnitEdit()->clear();
    QTest::keyClicks(pDialog->UnitEdit(), QStringLiteral("kg"));
    pDialog->OkButton()->click();
    EXPECT_TRUE(pDialog->RefusalText().isEmpty()) << pDialog->RefusalText().toStdString();
    EXPECT_TRUE(ProcessEventsUntil([&] { return page.GetSoftwareConfigDialog() == nullptr; }));
    EXPECT_TRUE(page.IsChannelRescaled(0));
    // The reference is typed in the N·m the dialog shows; the factor counts from the sensor's
    // cN·m: 1 kg for 200 cN·m.
    EXPECT_DOUBLE_EQ(m_pFrame->LinkView().m_aSensor[0].m_dScaleFactorA, 0.005);
    EXPECT_EQ(m_pFrame->LinkView().m_aSensor[0].m_strUnitA, "kg");
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            const std::vector<SSimRequest> requests = simulator.Requests();
            for (std::size_t i = nBeforeScaling; i < requests.size(); ++i)
                if (requests[i].byCode == TERSEND_WRITE_BLOCK && !requests[i].data.empty() &&
                    static_cast<uint8_t>(requests[i].data[0]) == TERSEND_BLOCKNR_STATOR_SW_CONFIG)
                    return true;
            return false;
        },
        10000));
    // Channel B of the torque sensor measures speed or angle, not a strain gauge's output.
    auto* pScalingB = Control<QPushButton>(&page, 1667);
    ASSERT_TRUE(pScalingB->isEnabled());
    pScalingB->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        { return (pDialog = page.findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible(); }));
    EXPECT_EQ(pDialog->findChild<QLabel*>(QStringLiteral("1305"))->text(), LoadLangString(5330) + ":");
    EXPECT_EQ(pDialog->findChild<QLabel*>(QStringLiteral("1307"))->text(), QStringLiteral("1/min"));
    pDialog->reject();
    EXPECT_TRUE(ProcessEventsUntil([&] { return page.GetSoftwareConfigDialog() == nullptr; }));
    Language(LANG_FRENCH);
    pScaling->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        { return (pDialog = page.findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible(); }));
    Shot(*pDialog, "scaling-dialog-fr");
    pDialog->reject();
    EXPECT_TRUE(ProcessEventsUntil([&] { return page.GetSoftwareConfigDialog() == nullptr; }));

    // The stop program: a script that leaves a marker runs; a missing one is named in a message.
    QTemporaryDir dir;
    const QString strScript = dir.filePath(QStringLiteral("stop.sh"));
    const QString strMarker = dir.filePath(QStringLiteral("ran"));
    {
        QFile script(strScript);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(strMarker).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    auto* pStopProgram = Control<CBrowseCtrl>(&page, 1528);
    pStopProgram->Edit()->setFocus();
    pStopProgram->Edit()->selectAll();
    TypeText(pStopProgram->Edit(), strScript);
    EXPECT_TRUE(page.LaunchProgram(1));
    EXPECT_TRUE(ProcessEventsUntil([&] { return QFile::exists(strMarker); }, 10000));
    pStopProgram->Edit()->selectAll();
    TypeText(pStopProgram->Edit(), dir.filePath(QStringLiteral("gone.sh")));
    EXPECT_FALSE(page.LaunchProgram(1));
    EXPECT_TRUE(ProcessEventsUntil([&] { return BoxTextsContain(*m_pBoxes, "gone.sh"); }, 5000));
    Language(LANG_GERMAN);

    // Accept sends the software configuration; the sensor keeps the rate the page set.
    const std::size_t nBefore = simulator.Requests().size();
    auto* pAccept = Control<QPushButton>(&page, 1460);
    ASSERT_TRUE(pAccept->isVisibleTo(&page));
    pAccept->click();
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            const std::vector<SSimRequest> requests = simulator.Requests();
            for (std::size_t i = nBefore; i < requests.size(); ++i)
                if (const SSimRequest& request = requests[i];
                    request.byCode == TERSEND_WRITE_BLOCK && !request.data.empty() &&
                    static_cast<uint8_t>(request.data[0]) == TERSEND_BLOCKNR_STATOR_SW_CONFIG)
                    return true;
            return false;
        },
        10000));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !pAccept->isVisibleTo(&page); }, 5000));
    Language(LANG_GERMAN);
    Close();
}

TEST_F(MeasureAdjustPage, TwoSensorsOfTheInterface)
{
    CSimHub& hub = ConnectHub(false);
    if (HasFatalFailure())
        return;
    CDlgMeasureAdjust& page = *m_pPage;
    m_pFrame->resize(1400, 1000);
    Language(LANG_GERMAN);
    Shot(*m_pFrame, "page-two-sensors-de");
    auto* pCheck1 = Control<QCheckBox>(&page, 1291);
    auto* pCheck3 = Control<QCheckBox>(&page, 1423);
    EXPECT_EQ(pCheck1->text(), QStringLiteral("Sensor 1"));
    EXPECT_TRUE(pCheck3->isVisibleTo(&page));
    EXPECT_FALSE(pCheck3->isEnabled());
    auto* pRate = Control<CKombiBox>(&page, 1095);
    EXPECT_EQ(pRate->GetItemData(pRate->count() - 1), 12);
    // The axes the sensors keep, and then time on X chosen on the page: each sensor on its own Y axis.
    const SMeasureSettings& r = page.Settings();
    auto* pX = Control<CKombiBox>(&page, 1620);
    ASSERT_TRUE(pX->isVisibleTo(&page));
    // A configuration read of the interface still on its way takes over the stored axes once more.
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            // Sensor 1 on X, then time again: the axes are assigned anew.
            Choose(pX, 2);
            Choose(pX, 1);
            return r.sAxis[0].iMeasurand == 1 && r.sAxis[1].iMeasurand == 2 && r.sAxis[2].iMeasurand == 3;
        },
        10000));
    // Y1 offers its own sensor or nothing.
    auto* pY1 = Control<CKombiBox>(&page, 1621);
    EXPECT_EQ(pY1->FindItemData(3), -1);
    EXPECT_GE(pY1->FindItemData(2), 0);
    // A low-pass filter of 300 Hz for sensor 1 goes into its stator-operation block at once.
    auto* pLowPass = Control<CKombiBox>(&page, 1451);
    ASSERT_TRUE(pLowPass->isVisibleTo(&page));
    const std::size_t nBefore = hub.Requests(0).size();
    ASSERT_TRUE(Choose(pLowPass, 1));
    EXPECT_EQ(page.GetLowPassHz(0, 0), 300);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            const std::vector<SSimRequest> requests = hub.Requests(0);
            for (std::size_t i = nBefore; i < requests.size(); ++i)
                if (requests[i].byCode == TERSEND_WRITE_BLOCK && !requests[i].data.empty() &&
                    static_cast<uint8_t>(requests[i].data[0]) == TERSEND_BLOCKNR_STATOR_OPERATION &&
                    requests[i].data.find(std::string("\x01\x2C", 2)) != std::string::npos)
                    return true;
            return false;
        },
        10000));
    // Choosing the stored value again writes nothing.
    const auto writes = [&]
    {
        int n = 0;
        for (const SSimRequest& request : hub.Requests(0))
            n += request.byCode == TERSEND_WRITE_BLOCK ? 1 : 0;
        return n;
    };
    const int nWrites = writes();
    const std::size_t nSeen = hub.Requests(0).size();
    ASSERT_TRUE(Choose(pLowPass, 1));
    // Another filter chosen after it is written at once; when that write is in, one for the same
    // filter would have come before it. Then back to 300 Hz.
    ASSERT_TRUE(Choose(pLowPass, 2));
    const int iOtherHz = page.GetLowPassHz(0, 0);
    ASSERT_NE(iOtherHz, 300);
    const auto otherWritten = [&]
    {
        const std::string strHz{static_cast<char>(iOtherHz >> 8), static_cast<char>(iOtherHz & 0xFF)};
        const std::vector<SSimRequest> requests = hub.Requests(0);
        for (std::size_t i = nSeen; i < requests.size(); ++i)
            if (requests[i].byCode == TERSEND_WRITE_BLOCK && !requests[i].data.empty() &&
                static_cast<uint8_t>(requests[i].data[0]) == TERSEND_BLOCKNR_STATOR_OPERATION &&
                requests[i].data.find(strHz) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(ProcessEventsUntil(otherWritten, 10000));
    EXPECT_EQ(writes(), nWrites + 1);
    ASSERT_TRUE(Choose(pLowPass, 1));
    ASSERT_TRUE(ProcessEventsUntil([&] { return writes() == nWrites + 2; }, 10000));
    Language(LANG_FRENCH);
    Shot(*m_pFrame, "page-two-sensors-fr");
    Language(LANG_ENGLISH);
    Shot(*m_pFrame, "page-two-sensors-en");
    Language(LANG_GERMAN);
    Close();
    hub.Stop();
}

// A torque sensor with a quadrature encoder beside it on the interface: choosing angle instead of
// speed for the encoder's digital input writes its stator-operation block at once (the block the
// sensor keeps reads back angle), switches the power channel's box off and leaves the page disabled
// under the wait cursor until the sensors, restarted, are read again, or for at most 15 s.
TEST_F(MeasureAdjustPage, DigitalInputModeReachesTheEncoder)
{
    CSimHub& hub = ConnectHub(true, true);
    if (HasFatalFailure())
        return;
    CDlgMeasureAdjust& page = *m_pPage;
    m_pFrame->resize(1400, 1000);
    // The digital-input mode of the encoder's stator-operation block, read back from the sensor.
    const auto storedMode = [&]
    {
        std::string strReply;
        hub.WithUnit(1, [&](CSimSensor& rSensor)
                     { strReply = rSensor.ReadBlockReply(TERSEND_BLOCKNR_STATOR_OPERATION); });
        SSensorRecord stored;
        CTervik_Send codec;
        if (strReply.empty() || codec.TerSend_TakeStatorOperation(strReply, stored) < 0)
            return -1;
        return static_cast<int>(stored.m_byDigitalFunction);
    };
    ASSERT_EQ(storedMode(), 3) << "the encoder measures speed";

    auto* pSpeed = Control<QRadioButton>(&page, 1561);
    auto* pAngle = Control<QRadioButton>(&page, 1562);
    ASSERT_NE(pAngle, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAngle->isVisibleTo(&page) && pAngle->isEnabled(); }, 10000));
    EXPECT_TRUE(pSpeed->isChecked());
    EXPECT_TRUE(IsP1Available());
    Shot(*m_pFrame, "digital-input-speed");

    auto* pPower = Control<QCheckBox>(&page, 1566);
    ASSERT_NE(pPower, nullptr);
    EXPECT_TRUE(pPower->isVisibleTo(&page)) << "speed: the pair offers its power";

    // Speed again changes nothing, and T stays the one choice.
    pSpeed->click();
    EXPECT_TRUE(page.isEnabled());
    EXPECT_TRUE(pSpeed->isChecked());
    EXPECT_FALSE(pAngle->isChecked());

    const int nCursorsBefore = CBusyCursor::Count();
    pAngle->click();
    EXPECT_FALSE(page.isEnabled()) << "the page waits for the encoder";
    EXPECT_TRUE(page.IsWaitingForDigitalInput());
    EXPECT_GT(CBusyCursor::Count(), nCursorsBefore) << "with the wait cursor";
    EXPECT_TRUE(pAngle->isChecked());
    EXPECT_FALSE(pSpeed->isChecked()) << "T and A are one choice";
    EXPECT_FALSE(pPower->isVisibleTo(&page)) << "an angle gives no power";
    EXPECT_EQ(page.Timers().IntervalOf(TMR_MA_REENABLE), 15000);
    EXPECT_TRUE(IsAngleMode(0));
    EXPECT_FALSE(::IsPowerChannelOn(0));
    EXPECT_TRUE(ProcessEventsUntil([&] { return storedMode() == 4; }, 10000))
        << "mode kept by the encoder: " << storedMode();
    // The sensors restart and are found and read again; the page is refreshed from them and comes
    // back at once, not when its 15 s are over.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !page.IsSkippingSensorSettings(); }, 60000));
    EXPECT_TRUE(page.isEnabled());
    EXPECT_FALSE(page.IsWaitingForDigitalInput());
    EXPECT_FALSE(page.Timers().IsArmed(TMR_MA_REENABLE));

    EXPECT_TRUE(pAngle->isChecked());
    EXPECT_FALSE(pSpeed->isChecked());
    EXPECT_FALSE(pPower->isVisibleTo(&page));

    // The angle option re-applies angle mode and writes the encoder again: mode 7.
    auto* pOption = Control<QCheckBox>(&page, 1565);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pOption->isVisibleTo(&page) && page.isEnabled(); }, 10000));
    Shot(*m_pFrame, "digital-input-angle");
    pOption->click();
    EXPECT_TRUE(page.IsWaitingForDigitalInput());
    // Without a refresh the page and the cursor come back when the 15 s are over.
    ASSERT_TRUE(page.Timers().IsArmed(TMR_MA_REENABLE));
    page.Timers().Fire(TMR_MA_REENABLE);
    EXPECT_TRUE(page.isEnabled());
    EXPECT_FALSE(page.IsWaitingForDigitalInput());
    EXPECT_TRUE(ProcessEventsUntil([&] { return storedMode() == 7; }, 10000))
        << "mode kept by the encoder: " << storedMode();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !page.IsSkippingSensorSettings(); }, 60000));

    // The measuring page offers to zero the encoder's angle at the start: its one box, captioned
    // with the group's title.
    CDlgMeasureDiagram* pDiagram =
        ShowMeasuringPageUntil([](CDlgMeasureDiagram& rPage) { return rPage.IsAngleZeroBoxShown(0); });
    ASSERT_NE(pDiagram, nullptr);
    EXPECT_FALSE(pDiagram->IsAngleZeroBoxShown(1));
    EXPECT_EQ(pDiagram->AngleZeroBoxText(0), LoadLangString(5326));
    Shot(*m_pFrame, "angle-zero-option");
    auto* pZeroBox = Control<QCheckBox>(pDiagram, 1485);
    const bool bWas = GetAngleZeroOption(0);
    pZeroBox->click();
    EXPECT_NE(GetAngleZeroOption(0), bWas);
    Close();
    hub.Stop();
}

// The power channel of a torque and encoder pair switched on with the settings page's box: the
// measuring page offers its physical-power box alone, captioned with the group's title, and the
// box shows or hides the power bar.
TEST_F(MeasureAdjustPage, PowerChannelOfThePairGetsItsBarBox)
{
    CSimHub& hub = ConnectHub(true);
    if (HasFatalFailure())
        return;
    CDlgMeasureAdjust& page = *m_pPage;
    m_pFrame->resize(1400, 1000);
    auto* pPower = Control<QCheckBox>(&page, 1566);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pPower->isVisibleTo(&page) && pPower->isEnabled(); }, 10000));
    if (!pPower->isChecked())
        pPower->click();
    ASSERT_TRUE(::IsPowerChannelOn(0));

    CDlgMeasureDiagram* pDiagram =
        ShowMeasuringPageUntil([](CDlgMeasureDiagram& rPage) { return rPage.IsPhysicalPowerBoxShown(0); });
    ASSERT_NE(pDiagram, nullptr);
    EXPECT_FALSE(pDiagram->IsPhysicalPowerBoxShown(1));
    EXPECT_FALSE(pDiagram->IsAngleZeroGroupShown()) << "the encoder measures speed";
    auto* pBarBox = Control<QCheckBox>(pDiagram, 1487);
    EXPECT_EQ(pBarBox->text(), LoadLangString(5329));
    EXPECT_EQ(pBarBox->isChecked(), IsPowerBarVisible(0));
    Shot(*m_pFrame, "physical-power-option");
    // Each click shows or hides the power bar of P1, and the box follows it.
    for (int i = 0; i < 2; ++i)
    {
        const bool bWas = IsPowerBarVisible(0);
        pBarBox->click();
        EXPECT_NE(IsPowerBarVisible(0), bWas);
        EXPECT_EQ(pBarBox->isChecked(), IsPowerBarVisible(0));
    }
    Close();
    hub.Stop();
}

// A torque and encoder pair as it comes new: neither sensor keeps a start threshold, and both keep
// their curve on Y1. After the connection the start source and every shown axis still name a
// choice of their combo: start with the button, each sensor on its own axis.
TEST_F(MeasureAdjustPage, FreshEncoderPairLeavesNoComboWithoutSelection)
{
    CSimHub& hub = ConnectHub(true);
    if (HasFatalFailure())
        return;
    CDlgMeasureAdjust& page = *m_pPage;
    const SMeasureSettings& r = page.Settings();
    EXPECT_EQ(r.iTrigStartSource, 0);
    EXPECT_EQ(r.sAxis[1].iMeasurand, 2) << "sensor 1 on Y1";
    for (int id : {1132, 1133, 1620, 1621, 1622})
    {
        auto* pCombo = Control<QComboBox>(&page, id);
        ASSERT_NE(pCombo, nullptr) << id;
        if (pCombo->count() > 0)
        {
            EXPECT_GE(pCombo->currentIndex(), 0) << "combo " << id << " has no selection";
        }
    }
    EXPECT_EQ(Control<QComboBox>(&page, 1132)->currentData().toInt(), 0);
    EXPECT_EQ(Control<QComboBox>(&page, 1621)->currentData().toInt(), 2);
    Close();
    hub.Stop();
}

// Armed with a stop after a count or a duration, the measuring page's Timer shows the time and
// the points the configuration page gives for them, each point the mean of five values at 50/s:
// 100 points last 10 s, and 5 s hold 50 points. Another language words them with its own unit
// text of the seconds, as the configuration page does.
TEST_F(MeasureAdjustPage, TheArmedTimerShowsThePlannedTimeAndPointsOfTheConfiguration)
{
    CSensorSimulator simulator; // 50/s
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    m_pFrame->SwitchLanguage(LANG_GERMAN);
    CDlgMeasureAdjust& page = *m_pPage;
    ASSERT_DOUBLE_EQ(page.Settings().dSampleInterval, 0.02);
    Type(Control<QLineEdit>(&page, 1265), QStringLiteral("5"));
    ASSERT_TRUE(Choose(Control<CKombiBox>(&page, 1132), 0));
    auto* pDiagram = m_pFrame->ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pDiagram, nullptr);
    QPushButton* pTrigger = pDiagram->Button(CDlgMeasureDiagram::IDC_TRIGGER);
    const QString strSeconds = LoadLangString(MeasureRules::IDS_UNIT_SECONDS);

    struct SCase
    {
        int iStopSource;
        int iEdit;
        const char* pszTyped;
        QString strTimer;
        const char* pszPoints;
    };
    for (const SCase& c :
         {SCase{8, 1148, "100", "10 " + strSeconds, "100"}, SCase{7, 1146, "5", "5 " + strSeconds, "50"}})
    {
        SCOPED_TRACE(c.iStopSource);
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->SwitchOperatingMode(135) || page.isVisible(); },
                                       10000));
        ASSERT_TRUE(Choose(Control<CKombiBox>(&page, 1133), c.iStopSource));
        Type(Control<QLineEdit>(&page, c.iEdit), QString::fromLatin1(c.pszTyped));
        // The sensors keep the reduction: its write has ended before the trigger is armed.
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return !page.Timers().IsArmed(CDlgMeasureAdjust::TMR_MA_RATE_NEXT) &&
                       !m_pFrame->IsBusyCursorShown() && !m_pFrame->IsWaitingForSensorWrite();
            },
            10000));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return m_pFrame->SwitchOperatingMode(138) || pDiagram->isVisible(); }, 10000));
        ASSERT_TRUE(ProcessEventsUntil([&] { return pTrigger->isEnabled(); }, 10000));
        pTrigger->click();
        ASSERT_EQ(pDiagram->RunState().bTriggerArmed, 1);
        EXPECT_EQ(pDiagram->DurationEdit()->text(), c.strTimer);
        EXPECT_EQ(Control<QLabel>(pDiagram, CDlgMeasureDiagram::IDC_POINT_COUNT)->text(),
                  QString::fromLatin1(c.pszPoints));
        EXPECT_EQ(pDiagram->MaxPoints(), QString::fromLatin1(c.pszPoints).toUInt() + 1);
        if (c.iStopSource == 8)
        {
            m_pFrame->SwitchLanguage(LANG_ENGLISH);
            EXPECT_EQ(pDiagram->DurationEdit()->text(),
                      "10 " + LoadLangString(MeasureRules::IDS_UNIT_SECONDS));
            m_pFrame->SwitchLanguage(LANG_GERMAN);
            EXPECT_EQ(pDiagram->DurationEdit()->text(), c.strTimer);
        }
        pTrigger->click();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return pDiagram->RunState().bMeasuring == 0 && pDiagram->RunState().bTriggerArmed == 0; },
            30000));
    }
    Close();
}

// A sensor keeps 100/s, a rate its stator does not offer (its list starts at 10/s). The page shows
// the first rate offered, and the next start asks the sensor for that rate: the points of a
// duration, the time of a count and the run armed with a duration stop are all counted at 10/s.
TEST_F(MeasureAdjustPage, AStoredRateNotOfferedIsCountedAtTheRateShown)
{
    SSimSensorSettings settings;
    settings.byStatorId = 4; // its rates start at 10/s
    settings.iRateIndex = 8; // 100/s
    CSensorSimulator simulator(settings);
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    const SMeasureSettings& r = page.Settings();
    // The page as the connection left it, in the language the program started with: a language
    // switch would refresh it from the sensors once more.
    auto* pRate = Control<CKombiBox>(&page, 1095);
    EXPECT_EQ(pRate->GetItemData(0), 13);
    EXPECT_EQ(pRate->currentText(), LoadLangString(5180)); // 10/s
    EXPECT_EQ(m_pFrame->ChannelSettings().m_iMeasureRateIndex, 13);
    EXPECT_DOUBLE_EQ(r.dSampleInterval, 0.1);

    // One point is a tenth of a second; one second is ten points.
    const QString strSeconds = LoadLangString(MeasureRules::IDS_UNIT_SECONDS);
    const QString strPoints = LoadLangString(5193);
    auto* pStop = Control<CKombiBox>(&page, 1133);
    ASSERT_TRUE(Choose(pStop, 8));
    Type(Control<QLineEdit>(&page, 1148), QStringLiteral("1"));
    const QString strTenth =
        g_iLanguageOffset == LANG_ENGLISH ? QStringLiteral("0.1") : QStringLiteral("0,1");
    EXPECT_EQ(Control<QLabel>(&page, 1149)->text(), strPoints + " (" + strTenth + " " + strSeconds + ")");
    ASSERT_TRUE(Choose(pStop, 7));
    Type(Control<QLineEdit>(&page, 1146), QStringLiteral("1"));
    EXPECT_EQ(Control<QLabel>(&page, 1147)->text(), strSeconds + " (10 " + strPoints + ")");
    ASSERT_TRUE(Choose(Control<CKombiBox>(&page, 1132), 0));

    // Armed, and started with Start: the run ends on its own after one second's points at 10/s.
    ASSERT_NO_FATAL_FAILURE(RunArmedUntilItEnds());
    EXPECT_EQ(DiagramPointCount(), 10);
    Close();
}

// A sensor keeps a duration stop of one second with 100/s, a rate its stator does not offer. The
// page shows 10/s, the rate the start asks for, and counts the second at that rate: the run ends
// after ten points. A slower rate chosen in the box counts the same second again: one point.
TEST_F(MeasureAdjustPage, AStoredDurationStopIsCountedAtTheRateShown)
{
    SSimSensorSettings settings;
    settings.byStatorId = 4; // its rates start at 10/s
    settings.iRateIndex = 8; // 100/s
    settings.uStopSeconds = 1;
    CSensorSimulator simulator(settings);
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    const SMeasureSettings& r = page.Settings();
    EXPECT_EQ(Control<CKombiBox>(&page, 1095)->currentText(), LoadLangString(5180)); // 10/s
    EXPECT_EQ(r.iTrigStopSource, 7);
    EXPECT_DOUBLE_EQ(r.dMeasureDuration, 1.0);
    EXPECT_DOUBLE_EQ(r.dNumberOfMeasurements, 10.0);
    EXPECT_EQ(Control<QLabel>(&page, 1147)->text(),
              LoadLangString(MeasureRules::IDS_UNIT_SECONDS) + " (10 " + LoadLangString(5193) + ")");

    ASSERT_NO_FATAL_FAILURE(RunArmedUntilItEnds());
    EXPECT_EQ(DiagramPointCount(), 10);

    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_pFrame->SwitchOperatingMode(135) || page.isVisible(); }, 10000));
    ASSERT_TRUE(Choose(Control<CKombiBox>(&page, 1095), 14)); // 1/s
    EXPECT_DOUBLE_EQ(r.dNumberOfMeasurements, 1.0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(RunArmedUntilItEnds());
    EXPECT_EQ(DiagramPointCount(), 1);
    Close();
}

// The fastest rate is offered for one channel only. A sensor keeps a duration stop of one second;
// with channel B off the fastest rate is chosen, then channel B is ticked again: the box replaces
// the rate by the fastest it offers for two channels, and the second is counted at that rate.
TEST_F(MeasureAdjustPage, ASecondChannelTickedAtTheFastestRateCountsTheDurationStopAgain)
{
    SSimSensorSettings settings;
    settings.uStopSeconds = 1;
    CSensorSimulator simulator(settings);
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    const SMeasureSettings& r = page.Settings();
    ASSERT_EQ(r.iTrigStopSource, 7);
    auto* pRate = Control<CKombiBox>(&page, 1095);
    auto* pChannelB = Control<QCheckBox>(&page, 1289);
    ASSERT_TRUE(pChannelB->isChecked());
    const int iFastestOfTwo = static_cast<int>(pRate->GetItemData(0));
    pChannelB->click();
    ASSERT_EQ(r.sChannel[1].bActive, 0);
    const int iFastest = static_cast<int>(pRate->GetItemData(0));
    ASSERT_LT(iFastest, iFastestOfTwo);
    ASSERT_TRUE(Choose(pRate, iFastest));
    ASSERT_DOUBLE_EQ(r.dNumberOfMeasurements, 1.0 / MeasureRules::SampleIntervalOfRate(iFastest));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));

    pChannelB->click();
    ASSERT_EQ(r.sChannel[1].bActive, 1);
    EXPECT_EQ(pRate->GetItemData(pRate->currentIndex()), iFastestOfTwo);
    EXPECT_DOUBLE_EQ(r.dSampleInterval, MeasureRules::SampleIntervalOfRate(iFastestOfTwo));
    EXPECT_DOUBLE_EQ(r.dMeasureDuration, 1.0);
    EXPECT_DOUBLE_EQ(r.dNumberOfMeasurements, 1.0 / MeasureRules::SampleIntervalOfRate(iFastestOfTwo));
    EXPECT_EQ(Control<QLabel>(&page, 1147)->text(),
              LoadLangString(MeasureRules::IDS_UNIT_SECONDS) + " (" +
                  QString::number(std::lround(1.0 / MeasureRules::SampleIntervalOfRate(iFastestOfTwo))) + " " +
                  LoadLangString(5193) + ")");
    Close();
}

// A new scaling, a unit and a sign chosen for a channel each put tare on in that channel's view,
// the way its button does: the button offers to take it off again ("TARA=0"), and one click does.
// The other channel's view keeps its tare off.
TEST_F(MeasureAdjustPage, ScalingUnitAndSignPutTareOnThroughTheChannelView)
{
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    m_pFrame->SwitchLanguage(LANG_GERMAN);
    const auto view = [&](int iChannel) { return m_pFrame->ChannelViewTable().View(iChannel); };
    const auto record = [&](int iChannel) -> const SChannelRecord&
    { return m_pFrame->ChannelSettings()[iChannel]; };
    ASSERT_NE(view(CHANNEL_A), nullptr);
    ASSERT_NE(view(CHANNEL_B), nullptr);
    const auto chooseAnother = [&](int iId)
    {
        auto* pCombo = Control<CKombiBox>(&page, iId);
        ASSERT_GT(pCombo->count(), 1);
        ASSERT_TRUE(Choose(pCombo, pCombo->GetItemData(pCombo->currentIndex() == 0 ? 1 : 0)));
    };
    const auto newScaling = [&](int iButton)
    {
        Control<QPushButton>(&page, iButton)->click();
        CDlgSoftwareConfig* pDialog = nullptr;
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                return (pDialog = page.findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible();
            }));
        pDialog->ReferenceEdit()->setText(QStringLiteral("2"));
        pDialog->TargetEdit()->setText(QStringLiteral("1"));
        pDialog->UnitEdit()->setText(QStringLiteral("kg"));
        pDialog->OkButton()->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return page.GetSoftwareConfigDialog() == nullptr; }));
    };
    struct SCase
    {
        const char* pszName;
        int iChannel;
        std::function<void()> change;
    };
    const SCase cases[] = {
        {"new scaling of A", CHANNEL_A, [&] { newScaling(1666); }},
        {"unit of A", CHANNEL_A, [&] { chooseAnother(1120); }},
        {"sign of A", CHANNEL_A, [&] { chooseAnother(1580); }},
        {"new scaling of B", CHANNEL_B, [&] { newScaling(1667); }},
        {"unit of B", CHANNEL_B, [&] { chooseAnother(1121); }},
        {"sign of B", CHANNEL_B, [&] { chooseAnother(1581); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const int iOther = c.iChannel == CHANNEL_A ? CHANNEL_B : CHANNEL_A;
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
        for (int iChannel : {CHANNEL_A, CHANNEL_B})
        {
            ASSERT_EQ(record(iChannel).m_bNoTare, 1) << "channel " << iChannel;
            ASSERT_EQ(view(iChannel)->TareButton()->text(), QStringLiteral("TARA")) << "channel " << iChannel;
        }
        c.change();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(record(c.iChannel).m_bNoTare, 0);
        EXPECT_EQ(view(c.iChannel)->TareButton()->text(), QStringLiteral("TARA=0"));
        EXPECT_EQ(record(iOther).m_bNoTare, 1) << "tare went on in the other channel";
        EXPECT_EQ(view(iOther)->TareButton()->text(), QStringLiteral("TARA"));
        // One click of the view's button takes it off again; a tare that went on in the other
        // channel goes off as well, so that the next case starts with both off.
        if (record(c.iChannel).m_bNoTare == 0)
        {
            view(c.iChannel)->TareButton()->click();
            EXPECT_EQ(record(c.iChannel).m_bNoTare, 1);
            EXPECT_DOUBLE_EQ(m_pFrame->ChannelValues().m_adTare[static_cast<std::size_t>(c.iChannel)], 0.0);
            EXPECT_EQ(view(c.iChannel)->TareButton()->text(), QStringLiteral("TARA"));
        }
        if (record(iOther).m_bNoTare == 0)
            view(iOther)->TareButton()->click();
    }
    Close();
}

// A unit chosen for channel A turns every number its view shows into that unit: value, tare,
// minimum and maximum, checked against what the sensor holds (1234 of the 30000 digits of its
// 5 N·m) and the factors of the torque units (1 N·m = 100 cN·m = 0.001 kN·m = 0.7375621 lbf·ft).
// A tare put on at the measuring page keeps its offset in the new unit; with tare off, the change
// puts it on at the value shown. Minimum and maximum start again (at that value when the change
// put tare on, else "---" until the next reading); the next reading, of another load, is value,
// minimum and maximum in the new unit. N·m chosen again brings the tare back.
TEST_F(MeasureAdjustPage, AUnitChosenForAChannelShowsEveryNumberOfItsViewInThatUnit)
{
    CSensorSimulator simulator;
    simulator.SetRisingLoad(false);
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    m_pFrame->SwitchLanguage(LANG_ENGLISH);
    const SChannelRecord& record = m_pFrame->ChannelSettings()[CHANNEL_A];
    const CChannelValues& values = m_pFrame->ChannelValues();
    CAFormChannelX* pView = m_pFrame->ChannelViewTable().View(CHANNEL_A);
    ASSERT_NE(pView, nullptr);
    auto* pUnit = Control<CKombiBox>(&page, 1120);
    ASSERT_EQ(record.m_iUnitIndex, 1) << "the sensor keeps N·m";
    // Four decimals, so that even kN·m shows digits.
    ASSERT_TRUE(Choose(Control<CKombiBox>(&page, 1101), 4));
    const auto nm = [](int nDigits) { return nDigits / 30000.0 * 5.0; };

    struct SShown
    {
        double dValue, dTare, dMinimum, dMaximum;
    };
    const auto near = [](double d, double dExpected) { return std::abs(d - dExpected) < 1e-9; };
    const std::size_t a = CHANNEL_A;
    // Minimum and maximum that started again and have taken no value yet: the field reads "---".
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // The numbers of the four fields, and with a unit their texts too.
    const auto shows = [&](const SShown& s, const QString& strUnit = QString())
    {
        const std::array<std::pair<EChannelField, double>, 4> fields{{{EChannelField::Value, s.dValue},
                                                                      {EChannelField::Tare, s.dTare},
                                                                      {EChannelField::Minimum, s.dMinimum},
                                                                      {EChannelField::Maximum, s.dMaximum}}};
        if (!strUnit.isEmpty())
            for (const auto& [eField, dExpected] : fields)
                if (!std::isnan(dExpected) &&
                    pView->Field(eField)->text() !=
                        QString::number(dExpected, 'f', 4) + QLatin1Char(' ') + strUnit)
                    return false;
        for (const auto& [eField, dExpected] : fields)
            if (std::isnan(dExpected) && !pView->Field(eField)->text().startsWith(QStringLiteral("---")))
                return false;
        const auto extreme = [&](double d, double dExpected, double dReset)
        { return std::isnan(dExpected) ? d == dReset : near(d, dExpected); };
        return near(values.m_adValue[a], s.dValue) && near(values.m_adTare[a], s.dTare) &&
               extreme(values.m_adMinimum[a], s.dMinimum, CChannelValues::kMinimumReset) &&
               extreme(values.m_adMaximum[a], s.dMaximum, CChannelValues::kMaximumReset);
    };
    const auto shown = [&]
    {
        std::string str;
        for (EChannelField eField :
             {EChannelField::Value, EChannelField::Tare, EChannelField::Minimum, EChannelField::Maximum})
            str += " \"" + pView->Field(eField)->text().toStdString() + "\"";
        return str;
    };
    CDlgMeasureDiagram* pDiagram = nullptr;
    const auto showMeasuringPage = [&]
    {
        pDiagram = ShowMeasuringPageUntil(
            [](CDlgMeasureDiagram& rPage)
            { return rPage.Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT)->isEnabled(); });
        return pDiagram != nullptr;
    };
    // The sensor is read until the view shows what is expected: a field takes at most one new
    // text per 100 ms, so a reading that came sooner leaves the text for the next one.
    const auto readUntil = [&](const std::function<bool()>& bShown)
    {
        QElapsedTimer sinceShot;
        sinceShot.start();
        return ProcessEventsUntil(
            [&]
            {
                if (bShown())
                    return true;
                QPushButton* pShot = pDiagram->Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT);
                if (sinceShot.elapsed() > 300 && pShot->isEnabled())
                {
                    pShot->click();
                    sinceShot.restart();
                }
                return false;
            },
            30000);
    };
    const auto showSettingsPage = [&] {
        return ProcessEventsUntil([&] { return m_pFrame->SwitchOperatingMode(135) || page.isVisible(); },
                                  10000);
    };
    const QString strNm = QStringLiteral("N·m");

    struct SCase
    {
        int iUnit;
        const char* pszUnit;
        double dPerNm;
        bool bTared;
    };
    for (const SCase& c : {SCase{2, "cN·m", 100.0, false}, SCase{2, "cN·m", 100.0, true},
                           SCase{0, "kN·m", 0.001, true}, SCase{6, "lbf·ft", 0.7375621, true}})
    {
        SCOPED_TRACE(std::string(c.pszUnit) + (c.bTared ? ", tared" : ", tare off"));
        const QString strUnit = QString::fromUtf8(c.pszUnit);
        // On the measuring page: tare off, the sensor read, minimum and maximum reset, and tare
        // on where the case has it.
        ASSERT_TRUE(showMeasuringPage());
        if (record.m_bNoTare == 0)
            pView->TareButton()->click();
        ASSERT_TRUE(readUntil([&] { return near(values.m_adValue[a], nm(1234)); })) << shown();
        pView->OnBnClickedMinReset();
        pView->OnBnClickedMaxReset();
        ASSERT_TRUE(shows({nm(1234), 0.0, nm(1234), nm(1234)})) << shown();
        if (c.bTared)
        {
            pView->TareButton()->click();
            ASSERT_TRUE(near(values.m_adValue[a], 0.0) && near(values.m_adTare[a], nm(1234))) << shown();
        }

        ASSERT_TRUE(showSettingsPage());
        ASSERT_TRUE(Choose(pUnit, c.iUnit));
        EXPECT_EQ(pUnit->currentText(), strUnit);
        EXPECT_EQ(record.m_bNoTare, 0) << "the unit's change leaves tare off";
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                // The tare the change switches on is taken from the value shown, which is then
                // minimum and maximum; a tare that was on leaves them waiting for the next value.
                const double dExtreme = c.bTared ? kNone : 0.0;
                return shows({0.0, nm(1234) * c.dPerNm, dExtreme, dExtreme}, strUnit);
            },
            5000))
            << "after the change:" << shown();

        // Another load, read when the measuring page shows: minimum and maximum start there.
        simulator.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(3702, 1500); });
        ASSERT_TRUE(showMeasuringPage());
        const double dLoad = (nm(3702) - nm(1234)) * c.dPerNm;
        EXPECT_TRUE(readUntil(
            [&] {
                return shows({dLoad, nm(1234) * c.dPerNm, dLoad, dLoad}, strUnit);
            }))
            << "another load:" << shown();
        simulator.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(1234, 1500); });

        // N·m again: the tare is the sensor's value once more.
        ASSERT_TRUE(showSettingsPage());
        ASSERT_TRUE(Choose(pUnit, 1));
        const double dLoadNm = nm(3702) - nm(1234);
        EXPECT_TRUE(ProcessEventsUntil(
            [&] {
                return shows({dLoadNm, nm(1234), kNone, kNone}, strNm);
            },
            5000))
            << "N·m again:" << shown();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
    }

    // The sign follows the same rule with the tare on: "-" turns the tared value round, its size
    // kept, the tare with it; "+" brings both back. The next reading of the same load agrees.
    auto* pSign = Control<CKombiBox>(&page, 1580);
    const double dLoadNm = nm(3702) - nm(1234);
    for (const int iSign : {1, 0})
    {
        SCOPED_TRACE(iSign == 1 ? "sign -" : "sign +");
        const double dTurn = iSign == 1 ? -1.0 : 1.0;
        ASSERT_TRUE(showSettingsPage());
        ASSERT_TRUE(Choose(pSign, iSign));
        EXPECT_TRUE(ProcessEventsUntil(
            [&]
            {
                return shows({dTurn * dLoadNm, dTurn * nm(1234), kNone, kNone}) &&
                       pView->Field(EChannelField::Value)->text() ==
                           FormatNumber(dTurn * dLoadNm, 4) + QStringLiteral(" N·m");
            },
            5000))
            << "after the sign:" << shown();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
        simulator.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(3702, 1500); });
        ASSERT_TRUE(showMeasuringPage());
        EXPECT_TRUE(readUntil(
            [&] {
                return near(values.m_adValue[a], dTurn * dLoadNm) &&
                       near(values.m_adTare[a], dTurn * nm(1234));
            }))
            << "read again:" << shown();
    }
    Close();
}

// A new scaling is followed by one reading of the sensor. A single shot shows channel A's value;
// the load changes; a new scaling puts tare on with the value shown, which the view then shows as
// 0. Half a second after the OK the sensor is read once, and the view shows the new value less
// the tare.
TEST_F(MeasureAdjustPage, ANewScalingIsFollowedByOneReadingOfTheSensor)
{
    CSensorSimulator simulator;
    simulator.SetRisingLoad(false); // channel A sends 1234 of the 30000 digits of its 5 N·m
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    m_pFrame->SwitchLanguage(LANG_ENGLISH);
    CAFormChannelX* pView = m_pFrame->ChannelViewTable().View(CHANNEL_A);
    ASSERT_NE(pView, nullptr);
    const QLineEdit* pValue = pView->Field(EChannelField::Value);
    const QLineEdit* pTare = pView->Field(EChannelField::Tare);
    const auto digitsText = [](int nDigits)
    { return QString::number(nDigits / 30000.0 * 5.0, 'f', 2) + QStringLiteral(" N·m"); };

    CDlgMeasureDiagram* pDiagram =
        ShowMeasuringPageUntil([](CDlgMeasureDiagram& rPage)
                               { return rPage.Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT)->isEnabled(); });
    ASSERT_NE(pDiagram, nullptr);
    pDiagram->Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return pValue->text() == digitsText(1234); }, 10000))
        << pValue->text().toStdString();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_pFrame->SwitchOperatingMode(135) || page.isVisible(); }, 10000));
    simulator.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(3702, 1500); });

    // The full scale of 5 N·m is 10 kX.
    Control<QPushButton>(&page, 1666)->click();
    CDlgSoftwareConfig* pDialog = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        { return (pDialog = page.findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible(); }));
    pDialog->ReferenceEdit()->setText(QStringLiteral("5"));
    pDialog->TargetEdit()->setText(QStringLiteral("10"));
    pDialog->UnitEdit()->setText(QStringLiteral("kX"));
    const std::size_t nBefore = simulator.Requests().size();
    pDialog->OkButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page.GetSoftwareConfigDialog() == nullptr; }));

    // Nothing else asks the sensor for values while the configuration page is shown.
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            const std::vector<SSimRequest> requests = simulator.Requests();
            return std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(nBefore), requests.end(),
                               [](const SSimRequest& request)
                               { return request.byCode == TERSEND_READ_VALUES; });
        }))
        << "the sensor was not read after the new scaling";
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return pValue->text() == digitsText(3702 - 1234) && pTare->text() == digitsText(1234); }, 5000))
        << "channel A shows " << pValue->text().toStdString() << " with tare " << pTare->text().toStdString();
    Close();
}

// A new rate chosen right after a new scaling is written while the reading that follows the
// scaling is due, and the sensor is slow to acknowledge it: the reading waits until the rate is
// acknowledged, so the acknowledgement ends the write, and the sensor is still read once.
TEST_F(MeasureAdjustPage, TheReadingAfterAScalingWaitsForARateWriteToEnd)
{
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    Control<QPushButton>(&page, 1666)->click();
    CDlgSoftwareConfig* pDialog = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return (pDialog = page.findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible(); }));
    pDialog->TargetEdit()->setText(QStringLiteral("10"));
    pDialog->UnitEdit()->setText(QStringLiteral("kX"));
    pDialog->OkButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->COM_IsSoftwareConfigWriteUnanswered(); }));
    const auto readsSince = [&](std::size_t nFrom)
    {
        const std::vector<SSimRequest> requests = simulator.Requests();
        return std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(std::min(nFrom, requests.size())),
                             requests.end(),
                             [](const SSimRequest& request) { return request.byCode == TERSEND_READ_VALUES; });
    };
    simulator.DelayAnswersTo(TERSEND_WRITE_BLOCK, std::chrono::milliseconds(1500));
    const std::size_t nBefore = simulator.Requests().size();
    // Value requests the sensor received after the rate's write (one the program sent before the
    // write may still be on its way when the rate is chosen on a busy machine).
    const auto readsAfterTheRateWrite = [&]
    {
        const std::vector<SSimRequest> requests = simulator.Requests();
        const auto itWrite =
            std::find_if(requests.begin() + static_cast<std::ptrdiff_t>(std::min(nBefore, requests.size())),
                         requests.end(), [](const SSimRequest& request) { return request.byCode == TERSEND_WRITE_BLOCK; });
        return std::count_if(itWrite, requests.end(),
                             [](const SSimRequest& request) { return request.byCode == TERSEND_READ_VALUES; });
    };
    auto* pRate = Control<CKombiBox>(&page, 1095);
    ASSERT_TRUE(Choose(pRate, static_cast<int>(pRate->GetItemData(pRate->currentIndex() + 1))));
    ASSERT_TRUE(m_pFrame->IsWaitingForSensorWrite());

    // Looked at while the write still waits: what the sensor has received by then was sent during
    // the wait.
    std::ptrdiff_t nReadsDuringTheWait = 0;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            const std::ptrdiff_t nReads = readsAfterTheRateWrite();
            if (!m_pFrame->IsWaitingForSensorWrite())
                return true;
            nReadsDuringTheWait = nReads;
            return false;
        },
        10000));
    EXPECT_EQ(nReadsDuringTheWait, 0) << "the sensor was read while the rate was written";
    EXPECT_FALSE(m_pFrame->COM_IsSoftwareConfigWriteUnanswered());
    EXPECT_TRUE(ProcessEventsUntil([&] { return readsSince(nBefore) > 0; }, 5000))
        << "the sensor was not read after the new scaling";
    simulator.DelayAnswersTo(TERSEND_WRITE_BLOCK, std::chrono::milliseconds(0));
    Close();
}

// A single shot taken while a new rate waits for the sensor's acknowledgement takes the link over:
// the acknowledgement no longer ends the wait, which still ends after its bound, so the pages
// switch again.
TEST_F(MeasureAdjustPage, ASingleShotDuringARateWriteDoesNotHoldThePagesForGood)
{
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    auto* pDiagram = m_pFrame->ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pDiagram, nullptr);
    simulator.DelayAnswersTo(TERSEND_WRITE_BLOCK, std::chrono::milliseconds(1000));
    auto* pRate = Control<CKombiBox>(&page, 1095);
    ASSERT_TRUE(Choose(pRate, static_cast<int>(pRate->GetItemData(pRate->currentIndex() + 1))));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->COM_IsSoftwareConfigWriteUnanswered(); }));
    pDiagram->Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT)->click();

    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            m_pFrame->SwitchOperatingMode(138);
            return m_pFrame->GetOperatingMode() == 138;
        },
        10000))
        << "busy " << m_pFrame->IsBusyCursorShown() << ", link state " << m_pFrame->COM_GetState();
    simulator.DelayAnswersTo(TERSEND_WRITE_BLOCK, std::chrono::milliseconds(0));
    Close();
}

// A filter chosen right after a new scaling is written while the reading that follows the scaling
// is due: the reading waits until the sensors are back from their restart, so the write ends, the
// page can be left, and the sensors are still read once.
TEST_F(MeasureAdjustPage, TheReadingAfterAScalingWaitsForAFilterWriteToEnd)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.bAnnounceRestart = true;
    // The sub-units are back from the restart that follows the filter write long after the reading
    // was due.
    settings.restartDelay = std::chrono::milliseconds(2500);
    CSimHub& hub = ConnectHub(settings);
    if (HasFatalFailure())
        return;
    CDlgMeasureAdjust& page = *m_pPage;
    Control<QPushButton>(&page, 1666)->click();
    CDlgSoftwareConfig* pDialog = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        { return (pDialog = page.findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible(); }));
    pDialog->TargetEdit()->setText(QStringLiteral("10"));
    pDialog->UnitEdit()->setText(QStringLiteral("kX"));
    pDialog->OkButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page.GetSoftwareConfigDialog() == nullptr; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsWaitingForSensorWrite(); }));
    const auto readsOfUnit = [&](int iUnit)
    {
        int n = 0;
        for (const SSimRequest& request : hub.Requests(iUnit))
            n += request.byCode == TERSEND_READ_VALUES ? 1 : 0;
        return n;
    };
    const int nReads0 = readsOfUnit(0);
    const int nReads1 = readsOfUnit(1);
    ASSERT_TRUE(Choose(Control<CKombiBox>(&page, 1451), 1));
    ASSERT_EQ(page.GetLowPassHz(0, 0), 300);
    ASSERT_EQ(m_pFrame->LinkView().m_bBlockTransferPending, 1);

    EXPECT_TRUE(ProcessEventsUntil([&] { return m_pFrame->LinkView().m_bBlockTransferPending == 0; }, 15000))
        << "link state " << m_pFrame->COM_GetState();
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return readsOfUnit(0) > nReads0 && readsOfUnit(1) > nReads1; }, 10000))
        << "the sensors were not read after the new scaling";
    EXPECT_TRUE(ProcessEventsUntil([&] { return m_pFrame->COM_GetState() == ZM_STOP_MEASURE; }, 5000))
        << "link state " << m_pFrame->COM_GetState();
    hub.WithUnit(0,
                 [](CSimSensor& rSensor)
                 {
                     const std::string block =
                         rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value_or("");
                     ASSERT_GT(block.size(), 14u);
                     EXPECT_EQ(static_cast<uint8_t>(block[13]) * 256 + static_cast<uint8_t>(block[14]), 300);
                 });
    Close();
    hub.Stop();
}

// A scaling confirmed while the sensor restarts after a filter write is held back until the sensor
// is back: the sensor ends with both the filter and the new scaling, it is read once more, and the
// page can be left. One sensor, and the first of the two sub-units of an interface.
void ConfirmScalingDuringFilterRestart(CMainFrame& rFrame, CDlgMeasureAdjust& rPage,
                                       const std::function<std::vector<SSimRequest>()>& requests,
                                       const std::function<std::string(uint8_t)>& storedBlock)
{
    ASSERT_TRUE(Choose(Control<CKombiBox>(&rPage, 1451), 1));
    ASSERT_EQ(rPage.GetLowPassHz(0, 0), 300);
    // The filter is acknowledged and the sensor told to restart; then the scaling is confirmed.
    ASSERT_TRUE(ProcessEventsUntil([&] { return rFrame.COM_GetState() == ZM_CNFG_NEW_LOW_PASS_IS_SETTED; }, 10000))
        << "link state " << rFrame.COM_GetState();
    Control<QPushButton>(&rPage, 1666)->click();
    CDlgSoftwareConfig* pDialog = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return (pDialog = rPage.findChild<CDlgSoftwareConfig*>()) != nullptr && pDialog->isVisible(); }));
    pDialog->TargetEdit()->setText(QStringLiteral("10"));
    pDialog->UnitEdit()->setText(QStringLiteral("kX"));
    pDialog->OkButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return rPage.GetSoftwareConfigDialog() == nullptr; }));
    const std::size_t nBefore = requests().size();

    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return storedBlock(TERSEND_BLOCKNR_STATOR_SW_CONFIG).find("kX") != std::string::npos; }, 15000))
        << "the sensor did not get the new scaling; link state " << rFrame.COM_GetState();
    const std::string strOperation = storedBlock(TERSEND_BLOCKNR_STATOR_OPERATION);
    ASSERT_GT(strOperation.size(), 14u);
    EXPECT_EQ(static_cast<uint8_t>(strOperation[13]) * 256 + static_cast<uint8_t>(strOperation[14]), 300);
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            const std::vector<SSimRequest> now = requests();
            return std::any_of(now.begin() + static_cast<std::ptrdiff_t>(nBefore), now.end(),
                               [](const SSimRequest& r) { return r.byCode == TERSEND_READ_VALUES; });
        },
        10000))
        << "the sensor was not read after the new scaling";
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            rFrame.SwitchOperatingMode(138);
            return rFrame.GetOperatingMode() == 138;
        },
        10000))
        << "the page switch is still refused; link state " << rFrame.COM_GetState() << ", write pending "
        << static_cast<int>(rFrame.LinkView().m_bBlockTransferPending);
}

TEST_F(MeasureAdjustPage, AScalingConfirmedDuringAFilterRestartReachesTheSensor)
{
    SSimSensorSettings settings;
    settings.byStatorRev = 7; // offers the filters of both channels
    CSensorSimulator simulator(settings);
    simulator.SetRestartDelay(std::chrono::milliseconds(2500));
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    ConfirmScalingDuringFilterRestart(
        *m_pFrame, *m_pPage, [&] { return simulator.Requests(); },
        [&](uint8_t byBlock)
        {
            std::string strBlock;
            simulator.WithSensor([&](CSimSensor& rSensor) { strBlock = rSensor.StoredBlock(byBlock).value_or(""); });
            return strBlock;
        });
    Close();
}

TEST_F(MeasureAdjustPage, AScalingConfirmedDuringAFilterRestartReachesTheInterfacesSensor)
{
    SSimHubSettings settings;
    settings.nUnits = 2;
    settings.bAnnounceRestart = true;
    settings.restartDelay = std::chrono::milliseconds(2500);
    CSimHub& hub = ConnectHub(settings);
    if (HasFatalFailure())
        return;
    ConfirmScalingDuringFilterRestart(
        *m_pFrame, *m_pPage, [&] { return hub.Requests(0); },
        [&](uint8_t byBlock)
        {
            std::string strBlock;
            hub.WithUnit(0, [&](CSimSensor& rSensor) { strBlock = rSensor.StoredBlock(byBlock).value_or(""); });
            return strBlock;
        });
    Close();
    hub.Stop();
}

// A filter written to a sensor that has fallen silent is never acknowledged: the wait for it ends
// after its bound with a message, and the pages can be switched again.
TEST_F(MeasureAdjustPage, AWriteTheSensorNeverAcknowledgesEndsWithAMessage)
{
    SSimSensorSettings sensorSettings;
    sensorSettings.byStatorRev = 7; // offers the filters of both channels
    CSensorSimulator simulator(sensorSettings);
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    m_pFrame->SwitchLanguage(LANG_ENGLISH);
    CDlgMeasureAdjust& page = *m_pPage;
    simulator.Stall();
    ASSERT_TRUE(Choose(Control<CKombiBox>(&page, 1451), 1));
    ASSERT_EQ(m_pFrame->LinkView().m_bBlockTransferPending, 1);
    m_pFrame->SwitchOperatingMode(138);
    EXPECT_EQ(m_pFrame->GetOperatingMode(), 135);

    EXPECT_TRUE(ProcessEventsUntil([&] { return m_pFrame->LinkView().m_bBlockTransferPending == 0; },
                                   static_cast<int>(CComPort::BLOCK_WRITE_WAIT_MS) + 10000))
        << "link state " << m_pFrame->COM_GetState();
    EXPECT_TRUE(ProcessEventsUntil([&] { return BoxTextsContain(*m_pBoxes, "did not confirm the change"); }))
        << m_pBoxes->Boxes().size() << " boxes, the last: "
        << (m_pBoxes->Boxes().empty() ? std::string() : m_pBoxes->Boxes().back().strText.toStdString());
    EXPECT_TRUE(ProcessEventsUntil(
        [&]
        {
            m_pFrame->SwitchOperatingMode(138);
            return m_pFrame->GetOperatingMode() == 138;
        },
        5000));
    simulator.Resume();
    Close();
}

// A unit changed and accepted in the measurement settings before any value was read, then the
// measuring page: the tare the unit switched on tares the first value read, so the value reads 0 and
// the first click of the button visibly takes the tare off, as every click changes the tare.
TEST_F(MeasureAdjustPage, TheFirstTareAfterAcceptTares)
{
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    m_pFrame->SwitchLanguage(LANG_GERMAN);
    CAFormChannelX* pView = m_pFrame->ChannelViewTable().View(CHANNEL_A);
    ASSERT_NE(pView, nullptr);
    const SChannelRecord& rRecord = m_pFrame->ChannelSettings()[CHANNEL_A];
    auto* pUnit = Control<CKombiBox>(&page, 1120);
    ASSERT_GT(pUnit->count(), 1);
    ASSERT_TRUE(Choose(pUnit, pUnit->GetItemData(pUnit->currentIndex() == 0 ? 1 : 0)));
    auto* pAccept = Control<QPushButton>(&page, 1460);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAccept->isVisible() && pAccept->isEnabled(); }));
    pAccept->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown() && pAccept->isHidden(); }, 10000));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            m_pFrame->SwitchOperatingMode(138);
            return m_pFrame->GetOperatingMode() == 138;
        },
        10000));
    // The unit put tare on before the channel had a value in it: the first value read, that of the
    // reading the page takes when shown, is the tare.
    const double& rTare = m_pFrame->ChannelValues().m_adTare[CHANNEL_A];
    EXPECT_TRUE(ProcessEventsUntil([&] { return rTare != 0.0; })) << "a tare that is on tares the value read";
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !m_pFrame->IsBusyCursorShown() && m_pFrame->COM_GetState() == ZM_STOP_MEASURE; }, 10000));
    EXPECT_EQ(rRecord.m_bNoTare, 0);
    EXPECT_EQ(pView->TareButton()->text(), QStringLiteral("TARA=0"));
    // Each click changes the tare: off, and on again with the value of the moment.
    pView->TareButton()->click();
    EXPECT_EQ(pView->TareButton()->text(), QStringLiteral("TARA"));
    EXPECT_EQ(rTare, 0.0);
    pView->TareButton()->click();
    EXPECT_EQ(pView->TareButton()->text(), QStringLiteral("TARA=0"));
    EXPECT_NE(rTare, 0.0);
    Close();
}

// The diagram names the Y axes of the measurement settings whenever it shows: in a program started
// on the measuring page (where the user quit it), as soon as the sensor is connected, and right
// after the settings changed what Y1 shows, before any run or arming.
TEST_F(MeasureAdjustPage, TheDiagramNamesItsYAxesWheneverItShows)
{
    {
        CProfileStore profile;
        profile.WriteProfileString(QStringLiteral("Version"), QStringLiteral("Version"),
                                   CTq7App::VersionForProfile());
        profile.WriteProfileInt(QStringLiteral("AllViewState\\Configs"), QStringLiteral("ActivDisplayMenu"), 138);
        ASSERT_TRUE(profile.Flush());
    }
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    m_pPorts = std::make_unique<CScopedVariable>(
        "TQ7_EXTRA_PORTS", (simulator.SlavePath() + "=Tervik USB sensor interface port").c_str());
    m_pApp = std::make_unique<CTq7App>();
    ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    m_pFrame = m_pApp->MainFrame();
    CMainFrame& frame = *m_pFrame;
    auto* pForm = frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            m_pPage = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
            pForm = frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
            return m_pPage != nullptr && pForm != nullptr && frame.LinkView().m_nCountActivePorts == 1 &&
                   m_pPage->HoldsSettingsOfSensor(0) && !frame.IsBusyCursorShown() &&
                   frame.COM_GetState() == ZM_STOP_MEASURE;
        },
        60000));
    ASSERT_EQ(frame.GetOperatingMode(), 138);
    const auto yTitle = [&](int i) { return pForm->GraphWnd()->Graph()->GetYAxis(i).GetLabel(); };
    const SMeasureSettings& r = m_pPage->Settings();
    ASSERT_EQ(r.sAxis[1].iMeasurand, 2) << "Y1 shows channel A";
    const QString strA = pForm->GetChannelCaption(2, true);
    EXPECT_TRUE(ProcessEventsUntil([&] { return yTitle(0) == strA; })) << yTitle(0).toStdString();

    // Y1 switched off, and set to channel A again, in the measurement settings.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            frame.SwitchOperatingMode(135);
            return frame.GetOperatingMode() == 135;
        },
        10000));
    auto* pY1 = Control<CKombiBox>(m_pPage, 1621);
    ASSERT_NE(pY1, nullptr);
    for (int iMeasurand : {0, 2})
    {
        ASSERT_TRUE(Choose(pY1, iMeasurand));
        ASSERT_EQ(r.sAxis[1].iMeasurand, iMeasurand);
        EXPECT_TRUE(ProcessEventsUntil([&] { return yTitle(0) == (iMeasurand == 2 ? strA : QString()); }))
            << iMeasurand << ": " << yTitle(0).toStdString();
    }
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            frame.SwitchOperatingMode(138);
            return frame.GetOperatingMode() == 138;
        },
        10000));
    EXPECT_EQ(yTitle(0), strA);
    Close();
}

// The measuring page names the rate the sensor keeps. A rate chosen in the settings that the sensor
// has not acknowledged yet, or refused, is not the sensor's: the page goes on naming the one it
// keeps, and names the new one once the sensor has acknowledged it.
TEST_F(MeasureAdjustPage, TheMeasuringPageNamesTheRateTheSensorKeeps)
{
    CSensorSimulator simulator; // keeps 50/s
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    ASSERT_NO_FATAL_FAILURE(Connect(simulator.SlavePath() + "=Tervik USB sensor interface port", 1));
    CDlgMeasureAdjust& page = *m_pPage;
    auto* pDiagram = m_pFrame->ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pDiagram, nullptr);
    auto* pRateText = pDiagram->findChild<QLabel*>(QStringLiteral("1245"));
    ASSERT_NE(pRateText, nullptr);
    auto* pRate = Control<CKombiBox>(&page, 1095);
    const auto named = [](int iRate)
    { return LoadLangString(5151) + ": " + LoadLangString(MeasureRules::GetMeasureRateTextId(iRate)); };
    const auto show = [&](int iMode)
    {
        return ProcessEventsUntil(
            [&]
            {
                m_pFrame->SwitchOperatingMode(iMode);
                return m_pFrame->GetOperatingMode() == iMode;
            },
            10000);
    };
    int iKept = static_cast<int>(pRate->GetItemData(pRate->currentIndex()));
    ASSERT_EQ(iKept, 9);
    ASSERT_TRUE(show(138));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pRateText->text() == named(iKept); }))
        << pRateText->text().toStdString();

    struct SCase
    {
        const char* pszName;
        std::function<void()> withhold; // the sensor does not take the next write
        std::function<void()> release;  // the sensor takes writes again
    };
    const SCase cases[] = {
        {"not yet acknowledged", [&] { simulator.HoldAnswers(); }, [&] { simulator.ReleaseAnswers(); }},
        {"refused", [&] { simulator.WithSensor([](CSimSensor& s) { s.RefuseBlockWrites(true); }); },
         [&] { simulator.WithSensor([](CSimSensor& s) { s.RefuseBlockWrites(false); }); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(show(135));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
        const int iNew = static_cast<int>(pRate->GetItemData(pRate->currentIndex() == 0 ? 1 : 0));
        ASSERT_NE(iNew, iKept);
        c.withhold();
        ASSERT_TRUE(Choose(pRate, iNew));
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->COM_IsSoftwareConfigWriteUnanswered(); }));
        ASSERT_TRUE(show(138));
        EXPECT_EQ(pRateText->text(), named(iKept));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
        EXPECT_EQ(pRateText->text(), named(iKept));
        c.release();
        // Chosen again once the sensor takes writes, the rate is the sensor's.
        ASSERT_TRUE(show(135));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
        ASSERT_TRUE(Choose(pRate, iKept));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsBusyCursorShown(); }, 10000));
        ASSERT_TRUE(Choose(pRate, iNew));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return !m_pFrame->IsBusyCursorShown() && !m_pFrame->COM_IsSoftwareConfigWriteUnanswered(); },
            10000));
        // Named at the acknowledgement, not only when the page is shown again.
        EXPECT_EQ(pRateText->text(), named(iNew));
        ASSERT_TRUE(show(138));
        EXPECT_TRUE(ProcessEventsUntil([&] { return pRateText->text() == named(iNew); }))
            << pRateText->text().toStdString();
        iKept = iNew;
    }
    Close();
}

// A start without a sensor shows the channel rows of no sensor: nothing ticked, no unit, no scaling.
// A sensor plugged in fills them; pulled out between runs it leaves the rows of no sensor again (the
// channel records it filled are reset too), also after the page was left and shown again; plugged
// in again it fills them as the first time.
TEST_F(MeasureAdjustPage, ALostSensorLeavesTheChannelRowsOfNoSensorUntilItIsBack)
{
    const std::string strLink = m_home.Path().toStdString() + "/tq7-lost";
    m_pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS",
                                                 (strLink + "=Tervik USB sensor interface port").c_str());
    m_pApp = std::make_unique<CTq7App>();
    ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
    m_pFrame = m_pApp->MainFrame();
    CMainFrame& frame = *m_pFrame;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            m_pPage = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
            // The start-up search is over: the start-up dialog offers to search again.
            CDlgStartUp* pDialog = frame.StartUpDialog();
            const auto* pAgain = pDialog != nullptr
                                     ? pDialog->findChild<QWidget*>(
                                           QStringLiteral("Control%1").arg(CDlgStartUp::IDC_SEARCH_AGAIN))
                                     : nullptr;
            return m_pPage != nullptr && !frame.IsFrameInitPending() && pAgain != nullptr &&
                   pAgain->isVisible() && frame.COM_GetState() == ZM_STOP_MEASURE &&
                   !frame.IsBusyCursorShown();
        },
        60000))
        << "init " << frame.IsFrameInitPending() << ", start-up dialog "
        << (frame.StartUpDialog() != nullptr && frame.StartUpDialog()->isVisible()) << ", link state "
        << frame.COM_GetState() << ", busy " << frame.IsBusyCursorShown();
    // The page the user sees, as he chooses it.
    const auto showMode = [&](int iMode)
    {
        return ProcessEventsUntil(
            [&]
            {
                frame.SwitchOperatingMode(iMode);
                return frame.GetOperatingMode() == iMode;
            },
            10000);
    };
    const auto showSettings = [&] { return showMode(135); };
    // Without a sensor the measuring page names no rate, in every language, as no serial number.
    auto* pDiagram = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pDiagram, nullptr);
    auto* pRateText = pDiagram->findChild<QLabel*>(QStringLiteral("1245"));
    ASSERT_NE(pRateText, nullptr);
    const auto rateNamed = [&](const QString& strRate)
    { return ProcessEventsUntil([&] { return pRateText->text() == LoadLangString(5151) + ": " + strRate; }); };
    ASSERT_TRUE(showMode(138));
    const int iLanguage = frame.GetLanguageOffset();
    for (int iOffset : {LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH, iLanguage})
    {
        frame.SwitchLanguage(iOffset);
        EXPECT_TRUE(rateNamed(QStringLiteral("n.a."))) << iOffset << ": " << pRateText->text().toStdString();
    }
    ASSERT_TRUE(showSettings());
    const SChannelRowsShown noSensor = ChannelRowsShown(*m_pPage);
    for (std::size_t r = 0; r < 4; ++r)
    {
        EXPECT_FALSE(noSensor.abChecked[r]) << DescribeChannelRows(noSensor);
        EXPECT_TRUE(noSensor.astrUnits[r].isEmpty()) << DescribeChannelRows(noSensor);
        EXPECT_FALSE(noSensor.abScalingEnabled[r]) << DescribeChannelRows(noSensor);
    }

    // Plugged in: the desktop reports the port, the sensor is connected and fills the rows.
    const auto plugIn = [&](CSensorSimulator& rSim)
    {
        std::string strError;
        if (!rSim.Start(&strError, strLink))
            return ::testing::AssertionFailure() << strError;
        SDeviceEvent arrival;
        arrival.bArrival = true;
        arrival.strDeviceNode = strLink;
        CHandFedDeviceSource::Deliver(arrival);
        if (!ProcessEventsUntil(
                [&]
                {
                    return frame.LinkView().m_nCountActivePorts == 1 &&
                           frame.COM_GetState() == ZM_STOP_MEASURE && m_pPage->HoldsSettingsOfSensor(0) &&
                           !frame.IsBusyCursorShown() && !frame.IsWaitingForSensorWrite();
                },
                60000))
            return ::testing::AssertionFailure() << "not connected, link state " << frame.COM_GetState();
        return ::testing::AssertionSuccess();
    };
    CSensorSimulator first;
    ASSERT_TRUE(plugIn(first));
    ASSERT_TRUE(showSettings());
    const SChannelRowsShown withSensor = ChannelRowsShown(*m_pPage);
    ASSERT_TRUE(withSensor.abChecked[0]) << DescribeChannelRows(withSensor);
    ASSERT_TRUE(withSensor.astrUnits[0].contains(QStringLiteral("N·m"))) << DescribeChannelRows(withSensor);
    ASSERT_TRUE(withSensor.abScalingEnabled[0]) << DescribeChannelRows(withSensor);
    EXPECT_TRUE(rateNamed(LoadLangString(MeasureRules::GetMeasureRateTextId(9)))) << pRateText->text().toStdString();

    // Pulled out between runs: only its failing reads tell.
    first.Unplug();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.LastStatusId() == STATUS_SENSOR_DISCONNECTED; }, 30000))
        << frame.StatusText().toStdString();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsBusyCursorShown(); }, 30000));
    EXPECT_EQ(ChannelRowsShown(*m_pPage), noSensor);
    EXPECT_EQ(frame.ChannelSettings()[0].SelectedUnitText(), QStringLiteral("n.a."));
    EXPECT_EQ(frame.ChannelSettings()[1].SelectedUnitText(), QStringLiteral("n.a."));
    EXPECT_TRUE(rateNamed(QStringLiteral("n.a."))) << pRateText->text().toStdString();
    ASSERT_TRUE(showMode(136));
    ASSERT_TRUE(showSettings());
    EXPECT_EQ(ChannelRowsShown(*m_pPage), noSensor);
    first.Stop();

    CSensorSimulator again;
    ASSERT_TRUE(plugIn(again));
    ASSERT_TRUE(showSettings());
    EXPECT_EQ(ChannelRowsShown(*m_pPage), withSensor);
    Close();
}

} // namespace
