// Triggered measurements in the whole program against the sensor simulator: the measure-and-
// diagram page's own buttons arm the trigger, the values stream (or are polled), the start event
// and the stop by count or duration come from the channel processing, the diagram records exactly
// what the sensor sent from the start event on, and the end brings the OK/not-OK verdict on the
// light and runs the stop program once.

#include "frame/MainFrame.h"

#include "ProgramFixture.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/LedButton.h"
#include "base/NumberText.h"
#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "display/ChannelViewTable.h"
#include "display/DataManager.h"
#include "display/GraphicDisplayWnd.h"
#include "frame/StatusTexts.h"
#include "frame/Tq7App.h"
#include "link/ComPortTimers.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "output/CsvExport.h"
#include "platform/ProgramStarter.h"
#include "platform/WindowTimers.h"
#include "protocol/LinkTypes.h"
#include "protocol/TervikSend.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/link/ScriptedSensorPeer.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimSensor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kRate1000PerSecond = 3;
constexpr int kRate10PerSecond = 13;
constexpr int kRate1PerSecond = 14;
constexpr int kStartSourceA = 1;

// Writes a program at strScript that appends a line "run" to strMarker each time it runs.
bool WriteMarkerProgram(const QString& strScript, const QString& strMarker)
{
    QFile script(strScript);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(("#!/bin/sh\necho run >> '" + strMarker + "'\n").toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
constexpr int kStopCount = 8;
constexpr int kStopDuration = 7;
constexpr int kStartSeries = 8;

class MeasureRunTest : public CProgramFixture
{
protected:
    void SetUp() override
    {
        CProgramFixture::SetUp();
        std::string strError;
        // The sensor's port is a path of its own, so a sensor plugged in again is found there.
        m_strLink = m_home.Path().toStdString() + "/tq7-sim0";
        if (m_optKeptSettings)
            m_sim.WithSensor(
                [&](CSimSensor& rSensor)
                {
                    rSensor.StoreBlock(TERSEND_BLOCKNR_ROTOR_OPERATION,
                                       CSimSensor(*m_optKeptSettings).StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value());
                });
        ASSERT_TRUE(m_sim.Start(&strError, m_strLink)) << strError;
        ASSERT_TRUE(ProcessEventsUntil([&] { return std::filesystem::exists(m_strLink); }));
        std::string strPorts = m_strLink + "=Tervik USB sensor interface port";
        for (const std::string& strPath : m_astrWatchedPaths)
            strPorts += ";" + strPath + "=Tervik USB sensor interface port";
        m_pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS", strPorts.c_str());
        ASSERT_TRUE(m_app.InitInstance({"tq7"}));
        m_pFrame = m_app.MainFrame();
        CMainFrame& frame = *m_pFrame;
        ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }, 30000));
        m_pPage = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
        m_pAdjust = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
        ASSERT_NE(m_pPage, nullptr);
        ASSERT_NE(m_pAdjust, nullptr);
        // Connected, and the sensor's own measurement settings taken over.
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return frame.LinkView().m_nCountActivePorts == 1 && frame.COM_GetState() == ZM_STOP_MEASURE &&
                       m_pPage->IsSensorActive() != 0 && m_pAdjust->HoldsSettingsOfSensor(0);
            },
            60000))
            << "active ports " << frame.LinkView().m_nCountActivePorts << ", link state " << frame.COM_GetState()
            << ", sensor active " << int(m_pPage->IsSensorActive()) << ", settings held "
            << m_pAdjust->HoldsSettingsOfSensor(0) << ", boxes " << BoxTexts();
        if (frame.StartUpDialog())
            frame.StartUpDialog()->hide();
        frame.resize(1280, 900);
        frame.show();
        bool bSwitched = false;
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return bSwitched = bSwitched || frame.SwitchOperatingMode(138); }, 30000));
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->isVisible(); }));
        if (qEnvironmentVariableIsSet("TQ7_SHOT_LANGUAGE"))
            frame.SwitchLanguage(qEnvironmentVariableIntValue("TQ7_SHOT_LANGUAGE"));
        // What the connection had to say is not the runs' business.
        m_pBoxes->ClearRecord();
    }

    void TearDown() override
    {
        if (m_pFrame != nullptr)
        {
            m_pFrame->close();
            ProcessEventsUntil([&] { return m_pFrame->IsDestroyed(); }, 30000);
            m_app.ExitInstance(0);
        }
        m_sim.Stop();
        if (m_pPluggedAgain)
            m_pPluggedAgain->Stop();
        CProgramFixture::TearDown();
    }

    SMeasureSettings& Settings() { return m_pAdjust->Settings(); }

    // Measures at iRate and arms the start where channel A rises over iDigits.
    SMeasureSettings& StartWhereChannelARisesOver(int iRate, int iDigits)
    {
        SetRate(iRate);
        SMeasureSettings& r = Settings();
        r.iTrigStartSource = kStartSourceA;
        r.iTrigStartDirection = 0;
        r.dTrigStartValue = ValueOfDigits(iDigits);
        r.bTrigStartHasValue = 1;
        return r;
    }

    // Channels A and B at a rate, no trigger.
    void SetRate(int iRateIndex)
    {
        m_pFrame->ChannelValues().Settings().m_iMeasureRateIndex = iRateIndex;
        m_pAdjust->UpdateSampleInterval();
        SMeasureSettings& r = Settings();
        r.sChannel[0].bActive = 1;
        r.sChannel[1].bActive = 1;
        r.iTrigStartSource = 0;
        r.iTrigStopSource = 0;
        // What the measure configuration tells the channel processing of the rows in use.
        m_pFrame->ChannelValues().SetShownChannels(true, true, false, false);
        m_pFrame->ChannelValues().SetChannelSelection(3);
        // The measure configuration's refresh offers the durations of the new rate.
        m_pPage->FillMeasurementCountCombo();
        // Channel A on the first Y axis and B on the second, over time, each value as it came.
        r.sAxis[0].iMeasurand = 1;
        r.sAxis[0].bShown = 1;
        for (int k : {0, 1})
        {
            r.sAxis[static_cast<std::size_t>(k + 1)].iMeasurand = k + 2;
            r.sAxis[static_cast<std::size_t>(k + 1)].bShown = 1;
            m_pPage->SetSensorInDiagramCheck(k, true);
            SChannelRecord& rRecord = m_pFrame->ChannelValues().Settings()[k];
            rRecord.m_iDecimals = 5;
            rRecord.m_iAveraging = 0;
            rRecord.m_iSign = 0;
            m_pFrame->ChannelValues().m_adTare[static_cast<std::size_t>(k)] = 0.0;
        }
        // Only the condition a test sets.
        m_pAdjust->SetLimit(0, -1, QString(), QString());
        m_pAdjust->SetLimit(1, -1, QString(), QString());
    }

    // Display value of channel A for a raw value of the simulator.
    double ValueOfDigits(int iDigits)
    {
        m_pFrame->COM_ResetChannelValues();
        return iDigits * m_pFrame->CComPort::LinkView().m_adChannelFactor[0];
    }

    QPushButton* Button(int iId) { return m_pPage->Button(iId); }
    // Start and the given button are enabled, and no write or busy cursor holds the page.
    bool ReadyWith(int iButton)
    {
        return ProcessEventsUntil(
            [&]
            {
                return Button(CDlgMeasureDiagram::IDC_START)->isEnabled() && Button(iButton)->isEnabled() &&
                       !m_pFrame->IsWaitingForSensorWrite() && !m_pFrame->IsBusyCursorShown();
            },
            30000);
    }
    // A free run of at least nValues values, started and stopped with the buttons; the page is ready
    // again after it. Call through ASSERT_NO_FATAL_FAILURE.
    void FreeRunOf(int nValues, int iButton)
    {
        ASSERT_TRUE(ReadyWith(iButton));
        Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return Store().getCount(0) >= nValues; }, 60000)) << BoxTexts();
        Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
        ASSERT_TRUE(ReadyWith(iButton));
    }
    bool RunEnded()
    {
        const SMsureDgrm& r = m_pPage->RunState();
        return r.bMeasuring == 0 && r.bTriggerArmed == 0 &&
               Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
    }
    CDataManager& Store()
    {
        return *m_pFrame->ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW)->GraphWnd()->DataManager();
    }
    CAFormLight* Light() { return m_pFrame->ViewAs<CAFormLight>(CMainFrame::VT_LIGHT_VIEW); }

    // The recorded curve of channel A is one unbroken piece of what the sensor sent (its first
    // nFromStream points, all when negative); *pnFirst receives the record it began at.
    void ExpectRecordedValuesWereSent(int nExpected, int nFromStream = -1, std::size_t* pnFirst = nullptr)
    {
        CDataManager& store = Store();
        ASSERT_EQ(store.getCount(0), nExpected);
        const int nPoints = nFromStream < 0 ? nExpected : nFromStream;
        const std::vector<SSimRecord> sent = m_sim.StreamedRecords();
        const CChannelValues& values = m_pFrame->ChannelValues();
        // The diagram keeps each value rounded to the decimals of its axis.
        auto matches = [&](int iChannel, double dStored, int iDigits, int iDecimals)
        {
            const double dValue = iDigits * values.m_adChannelFactor[static_cast<std::size_t>(iChannel)];
            const double dScale = std::pow(10.0, iDecimals);
            return std::fabs(dStored - std::round(dValue * dScale) / dScale) <=
                   1e-9 * std::max(1.0, std::fabs(dValue));
        };
        const DATAPOINT* pA = store.GetCurveData(0);
        const DATAPOINT* pB = store.GetCurveData(1);
        // Where the recording began in the stream: the first record from which on every recorded
        // point matches the record sent.
        std::size_t nFirst = sent.size();
        for (int iDecimals = 0; iDecimals <= 7 && nFirst == sent.size(); ++iDecimals)
            for (std::size_t i = 0;
                 i + static_cast<std::size_t>(nPoints) <= sent.size() && nFirst == sent.size(); ++i)
            {
                bool bAll = true;
                for (int k = 0; k < nPoints && bAll; ++k)
                {
                    const SSimRecord& s = sent[i + static_cast<std::size_t>(k)];
                    bAll = matches(0, pA[k].fY, s.iA, iDecimals) && matches(1, pB[k].fY, s.iB, iDecimals);
                }
                if (bAll)
                    nFirst = i;
            }
        if (nFirst == sent.size())
            for (int k = 0; k < 5 && k < nPoints; ++k)
                ADD_FAILURE() << "point " << k << ": " << pA[k].fY << " " << pB[k].fY;
        EXPECT_LT(nFirst, sent.size()) << "the recorded points are not a piece of the stream";
        if (pnFirst != nullptr)
            *pnFirst = nFirst;
    }

    // A run Stop ends before the stop event of iStopSource (far beyond the run); it ends with the
    // values present at its end once more as its last point when bLastOnceMore.
    // A run at 1000/s whose stop event of iStopSource lies far beyond it, started and under way
    // (100 points recorded).
    void StartARunWhoseStopEventLiesFarBeyond(int iStopSource)
    {
        SetRate(kRate1000PerSecond);
        SMeasureSettings& r = Settings();
        r.iTrigStopSource = iStopSource;
        r.dTrigStopValue = ValueOfDigits(30000);
        r.dMeasureDuration = 1000.0;
        r.dNumberOfMeasurements = 1000000.0;
        // As the configuration page's stop box tells the channel processing.
        m_pFrame->ChannelValues().SetTriggerSources(0, iStopSource);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                return Button(CDlgMeasureDiagram::IDC_START)->isEnabled() &&
                       !m_pFrame->IsWaitingForSensorWrite();
            },
            30000));
        Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return Store().getCount(0) >= 100; }, 60000)) << BoxTexts();
    }

    void StopARunBeforeItsStopEvent(int iStopSource, bool bLastOnceMore)
    {
        ASSERT_NO_FATAL_FAILURE(StartARunWhoseStopEventLiesFarBeyond(iStopSource));
        Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();

        const int nPoints = Store().getCount(0);
        const int nStreamed = bLastOnceMore ? nPoints - 1 : nPoints;
        ASSERT_NO_FATAL_FAILURE(ExpectRecordedValuesWereSent(nPoints, nStreamed));
        const DATAPOINT* pA = Store().GetCurveData(0);
        const DATAPOINT* pB = Store().GetCurveData(1);
        // The streamed values of channel A rise or fall from one to the next.
        EXPECT_EQ(pA[nPoints - 1].fY == pA[nPoints - 2].fY, bLastOnceMore);
        if (bLastOnceMore)
        {
            EXPECT_EQ(pB[nPoints - 1].fY, pB[nPoints - 2].fY);
            EXPECT_GT(pA[nPoints - 1].fX, pA[nPoints - 2].fX) << "a point of its own";
        }
    }

    // The boxes the runs showed (the notice on the sensor's older settings belongs to the
    // connection).
    std::string BoxTexts() const
    {
        std::string strTexts;
        for (const SBoxRequest& box : m_pBoxes->Boxes())
            if (box.strText != LoadLangString(5924))
                strTexts += box.strText.toStdString() + " | ";
        return strTexts;
    }

    void SaveShot(const char* pszName)
    {
        if (!qEnvironmentVariableIsSet("TQ7_SHOTS"))
            return;
        m_pFrame->grab().save(QDir(qEnvironmentVariable("TQ7_SHOTS")).filePath(QString::fromLatin1(pszName)));
    }

    CSensorSimulator m_sim;
    // The measurement settings (its rotor operation block) the sensor keeps when the program starts,
    // when a test's fixture gives others than the simulator's own.
    std::optional<SSimSensorSettings> m_optKeptSettings;
    std::string m_strLink;
    // Further paths the program watches, where no port is yet when it starts.
    std::vector<std::string> m_astrWatchedPaths;
    // The sensor plugged in again at the same path after m_sim was pulled out.
    std::unique_ptr<CSensorSimulator> m_pPluggedAgain;
    std::unique_ptr<CScopedVariable> m_pPorts;
    CTq7App m_app;
    CMainFrame* m_pFrame = nullptr;
    CDlgMeasureDiagram* m_pPage = nullptr;
    CDlgMeasureAdjust* m_pAdjust = nullptr;
};

// A streamed run armed by the Trigger button: it starts where channel A over-runs its threshold
// and stops after a count of values; the diagram holds exactly these values as the sensor sent
// them, the verdict of the limit is on the light, and the stop program has run once.
TEST_F(MeasureRunTest, StreamedRunStartsAtTheThresholdStopsAtTheCountAndShowsTheVerdict)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strMarker = dir.filePath(QStringLiteral("stopped"));
    const QString strScript = dir.filePath(QStringLiteral("stop program.sh"));
    ASSERT_TRUE(WriteMarkerProgram(strScript, strMarker));
    m_pAdjust->SetProgramPaths(QStringLiteral("n.a."), strScript);

    struct SCase
    {
        const char* pszName;
        int iUpperDigits; // upper limit of channel A
        ELightState eVerdict;
    };
    for (const SCase& c : {SCase{"OK", 18000, ELightState::Ok}, SCase{"not OK", 9000, ELightState::NotOk}})
    {
        SCOPED_TRACE(c.pszName);
        QFile::remove(strMarker);
        SMeasureSettings& r = StartWhereChannelARisesOver(kRate1000PerSecond, 8000);
        r.iTrigStopSource = kStopCount;
        r.bTrigStopByCount = 1;
        // A picture wants a longer run to show.
        const bool bShots = qEnvironmentVariableIsSet("TQ7_SHOTS");
        const int nCount = bShots ? 1500 : 300;
        r.dNumberOfMeasurements = nCount;
        m_pPage->SetAutoRepeatCheck(false);
        m_pAdjust->SetLimit(0, 0, QString(), QString::number(ValueOfDigits(c.iUpperDigits), 'f', 6));

        Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        ASSERT_EQ(m_pPage->RunState().bTriggerArmed, 1);
        EXPECT_FALSE(Button(CDlgMeasureDiagram::IDC_STOP)->isEnabled())
            << "armed: the start event is awaited";
        EXPECT_TRUE(Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled());
        EXPECT_EQ(Light()->GetLightState(), -1);
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->HasRecordingStarted(); }, 60000))
            << BoxTexts();
        // While the run records (it may already be over on a slow machine): Stop, a steady LED.
        if (m_pPage->RunState().bMeasuring != 0 && m_pFrame->HasRecordingStarted())
        {
            EXPECT_TRUE(Button(CDlgMeasureDiagram::IDC_STOP)->isEnabled());
            EXPECT_EQ(m_pPage->Led(CDlgMeasureDiagram::IDC_TRIGGER_LED)->GetState(), 1);
        }
        if (c.eVerdict == ELightState::Ok && qEnvironmentVariableIsSet("TQ7_SHOTS"))
        {
            // Part of the run on the screen.
            ProcessEventsUntil([&] { return Store().getCount(0) >= 700; }, 5000);
            SaveShot("triggered_run.png");
        }
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();

        ExpectRecordedValuesWereSent(nCount);
        EXPECT_GE(Store().GetCurveData(0)[0].fY, std::floor(ValueOfDigits(8000)))
            << "the first value is the start event";
        EXPECT_EQ(Light()->GetLightState(), static_cast<int>(c.eVerdict))
            << "maximum " << m_pFrame->ChannelValues().m_adMaximum[0] << " limit "
            << ValueOfDigits(c.iUpperDigits) << " texts " << m_pAdjust->LowerLimitText(0).toStdString() << "/"
            << m_pAdjust->UpperLimitText(0).toStdString() << " m2 " << m_pAdjust->LimitMeasurand(1) << " ok2 "
            << int(m_pPage->CriterionOk(1)) << " threshold "
            << m_pFrame->ChannelValues().m_dTrigStartThreshold << " band "
            << m_pFrame->ChannelValues().m_dTrigStartHysteresis << " fired at "
            << m_pFrame->ChannelValues().m_dTrigStartValue << " src "
            << m_pFrame->ChannelValues().m_iTrigStartSource;
        EXPECT_EQ(m_pPage->CriterionOk(0), c.eVerdict == ELightState::Ok ? 1 : 0);
        EXPECT_TRUE(m_pFrame->ViewBar(6)->isVisible()) << "the verdict brings out the OK/not-OK bar";
        // The stop program was started once, detached.
        // The program's shell makes the file before it writes the line: wait for both.
        ASSERT_TRUE(ProcessEventsUntil([&] { return QFileInfo(strMarker).size() >= 4; }, 30000));
        QFile marker(strMarker);
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        EXPECT_EQ(marker.readAll(), QByteArray("run\n"));
        EXPECT_TRUE(Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
        EXPECT_EQ(BoxTexts(), "");
        if (c.eVerdict == ELightState::NotOk)
            SaveShot("after_verdict.png");
    }
}

// A run stopped where channel A over-runs a threshold is judged by the highest value it recorded:
// the value that crossed the stop threshold ends the run but is not part of it, so an upper limit
// just below the stop threshold passes although the channel's maximum went beyond it.
TEST_F(MeasureRunTest, OverRunStopIsJudgedByTheRecordedPeak)
{
    SMeasureSettings& r = StartWhereChannelARisesOver(kRate1000PerSecond, 8000);
    r.iTrigStopSource = kStartSourceA;
    r.iTrigStopDirection = 0;
    r.dTrigStopValue = ValueOfDigits(12000);
    r.bTrigStopHasValue = 1;
    m_pPage->SetAutoRepeatCheck(false);
    const double dLimit = ValueOfDigits(11995);
    m_pAdjust->SetLimit(0, 0, QString(), QString::number(dLimit, 'f', 6));

    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->HasRecordingStarted(); }, 60000)) << BoxTexts();
    ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
    const CChannelValues& values = m_pFrame->ChannelValues();
    EXPECT_GT(values.m_adMaximum[0], dLimit) << "the stop value went beyond the limit";
    EXPECT_LT(values.m_adPeak[0], dLimit) << "the recorded values stayed below it";
    EXPECT_EQ(Light()->GetLightState(), static_cast<int>(ELightState::Ok));
    EXPECT_EQ(m_pPage->CriterionOk(0), 1);
}

// A polled run (10 values a second) armed on the threshold of channel A and stopped by a
// duration: it records the planned number of polled values.
TEST_F(MeasureRunTest, PolledRunStopsAfterItsDuration)
{
    // The polled answers carry the sensor's present load, set here by hand.
    m_sim.SetRisingLoad(false);
    m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(-2000, 1500); });
    SetRate(kRate10PerSecond);
    SMeasureSettings& r = Settings();
    r.iTrigStartSource = kStartSourceA;
    r.iTrigStartDirection = 0;
    r.dTrigStartValue = ValueOfDigits(8000);
    r.iTrigStopSource = kStopDuration;
    r.bTrigStopByDuration = 1;
    r.dMeasureDuration = 1.0;
    r.dNumberOfMeasurements = 10;
    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_EQ(m_pPage->RunState().bTriggerArmed, 1);
    EXPECT_FALSE(m_pPage->DurationCombo()->isVisible()) << "the planned duration is shown instead";
    EXPECT_TRUE(m_pPage->DurationEdit()->isVisible());
    // The planned points are those of the second at the rate measured now, although the rate and
    // the duration reached the settings without the configuration page's controls: 10 at 10/s.
    EXPECT_EQ(m_pPage->findChild<QLabel*>(QString::number(CDlgMeasureDiagram::IDC_POINT_COUNT))
                  ->text()
                  .toStdString(),
              "10");
    EXPECT_EQ(m_pPage->MaxPoints(), 11u);
    // Below the threshold the trigger only arms; the load rising over it starts the recording.
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->ChannelValues().m_bTrigStartArmed != 0; }, 30000));
    EXPECT_FALSE(m_pFrame->HasRecordingStarted());
    m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(9000, 1500); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->HasRecordingStarted(); }, 30000)) << BoxTexts();
    ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
    // The count stop watches the number of recorded points (10 = 1 s at 10/s).
    EXPECT_EQ(Store().getCount(0), 10);
    for (int k = 0; k < Store().getCount(0); ++k)
        EXPECT_NEAR(Store().GetCurveData(0)[k].fY, ValueOfDigits(9000), 0.5) << k;
    EXPECT_TRUE(m_pPage->DurationCombo()->isVisible());
}

// A button that shows enabled acts: while the stop of an armed trigger waits for the sensor (the
// busy cursor runs), Start and Trigger show disabled, as their clicks would be refused; once the
// wait has ended they show enabled again, and Start then measures. Once disarmed before the start
// event, once ended by the duration after it.
TEST_F(MeasureRunTest, StartAndTriggerShowDisabledWhileTheStopOfATriggerWaitsForTheSensor)
{
    m_sim.SetRisingLoad(false);
    struct SCase
    {
        const char* pszName;
        bool bStartEvent; // the load rises over the threshold; else Trigger is clicked again
        int iRate;
        int iStopSource;
        int nPoints; // recorded after the start event
    };
    for (const SCase& c : {SCase{"disarmed", false, kRate10PerSecond, kStopDuration, 0},
                           SCase{"polled, ended by its duration", true, kRate10PerSecond, kStopDuration, 10},
                           SCase{"streamed, ended by its count", true, kRate1000PerSecond, kStopCount, 300}})
    {
        SCOPED_TRACE(c.pszName);
        m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(-2000, 1500); });
        SetRate(c.iRate);
        SMeasureSettings& r = Settings();
        r.iTrigStartSource = kStartSourceA;
        r.iTrigStartDirection = 0;
        r.dTrigStartValue = ValueOfDigits(8000);
        r.iTrigStopSource = c.iStopSource;
        r.bTrigStopByDuration = c.iStopSource == kStopDuration ? 1 : 0;
        r.bTrigStopByCount = c.iStopSource == kStopCount ? 1 : 0;
        r.dMeasureDuration = 1.0;
        r.dNumberOfMeasurements = c.iStopSource == kStopCount ? c.nPoints : 10;
        m_pPage->SetAutoRepeatCheck(false);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return RunEnded() && !m_pFrame->IsWaitingForSensorWrite(); }, 30000));
        Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        ASSERT_EQ(m_pPage->RunState().bTriggerArmed, 1);
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->ChannelValues().m_bTrigStartArmed != 0; }, 30000));

        // Each look at the page: a shown Start or Trigger on while a write is awaited is refused.
        int nShownButRefused = 0;
        int nWaitsSeen = 0;
        std::string strFirst;
        const auto look = [&]
        {
            if (m_pPage->RunState().bTriggerArmed != 0 || !m_pFrame->IsWaitingForSensorWrite())
                return;
            ++nWaitsSeen;
            for (const int iId : {CDlgMeasureDiagram::IDC_START, CDlgMeasureDiagram::IDC_TRIGGER})
                if (Button(iId)->isEnabled() && ++nShownButRefused == 1)
                    strFirst = Button(iId)->text().toStdString();
        };
        if (c.bStartEvent)
        {
            m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(9000, 1500); });
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                {
                    look();
                    return m_pFrame->HasRecordingStarted();
                },
                30000));

        }
        else
        {
            Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
            look();
            SaveShot("stop_wait.png");
        }
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                look();
                return RunEnded() && !m_pFrame->IsWaitingForSensorWrite() &&
                       Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
            },
            60000))
            << BoxTexts() << " start enabled " << Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
        EXPECT_GT(nWaitsSeen, 0) << "the stop waits for the sensor";
        EXPECT_EQ(nShownButRefused, 0) << "first shown enabled: " << strFirst;
        if (c.bStartEvent)
        {
            EXPECT_EQ(Store().getCount(0), c.nPoints);
        }

        // Enabled again, Start measures.
        m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(-2000, 1500); });
        r.iTrigStartSource = 0;
        r.iTrigStopSource = 0;
        if (!c.bStartEvent)
            SaveShot("stop_ended.png");
        Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_EQ(m_pPage->RunState().bMeasuring, 1) << "the click was refused";
        ASSERT_TRUE(ProcessEventsUntil([&] { return Store().getCount(0) >= 3; }, 30000));
        if (!c.bStartEvent)
            SaveShot("start_measures.png");
        Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
    }
}

// The control signal's pause refuses another control signal and the arming of the trigger: both
// show disabled until it has ended, and act again after.
TEST_F(MeasureRunTest, ControlAndTriggerShowDisabledDuringTheControlSignalsPause)
{
    SetRate(kRate10PerSecond);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return RunEnded() && !m_pFrame->IsWaitingForSensorWrite(); }, 30000));
    QPushButton* pControl = Button(CDlgMeasureDiagram::IDC_CONTROL);
    ASSERT_TRUE(pControl->isEnabled());
    pControl->click();
    ASSERT_TRUE(m_pFrame->IsWaitingForSensorWrite());
    for (const int iId : {CDlgMeasureDiagram::IDC_CONTROL, CDlgMeasureDiagram::IDC_TRIGGER,
                          CDlgMeasureDiagram::IDC_START})
        EXPECT_FALSE(Button(iId)->isEnabled()) << Button(iId)->text().toStdString();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return pControl->isEnabled() && Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled(); }, 30000));
    EXPECT_FALSE(m_pFrame->IsWaitingForSensorWrite());
    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    EXPECT_EQ(m_pPage->RunState().bTriggerArmed, 1) << "the click was refused";
    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
}

// Three series with auto-repeat: each run starts at the next value after its arming and stops at
// its count; after the third the trigger disarms itself. The start program marks each run's start
// and the stop program its end: a file line for each, however briefly a run lasted between two
// looks of the test.
TEST_F(MeasureRunTest, SeriesOfThreeRepeatsTheTriggerAndEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strStarted = dir.filePath(QStringLiteral("started"));
    const QString strStartScript = dir.filePath(QStringLiteral("start.sh"));
    const QString strMarker = dir.filePath(QStringLiteral("stopped"));
    const QString strScript = dir.filePath(QStringLiteral("stop.sh"));
    ASSERT_TRUE(WriteMarkerProgram(strStartScript, strStarted));
    ASSERT_TRUE(WriteMarkerProgram(strScript, strMarker));
    m_pAdjust->SetProgramPaths(strStartScript, strScript);
    SetRate(kRate1000PerSecond);
    SMeasureSettings& r = Settings();
    r.iTrigStartSource = kStartSeries;
    r.bTrigStartBySeries = 1;
    r.iNumberOfSeries = 3;
    r.iTrigStopSource = kStopCount;
    r.dNumberOfMeasurements = 200;
    m_pPage->hide();
    m_pPage->show(); // the series shows from the page's showing
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->isVisible(); }));
    EXPECT_FALSE(Button(CDlgMeasureDiagram::IDC_START)->isEnabled())
        << "a series starts from the trigger only";
    m_pPage->SetAutoRepeatCheck(true);

    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    // Between the runs of a series the trigger keeps its run: only the series' end lets it go.
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->RunState().bTriggerRun == 0 && RunEnded(); }, 60000))
        << "series count " << m_pFrame->ChannelValues().m_nSeriesCount << "; " << BoxTexts();
    EXPECT_EQ(m_pFrame->ChannelValues().m_nSeriesCount, 4) << "the fourth count ends the series";
    EXPECT_EQ(Store().getCount(0), 200);
    // Every program the runs started was started by now; each shell makes its file before it
    // writes its line.
    const auto marked = [&](const QString& strPath)
    {
        QFile marker(strPath);
        return marker.open(QIODevice::ReadOnly) ? marker.readAll() : QByteArray();
    };
    EXPECT_TRUE(ProcessEventsUntil([&] { return marked(strStarted) == "run\nrun\nrun\n"; }, 30000))
        << "the start program runs at each of the three runs' start: " << marked(strStarted).toStdString();
    EXPECT_TRUE(ProcessEventsUntil([&] { return marked(strMarker) == "run\nrun\nrun\n"; }, 30000))
        << "the stop program runs after each of the three runs: " << marked(strMarker).toStdString();
    EXPECT_EQ(BoxTexts(), "");
}

// A free run never starts the programs; the verdict is still given.
TEST_F(MeasureRunTest, FreeRunGivesTheVerdictWithoutPrograms)
{
    QTemporaryDir dir;
    const QString strMarker = dir.filePath(QStringLiteral("any"));
    const QString strScript = dir.filePath(QStringLiteral("prog.sh"));
    ASSERT_TRUE(WriteMarkerProgram(strScript, strMarker));
    m_pAdjust->SetProgramPaths(strScript, strScript);
    SetRate(kRate1000PerSecond);
    m_pAdjust->SetLimit(0, 0, QString::number(ValueOfDigits(30000), 'f', 6), QString());
    // A start while the sensor has not acknowledged a write yet is not taken: none is pending.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return Button(CDlgMeasureDiagram::IDC_START)->isEnabled() && !m_pFrame->IsWaitingForSensorWrite();
        },
        30000));
    Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Store().getCount(0) >= 100; }, 60000))
        << "measuring " << int(m_pPage->RunState().bMeasuring) << " state " << m_pFrame->COM_GetState()
        << " count " << Store().getCount(0) << " raw " << m_pFrame->LinkView().m_aiRawValue[0] << " streamed "
        << m_sim.StreamedRecords().size() << " boxes " << BoxTexts() << " start enabled "
        << Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
    Button(CDlgMeasureDiagram::IDC_STOP)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000));
    EXPECT_EQ(Light()->GetLightState(), static_cast<int>(ELightState::NotOk))
        << "never reached the lower limit";
    // The program started now leaves the only line: one the run had started would have been
    // started before it. Its shell makes the file before it writes the line: wait for the line.
    ASSERT_TRUE(CProgramStarter::Start(strScript));
    const auto marked = [&]
    {
        QFile marker(strMarker);
        return marker.open(QIODevice::ReadOnly) ? marker.readAll() : QByteArray();
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return marked().endsWith("run\n"); }, 30000))
        << marked().toStdString();
    EXPECT_EQ(marked(), QByteArray("run\n"));
}
// A free run started before the trigger was ever armed waits for its values by its own rate: the
// answer time-out is the sample interval times 2100 ms, no less than 250 and no more than 800 ms
// (250 at 8.4 values a second and faster, 800 at 2.6 and slower), and the receive watchdog waits
// that long for the next streamed record, or two periods and that long for the next polled answer.
struct SFreeRunWatch
{
    const char* pszName;
    int iRateIndex;
    int iAnswerTimeoutMs;
    int iWatchdogMs;
};

TEST_F(MeasureRunTest, AFreeRunBeforeAnyArmingWaitsForItsValuesByItsRate)
{
    m_sim.SetRisingLoad(false);
    const SFreeRunWatch aCases[] = {
        {"fast: 1000/s, streamed", kRate1000PerSecond, 250, 250},
        {"slow: 1/s, polled", kRate1PerSecond, 800, 2 * 1000 + 800},
    };
    const CWindowTimers& timers = m_pFrame->PageTimers(ELinkTimerWindow::MeasureDiagram);
    for (const SFreeRunWatch& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SetRate(c.iRateIndex);
        ASSERT_TRUE(ReadyWith(CDlgMeasureDiagram::IDC_START));
        Button(CDlgMeasureDiagram::IDC_START)->click();
        // Values have come: each has armed the watchdog again.
        ASSERT_TRUE(ProcessEventsUntil([&] { return Store().getCount(0) >= 2; }, 30000)) << BoxTexts();
        EXPECT_EQ(m_pFrame->LinkView().m_iAnswerTimeout, c.iAnswerTimeoutMs);
        EXPECT_EQ(timers.IntervalOf(TMR_MD_RECEIVE_WATCHDOG), c.iWatchdogMs);
        Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
    }
}

// Shown by a mode switch, the measuring page reads the sensor once: its channel views show the
// sensor's present values without a click on "Single measurement", each time it is shown.
TEST_F(MeasureRunTest, TheMeasuringPageShowsTheSensorsValuesWhenItIsShown)
{
    m_sim.SetRisingLoad(false);
    CAFormChannelX* pView = m_pFrame->ChannelViewTable().View(CHANNEL_A);
    ASSERT_NE(pView, nullptr);
    for (const int iDigits : {9000, -4000})
    {
        SCOPED_TRACE(iDigits);
        const auto switchTo = [&](int iMode)
        {
            bool bSwitched = false;
            return ProcessEventsUntil(
                [&] { return bSwitched = bSwitched || m_pFrame->SwitchOperatingMode(iMode); }, 30000);
        };
        ASSERT_TRUE(switchTo(135));
        // A view takes a new value no sooner than 100 ms after the one it showed last.
        ASSERT_TRUE(ProcessEventsThroughTicks(50, 3));
        m_sim.WithSensor([&](CSimSensor& rSensor)
                         { rSensor.SetValues(static_cast<int16_t>(iDigits), 1500); });
        ASSERT_TRUE(switchTo(138));
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return m_pFrame->LinkView().m_aiRawValue[0] == iDigits; }, 10000))
            << "raw value " << m_pFrame->LinkView().m_aiRawValue[0];
        const CChannelValues& values = m_pFrame->ChannelValues();
        const QString strValue = FormatNumber(values.m_adValue[0], values.RecordOf(CHANNEL_A).m_iDecimals);
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return pView->Field(EChannelField::Value)->text().contains(strValue); }, 10000))
            << pView->Field(EChannelField::Value)->text().toStdString() << " / " << strValue.toStdString();
    }
}

// A free run ends on one load; the Trigger button arms for a start that does not come while the
// stream shows another load, and disarms: the views keep the last value the sensor sent, within
// the minimum and maximum the stream left, not the free run's last value. The views of channels
// the one sensor does not have keep their text.
TEST_F(MeasureRunTest, ATriggerDisarmedBeforeItsStartKeepsTheLastValueTheSensorSent)
{
    SetRate(kRate1000PerSecond);
    const CChannelValues& values = m_pFrame->ChannelValues();
    CAFormChannelX* pView = m_pFrame->ChannelViewTable().View(CHANNEL_A);
    ASSERT_NE(pView, nullptr);
    // The value fields of the channels the sensor does not have.
    const auto noValueViews = [&]
    {
        std::vector<QString> astrText;
        for (int c = CHANNEL_C; c <= CHANNEL_P2; ++c)
            if (CAFormChannelX* p = m_pFrame->ChannelViewTable().View(c))
                astrText.push_back(p->Field(EChannelField::Value)->text());
        return astrText;
    };
    const std::vector<QString> astrNoValue = noValueViews();
    ASSERT_FALSE(astrNoValue.empty());
    // A free run of a few values: its stream rises from the bottom of the simulator's load.
    ASSERT_NO_FATAL_FAILURE(FreeRunOf(20, CDlgMeasureDiagram::IDC_TRIGGER));
    const double dFreeRunLast = Store().GetCurveData(0)[Store().getCount(0) - 1].fY;

    // Armed for a start above the load: the stream shows a load far past the free run's last value,
    // held there, so however slowly the disarming follows, the sensor's last value is that load.
    StartWhereChannelARisesOver(kRate1000PerSecond, 30000);
    m_pFrame->ChannelValues().SetTriggerSources(kStartSourceA, 0);
    m_sim.SetRisingLoad(false);
    m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(9000, 1500); });
    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->LinkView().m_aiRawValue[0] == 9000; }, 60000))
        << BoxTexts();
    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded() && !m_pFrame->IsBusyCursorShown(); }, 60000))
        << BoxTexts();

    const int nDecimals = values.RecordOf(CHANNEL_A).m_iDecimals;
    const double dLast = m_pFrame->LinkView().m_aiRawValue[0] * values.m_adChannelFactor[0];
    ASSERT_GT(dLast, dFreeRunLast);
    EXPECT_DOUBLE_EQ(values.m_adValue[0], dLast);
    EXPECT_LE(values.m_adValue[0], values.m_adMaximum[0]);
    for (const auto& [eField, dExpected] :
         {std::pair{EChannelField::Value, dLast}, std::pair{EChannelField::Maximum, values.m_adMaximum[0]},
          std::pair{EChannelField::Minimum, values.m_adMinimum[0]}})
        EXPECT_TRUE(
            pView->Field(eField)->text().startsWith(FormatNumber(dExpected, nDecimals) + QLatin1Char(' ')))
            << static_cast<int>(eField) << ": " << pView->Field(eField)->text().toStdString() << " / "
            << FormatNumber(dExpected, nDecimals).toStdString();
    EXPECT_EQ(noValueViews(), astrNoValue);
}

// After a run, Single measurement and the control signal used while no run goes start minimum and
// maximum again: the next value the sensor sends is both, in the values as in the view. A channel
// setting starts them again too: the view shows none of the
// setting before, and the next value is both.
TEST_F(MeasureRunTest, SingleMeasurementTheControlSignalAndAChannelSettingRestartMinimumAndMaximum)
{
    SetRate(kRate1000PerSecond);
    const CChannelValues& values = m_pFrame->ChannelValues();
    CAFormChannelX* pView = m_pFrame->ChannelViewTable().View(CHANNEL_A);
    ASSERT_NE(pView, nullptr);
    // A free run over the simulator's rising load.
    ASSERT_NO_FATAL_FAILURE(FreeRunOf(200, CDlgMeasureDiagram::IDC_CONTROL));
    const double dFactor = values.m_adChannelFactor[0];
    ASSERT_LT(values.m_adMinimum[0], values.m_adMaximum[0]) << "the run's load did not move";
    m_sim.SetRisingLoad(false);

    const auto shown = [&]
    {
        std::string str;
        for (EChannelField eField : {EChannelField::Value, EChannelField::Minimum, EChannelField::Maximum})
            str += " \"" + pView->Field(eField)->text().toStdString() + "\"";
        return str + " value " + std::to_string(values.m_adValue[0]) + " minimum " +
               std::to_string(values.m_adMinimum[0]) + " maximum " + std::to_string(values.m_adMaximum[0]);
    };
    // The next value (that of the load set, within two digits) is value, minimum and maximum, in
    // the values and in the view.
    const auto restartedAt = [&](int iDigits)
    {
        return ProcessEventsUntil(
            [&]
            {
                const double dValue = values.m_adValue[0];
                const QString strText =
                    FormatNumber(dValue, values.RecordOf(CHANNEL_A).m_iDecimals) + QLatin1Char(' ');
                return std::abs(dValue - iDigits * dFactor) < 2.0 * std::abs(dFactor) &&
                       values.m_adMinimum[0] == dValue && values.m_adMaximum[0] == dValue &&
                       pView->Field(EChannelField::Value)->text().startsWith(strText) &&
                       pView->Field(EChannelField::Minimum)->text().startsWith(strText) &&
                       pView->Field(EChannelField::Maximum)->text().startsWith(strText);
            },
            10000);
    };
    // A view takes a new value no sooner than 100 ms after the one it showed last.
    const auto setLoad = [&](int iDigits)
    {
        m_sim.WithSensor([&](CSimSensor& rSensor)
                         { rSensor.SetValues(static_cast<int16_t>(iDigits), 1500); });
        return ProcessEventsThroughTicks(50, 3);
    };

    // Single measurement, twice: the second value restarts them as the first did.
    for (const int iDigits : {9000, 3000})
    {
        ASSERT_TRUE(setLoad(iDigits));
        Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT)->click();
        EXPECT_TRUE(restartedAt(iDigits)) << "single measurement of " << iDigits << ":" << shown();
        ASSERT_TRUE(ReadyWith(CDlgMeasureDiagram::IDC_CONTROL));
    }

    // The control signal on (it adds its step to channel A) and off again.
    const int iStep = SSimSensorSettings{}.iControlStep;
    for (const int iDigits : {6000, 6000 - iStep})
    {
        ASSERT_TRUE(setLoad(6000 - iStep));
        Button(CDlgMeasureDiagram::IDC_CONTROL)->click();
        EXPECT_TRUE(restartedAt(iDigits)) << "control signal, " << iDigits << ":" << shown();
        ASSERT_TRUE(ReadyWith(CDlgMeasureDiagram::IDC_CONTROL));
    }

    // A channel setting (channel A's decimals) on the measurement settings: no minimum or maximum
    // until the measuring page reads the next value.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_pFrame->SwitchOperatingMode(135) || m_pAdjust->isVisible(); }));
    auto* pDecimals = m_pAdjust->findChild<CKombiBox*>(QStringLiteral("1101"));
    ASSERT_NE(pDecimals, nullptr);
    pDecimals->setCurrentIndex(pDecimals->FindItemData(3));
    emit pDecimals->activated(pDecimals->currentIndex());
    ASSERT_EQ(values.RecordOf(CHANNEL_A).m_iDecimals, 3);
    for (EChannelField eField : {EChannelField::Minimum, EChannelField::Maximum})
        EXPECT_TRUE(pView->Field(eField)->text().startsWith(QStringLiteral("---"))) << shown();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !m_pFrame->IsWaitingForSensorWrite() && !m_pFrame->IsBusyCursorShown(); }, 30000));
    ASSERT_TRUE(setLoad(9000));
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_pFrame->SwitchOperatingMode(138) || m_pPage->isVisible(); }));
    EXPECT_TRUE(restartedAt(9000)) << "after the decimals:" << shown();
}

// A run Stop ended before the stop event it watches for (a channel, a power channel, the count)
// ends with the values present at its end once more as its last point; a run without a stop event
// and one watching its duration end on the last value streamed.
TEST_F(MeasureRunTest, AStopBeforeTheStopEventKeepsTheLastValuesAsTheLastPoint)
{
    constexpr int kStopPowerP1 = 5;
    struct SCase
    {
        int iStopSource;
        bool bLastOnceMore;
    };
    for (const SCase& c : {SCase{0, false}, SCase{kStartSourceA, true}, SCase{kStopPowerP1, true},
                           SCase{kStopDuration, false}, SCase{kStopCount, true}})
    {
        SCOPED_TRACE(c.iStopSource);
        ASSERT_NO_FATAL_FAILURE(StopARunBeforeItsStopEvent(c.iStopSource, c.bLastOnceMore));
    }
}

// A run whose sensor stops sending ends by the receive watchdog: it warns, then ends the run. The
// run ends on the last value the sensor sent, in its curve and in the rows of its file, whatever
// stop event it watched for: no value is repeated as a point of its own, and none is left out.
TEST_F(MeasureRunTest, ARunWhoseSensorFallsSilentEndsOnTheLastValueItSent)
{
    constexpr int kStopPowerP1 = 5;
    for (const int iStopSource : {0, kStartSourceA, kStopPowerP1, kStopDuration, kStopCount})
    {
        SCOPED_TRACE(iStopSource);
        ASSERT_NO_FATAL_FAILURE(StartARunWhoseStopEventLiesFarBeyond(iStopSource));
        m_sim.SilenceStream();
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
        EXPECT_TRUE(m_pPage->StatusFieldText().contains(LoadLangString(5267)))
            << m_pPage->StatusFieldText().toStdString();

        const int nPoints = Store().getCount(0);
        std::size_t nFirst = 0;
        ASSERT_NO_FATAL_FAILURE(ExpectRecordedValuesWereSent(nPoints, nPoints, &nFirst));
        EXPECT_EQ(nFirst + static_cast<std::size_t>(nPoints), m_sim.StreamedRecords().size())
            << "the curve ends on the last value sent";
        SCsvRowInput rows;
        ASSERT_TRUE(m_pFrame->ValueRecorder().RowInput(rows));
        EXPECT_EQ(MakeCsvRowPlan(rows).nRows, nPoints) << "the file's rows";
        m_sim.ResumeStream();
    }
    // The sensor answers again: the next run Stop ends before its stop event ends on its own terms,
    // with its last values once more as its last point.
    SCOPED_TRACE("a run stopped by the user after the silent ones");
    ASSERT_NO_FATAL_FAILURE(StopARunBeforeItsStopEvent(kStopCount, true));
}
} // namespace

namespace
{
// The start threshold the sensor keeps, taken over by the measure configuration as at a
// connection, arms the trigger: the run starts where channel A rises over it.
TEST_F(MeasureRunTest, ThresholdKeptInTheSensorArmsTheStart)
{
    const float fThreshold = static_cast<float>(ValueOfDigits(8000));
    uint32_t uThresholdBits = 0;
    std::memcpy(&uThresholdBits, &fThreshold, sizeof fThreshold);
    // The sensor keeps the threshold in its rotor operation block, and the link reads the sensor anew.
    m_sim.WithSensor(
        [&](CSimSensor& rSensor)
        {
            const std::string block = rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value();
            const auto byteAt = [&](std::size_t n) { return static_cast<uint8_t>(block.at(n - FRAME_TO_BLOCK)); };
            WrittenBytes bytes = {{11, static_cast<uint8_t>(byteAt(11) & 0x1F)},  // a threshold, over-run
                                  {22, static_cast<uint8_t>(byteAt(22) & ~0x02)}}; // on channel A
            for (std::size_t i = 0; i < 4; ++i) // least significant byte first
                bytes.emplace_back(14 + i, static_cast<uint8_t>((uThresholdBits >> (8 * i)) & 0xFF));
            EditBlock(rSensor, TERSEND_BLOCKNR_ROTOR_OPERATION, bytes);
        });
    ASSERT_TRUE(m_pFrame->COM_StartInit());
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return m_pFrame->COM_GetState() == ZM_STOP_MEASURE && m_pAdjust->HoldsSettingsOfSensor(0) &&
                   m_pFrame->LinkView().m_aSensor[0].m_uTrigStartData == uThresholdBits;
        },
        60000))
        << "link state " << m_pFrame->COM_GetState() << ", boxes " << BoxTexts();
    SetRate(kRate1000PerSecond);
    m_pAdjust->LoadTriggerFromSensors();
    SMeasureSettings& r = Settings();
    ASSERT_EQ(r.iTrigStartSource, kStartSourceA);
    EXPECT_FLOAT_EQ(static_cast<float>(r.dTrigStartValue), fThreshold);
    r.iTrigStopSource = kStopCount;
    r.dNumberOfMeasurements = 200;

    Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->HasRecordingStarted(); }, 60000)) << BoxTexts();
    ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
    ExpectRecordedValuesWereSent(200);
    EXPECT_GE(Store().GetCurveData(0)[0].fY, std::floor(fThreshold));
}
// The sensor's port goes while values stream, and only its failing reads tell (no device event
// follows the end of the run): the run ends, the sensor counts as disconnected, and the port's
// return starts the search that connects it again. Its next run is not taken for a lost one.
TEST_F(MeasureRunTest, ASensorLostDuringARunIsSearchedAgainWhenItsPortComesBack)
{
    SetRate(kRate1000PerSecond);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Button(CDlgMeasureDiagram::IDC_START)->isEnabled(); }));
    Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_pPage->RunState().bMeasuring != 0 && m_sim.StreamedRecords().size() > 20; }, 30000));

    m_sim.Unplug();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->RunState().bMeasuring == 0; }, 30000));
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return m_pFrame->LastStatusId() == STATUS_SENSOR_DISCONNECTED; }, 30000))
        << m_pFrame->StatusText().toStdString();
    EXPECT_TRUE(m_pFrame->IsSensorLostDuringMeasurement());
    EXPECT_FALSE(Button(CDlgMeasureDiagram::IDC_START)->isEnabled());
    m_sim.Stop();

    // Plugged in again at the same path; the desktop reports the port's arrival.
    m_pPluggedAgain = std::make_unique<CSensorSimulator>();
    std::string strError;
    ASSERT_TRUE(m_pPluggedAgain->Start(&strError, m_strLink)) << strError;
    SDeviceEvent arrival;
    arrival.bArrival = true;
    arrival.strDeviceNode = m_strLink;
    CHandFedDeviceSource::Deliver(arrival);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return m_pFrame->LastStatusId() == STATUS_SENSOR_READY &&
                   m_pFrame->COM_GetState() == ZM_STOP_MEASURE &&
                   Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
        },
        60000))
        << "status " << m_pFrame->StatusText().toStdString() << ", arrival pending "
        << m_pFrame->DeviceChangeState().bPortArrivalPending;
    EXPECT_TRUE(m_pPluggedAgain->Requests().size() > 0);

    // A run of the sensor found again, once it has taken the settings, ends on its own terms.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pFrame->IsWaitingForSensorWrite(); }, 30000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Button(CDlgMeasureDiagram::IDC_START)->isEnabled(); }));
    Button(CDlgMeasureDiagram::IDC_START)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->RunState().bMeasuring != 0; }, 30000))
        << "status " << m_pFrame->StatusText().toStdString() << ", state " << m_pFrame->COM_GetState()
        << ", boxes " << BoxTexts();
    EXPECT_FALSE(m_pFrame->IsSensorLostDuringMeasurement());
    Button(CDlgMeasureDiagram::IDC_STOP)->click();
    EXPECT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 30000));
}

// Channel A shown in cN·m with its tare on, the sensor unplugged and plugged in again at the same
// path: it comes back in its own unit (N·m), and every number its view shows is of that unit: the
// tare converted, the value less that tare, minimum and maximum started again.
TEST_F(MeasureRunTest, ASensorFoundAgainAfterAUnitChangeShowsItsNumbersInItsOwnUnit)
{
    m_sim.SetRisingLoad(false);
    m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(1234, 1500); });
    const CChannelValues& values = m_pFrame->ChannelValues();
    const SChannelRecord& record = m_pFrame->ChannelSettings()[CHANNEL_A];
    CAFormChannelX* pView = m_pFrame->ChannelViewTable().View(CHANNEL_A);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(record.m_iUnitIndex, 1) << "the sensor keeps N·m";
    const double dNmPerDigit = m_pFrame->LinkView().m_adChannelFactor[0];
    const auto nm = [&](int nDigits) { return nDigits * dNmPerDigit; };
    const auto near = [](double d, double dExpected) { return std::abs(d - dExpected) < 1e-9; };
    const auto switchTo = [&](int iMode)
    {
        bool bSwitched = false;
        return ProcessEventsUntil(
            [&] { return bSwitched = bSwitched || m_pFrame->SwitchOperatingMode(iMode); }, 30000);
    };
    // The sensor is read until channel A's numbers are as expected.
    const auto readUntil = [&](const std::function<bool()>& bShown)
    {
        QElapsedTimer sinceShot;
        sinceShot.start();
        return ProcessEventsUntil(
            [&]
            {
                if (bShown())
                    return true;
                QPushButton* pShot = Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT);
                if (sinceShot.elapsed() > 300 && pShot->isEnabled())
                {
                    pShot->click();
                    sinceShot.restart();
                }
                return false;
            },
            30000);
    };
    const auto shown = [&]
    {
        std::string str;
        for (EChannelField eField :
             {EChannelField::Value, EChannelField::Tare, EChannelField::Minimum, EChannelField::Maximum})
            str += " \"" + pView->Field(eField)->text().toStdString() + "\"";
        return str;
    };
    ASSERT_TRUE(readUntil([&] { return near(values.m_adValue[0] + values.m_adTare[0], nm(1234)); }))
        << shown();

    // cN·m: the unit's change puts tare on at the value shown.
    ASSERT_TRUE(switchTo(135));
    auto* pUnit = m_pAdjust->findChild<CKombiBox*>(QStringLiteral("1120"));
    ASSERT_NE(pUnit, nullptr);
    pUnit->setCurrentIndex(pUnit->FindItemData(2));
    emit pUnit->activated(pUnit->currentIndex());
    ASSERT_EQ(record.m_iUnitIndex, 2);
    ASSERT_EQ(record.m_bNoTare, 0);
    ASSERT_TRUE(near(values.m_adTare[0], nm(1234) * 100.0)) << shown();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !m_pFrame->IsWaitingForSensorWrite() && !m_pFrame->IsBusyCursorShown(); }, 30000));
    // Another load, read in cN·m.
    m_sim.WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(3702, 1500); });
    ASSERT_TRUE(switchTo(138));
    ASSERT_TRUE(readUntil([&] { return near(values.m_adValue[0], (nm(3702) - nm(1234)) * 100.0); }))
        << shown();

    // Unplugged, and plugged in again at the same path: the sensor holds N·m.
    m_sim.Unplug();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_pFrame->LastStatusId() == STATUS_SENSOR_DISCONNECTED; }, 30000))
        << m_pFrame->StatusText().toStdString();
    m_sim.Stop();
    m_pPluggedAgain = std::make_unique<CSensorSimulator>();
    m_pPluggedAgain->SetRisingLoad(false);
    std::string strError;
    ASSERT_TRUE(m_pPluggedAgain->Start(&strError, m_strLink)) << strError;
    m_pPluggedAgain->WithSensor([](CSimSensor& rSensor) { rSensor.SetValues(3702, 1500); });
    SDeviceEvent arrival;
    arrival.bArrival = true;
    arrival.strDeviceNode = m_strLink;
    CHandFedDeviceSource::Deliver(arrival);
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return m_pFrame->LastStatusId() == STATUS_SENSOR_READY &&
                   m_pFrame->COM_GetState() == ZM_STOP_MEASURE && !m_pFrame->IsWaitingForSensorWrite() &&
                   !m_pFrame->IsBusyCursorShown();
        },
        60000))
        << "status " << m_pFrame->StatusText().toStdString();
    ASSERT_EQ(record.m_iUnitIndex, 1) << "back in the sensor's own unit";

    const double dLoad = nm(3702) - nm(1234);
    EXPECT_TRUE(readUntil(
        [&]
        {
            const auto text = [&](EChannelField eField, double d) {
                return pView->Field(eField)->text() ==
                       FormatNumber(d, record.m_iDecimals) + QStringLiteral(" N·m");
            };
            return near(values.m_adTare[0], nm(1234)) && near(values.m_adValue[0], dLoad) &&
                   near(values.m_adMinimum[0], dLoad) && near(values.m_adMaximum[0], dLoad) &&
                   text(EChannelField::Value, dLoad) && text(EChannelField::Tare, nm(1234)) &&
                   text(EChannelField::Minimum, dLoad) && text(EChannelField::Maximum, dLoad);
        }))
        << shown();
    EXPECT_EQ(record.m_bNoTare, 0) << "the same sensor keeps its tare";
}

// The stop the sensor keeps is taken over by the measurement settings at its connection; a free run
// is judged by it whether or not a trigger combo was touched or the trigger armed since: the
// channel processing holds the settings' sources from the start on, a run Stop ended before its
// stop event keeps the values at Stop as its last point, and a count stop limits the file's rows
// alike before and after an arming.
enum class EKeptStop
{
    Off,
    OverChannelA,
    Count
};

class MeasureRunOfAKeptStopTest : public MeasureRunTest, public testing::WithParamInterface<EKeptStop>
{
protected:
    static constexpr uint32_t kKeptCount = 20;

    void SetUp() override
    {
        SSimSensorSettings settings;
        if (GetParam() == EKeptStop::Count)
            settings.uStopCount = kKeptCount;
        else if (GetParam() == EKeptStop::OverChannelA)
            settings.optStopOverA = 5000.0F; // far beyond the load
        m_optKeptSettings = settings;
        MeasureRunTest::SetUp();
    }
};

TEST_P(MeasureRunOfAKeptStopTest, AFreeRunIsJudgedByTheStopTheSettingsHold)
{
    const int iKept = GetParam() == EKeptStop::Count          ? kStopCount
                      : GetParam() == EKeptStop::OverChannelA ? kStartSourceA
                                                              : 0;
    const bool bLastOnceMore = iKept != 0;
    // Each value of the stream shows as it came.
    for (int k : {CHANNEL_A, CHANNEL_B})
        m_pFrame->ChannelValues().Settings()[k].m_iDecimals = 5;
    const SMeasureSettings& r = Settings();
    ASSERT_EQ(r.iTrigStopSource, iKept) << "taken over at the connection";
    const CChannelValues& values = m_pFrame->ChannelValues();
    const auto ready = [&]
    {
        return ProcessEventsUntil(
            [&]
            {
                return Button(CDlgMeasureDiagram::IDC_START)->isEnabled() &&
                       Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled() &&
                       !m_pFrame->IsWaitingForSensorWrite() && !m_pFrame->IsBusyCursorShown();
            },
            30000);
    };
    // A free run of at least twice the kept count, ended with Stop; returns the file's rows.
    const auto freeRun = [&](int& nRows)
    {
        ASSERT_TRUE(ready()) << BoxTexts();
        Button(CDlgMeasureDiagram::IDC_START)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return Store().getCount(0) >= 2 * int{kKeptCount}; }, 60000))
            << "measuring " << int(m_pPage->RunState().bMeasuring) << ", link state " << m_pFrame->COM_GetState()
            << ", points " << Store().getCount(0) << ", streamed " << m_sim.StreamedRecords().size() << ", boxes "
            << BoxTexts();
        EXPECT_EQ(values.m_iTrigStartSource, r.iTrigStartSource);
        EXPECT_EQ(values.m_iTrigStopSource, r.iTrigStopSource);
        Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
        const int nPoints = Store().getCount(0);
        const DATAPOINT* pA = Store().GetCurveData(0);
        const DATAPOINT* pB = Store().GetCurveData(1);
        // The streamed values of channel A rise or fall from one to the next.
        EXPECT_EQ(pA[nPoints - 1].fY == pA[nPoints - 2].fY, bLastOnceMore) << "the values at Stop as a point";
        if (bLastOnceMore)
        {
            EXPECT_EQ(pB[nPoints - 1].fY, pB[nPoints - 2].fY);
            EXPECT_GT(pA[nPoints - 1].fX, pA[nPoints - 2].fX) << "a point of its own";
        }
        SCsvRowInput rows;
        ASSERT_TRUE(m_pFrame->ValueRecorder().RowInput(rows));
        nRows = MakeCsvRowPlan(rows).nRows;
        EXPECT_EQ(nRows, iKept == kStopCount ? int{kKeptCount} : nPoints);
    };

    int nRowsAfterConnection = 0;
    {
        SCOPED_TRACE("a free start right after the connection");
        ASSERT_NO_FATAL_FAILURE(freeRun(nRowsAfterConnection));
    }
    {
        SCOPED_TRACE("a free start after a trigger combo changed");
        auto* pStartSource = m_pAdjust->findChild<CKombiBox*>(QStringLiteral("1132"));
        ASSERT_NE(pStartSource, nullptr);
        pStartSource->setCurrentIndex(pStartSource->FindItemData(0));
        emit pStartSource->activated(pStartSource->currentIndex());
        ASSERT_EQ(r.iTrigStopSource, iKept);
        int nRows = 0;
        ASSERT_NO_FATAL_FAILURE(freeRun(nRows));
    }
    {
        SCOPED_TRACE("a free start after an arming");
        ASSERT_TRUE(ready());
        Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->RunState().bTriggerArmed != 0; }, 30000));
        Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return RunEnded(); }, 60000)) << BoxTexts();
        int nRows = 0;
        ASSERT_NO_FATAL_FAILURE(freeRun(nRows));
        if (iKept == kStopCount)
        {
            EXPECT_EQ(nRows, nRowsAfterConnection) << "the rows of a count stop";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KeptStops, MeasureRunOfAKeptStopTest,
                         testing::Values(EKeptStop::Off, EKeptStop::OverChannelA, EKeptStop::Count),
                         [](const testing::TestParamInfo<EKeptStop>& info)
                         {
                             return info.param == EKeptStop::Count          ? std::string("Count")
                                    : info.param == EKeptStop::OverChannelA ? std::string("OverChannelA")
                                                                              : std::string("Off");
                         });

// A port that comes while a measurement runs is searched once the run has ended, whether or not
// auto-repeat is ticked; during a series of triggered runs it waits for the end of the series, which
// it does not break off.
class MeasureRunWithAPortThatComesTest : public MeasureRunTest
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            m_astrWatchedPaths.push_back(m_home.Path().toStdString() + "/tq7-came" + std::to_string(i));
        MeasureRunTest::SetUp();
    }

    // What a wait that ran out found: the run, the link, the series and what the sensor streamed.
    std::string RunStateText()
    {
        const SMsureDgrm& r = m_pPage->RunState();
        return "measuring " + std::to_string(r.bMeasuring) + ", armed " + std::to_string(r.bTriggerArmed) +
               ", trigger run " + std::to_string(r.bTriggerRun) + ", recording " +
               std::to_string(m_pFrame->HasRecordingStarted()) + ", series count " +
               std::to_string(m_pFrame->ChannelValues().m_nSeriesCount) + ", link state " +
               std::to_string(m_pFrame->COM_GetState()) + ", active ports " +
               std::to_string(m_pFrame->LinkView().m_nCountActivePorts) + ", sensor active " +
               std::to_string(m_pPage->IsSensorActive()) + ", status \"" +
               m_pFrame->StatusText().toStdString() + "\", streams started " +
               std::to_string(m_sim.StreamsStarted()) + ", records sent " +
               std::to_string(m_sim.StreamedRecords().size()) + ", busy cursor " +
               std::to_string(m_pFrame->IsBusyCursorShown()) + ", waiting for write " +
               std::to_string(m_pFrame->IsWaitingForSensorWrite()) + ", boxes " + BoxTexts() +
               ", sensor log:" + SensorLogEnd() + "\n requests:" + RequestCodes() + ", stop bytes " +
               std::to_string(m_sim.StopBytesReceived()) + ", sim streaming " +
               std::to_string(m_sim.IsStreaming()) + ", stream started " +
               std::to_string(m_pFrame->LinkView().m_bStreamStarted);
    }
    std::string RequestCodes()
    {
        const std::vector<SSimRequest> requests = m_sim.Requests();
        std::string str;
        for (std::size_t i = requests.size() > 12 ? requests.size() - 12 : 0; i < requests.size(); ++i)
            str += " " + std::to_string(requests[i].byCode);
        return str + " of " + std::to_string(requests.size());
    }

    // The link's last notes in the sensor's log, one a line.
    std::string SensorLogEnd()
    {
        const std::vector<std::string>& log = m_pFrame->SensorLogTail();
        std::string str;
        for (std::size_t i = log.size() > 20 ? log.size() - 20 : 0; i < log.size(); ++i)
            str += "\n  " + log[i];
        return str;
    }

    // The sensor searched again after the run is connected and ready for the next.
    bool ReadyAgain()
    {
        return ProcessEventsUntil(
            [&]
            {
                return m_pFrame->COM_GetState() == ZM_STOP_MEASURE && m_pPage->IsSensorActive() != 0 &&
                       m_pFrame->LastStatusId() == STATUS_SENSOR_READY &&
                       !m_pFrame->IsWaitingForSensorWrite() && !m_pFrame->IsBusyCursorShown() &&
                       Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled();
            },
            60000);
    }
};

TEST_F(MeasureRunWithAPortThatComesTest, ItIsSearchedOnceTheRunOrItsSeriesHasEnded)
{
    struct SCase
    {
        const char* pszName;
        bool bAutoRepeat;
        bool bSeries;
        // The port comes after the first run of the series has stopped, before the next is armed.
        bool bBetweenRuns;
    };
    const SCase aCases[] = {
        {"a plain run, auto-repeat clear", false, false, false},
        {"a plain run, auto-repeat ticked", true, false, false},
        {"the last run of a triggered series", true, true, false},
        {"between two runs of a triggered series", true, true, true},
    };
    auto* pList = m_pFrame->ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pList, nullptr);
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        const SCase& c = aCases[i];
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(ReadyAgain()) << RunStateText();
        SetRate(kRate1000PerSecond);
        m_pPage->SetAutoRepeatCheck(c.bAutoRepeat);
        if (c.bSeries)
        {
            SMeasureSettings& r = Settings();
            r.iTrigStartSource = kStartSeries;
            r.bTrigStartBySeries = 1;
            r.iNumberOfSeries = 2;
            r.iTrigStopSource = kStopCount;
            // Two seconds a run: the port comes during the series also on a slow machine.
            r.dNumberOfMeasurements = 2000;
            m_pPage->hide();
            m_pPage->show();
            ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->isVisible(); }));
            Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
            ASSERT_TRUE(ProcessEventsUntil([&] { return m_pFrame->HasRecordingStarted(); }, 30000))
                << RunStateText();
        }
        else
        {
            ASSERT_TRUE(
                ProcessEventsUntil([&] { return Button(CDlgMeasureDiagram::IDC_START)->isEnabled(); }));
            Button(CDlgMeasureDiagram::IDC_START)->click();
            ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->RunState().bMeasuring != 0; }, 30000))
                << RunStateText();
        }

        if (c.bBetweenRuns)
        {
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                {
                    return m_pPage->RunState().bMeasuring == 0 && m_pPage->RunState().bTriggerRun != 0 &&
                           m_pFrame->ChannelValues().m_nSeriesCount == 1;
                },
                30000))
                << RunStateText();
        }

        // A port comes on a watched path; the desktop reports it.
        CScriptedSensorPeer came({});
        ASSERT_TRUE(came.IsValid());
        const std::string& strPath = m_astrWatchedPaths[i];
        ASSERT_TRUE(QFile::link(QString::fromStdString(came.Path()), QString::fromStdString(strPath)));
        SDeviceEvent arrival;
        arrival.bArrival = true;
        arrival.strDeviceNode = strPath;
        CHandFedDeviceSource::Deliver(arrival);
        ASSERT_TRUE(ProcessEventsUntil([&] { return pList->IsListRefreshPending(); }, 30000));

        if (c.bSeries)
        {
            // The first run ends and the trigger is armed again: the series goes on unsearched.
            // The series' own count tells that its second run has started, however few looks a
            // busy machine leaves between the runs.
            bool bSearchedDuringSeries = false;
            ASSERT_TRUE(ProcessEventsUntil(
                [&]
                {
                    if (m_pPage->RunState().bTriggerRun != 0 && !came.Received().empty())
                        bSearchedDuringSeries = true;
                    return m_pFrame->ChannelValues().m_nSeriesCount >= 2;
                },
                30000))
                << RunStateText() << ", the port that came asked " << came.Received().size() << " times";
            EXPECT_FALSE(bSearchedDuringSeries) << "searched while the series went on";
        }
        else
            Button(CDlgMeasureDiagram::IDC_STOP)->click();
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return RunEnded() && m_pPage->RunState().bTriggerRun == 0; }, 30000))
            << RunStateText();

        // The port that came is searched: the search asks it for a sensor.
        EXPECT_TRUE(ProcessEventsUntil([&] { return !came.Received().empty(); }, 30000))
            << "refresh pending " << pList->IsListRefreshPending();
        EXPECT_FALSE(pList->IsListRefreshPending());
        QFile::remove(QString::fromStdString(strPath));
    }
    EXPECT_TRUE(ReadyAgain()) << RunStateText();
}

// A device change has deferred the search that follows it: it waits a moment. A run the user
// starts, or a trigger the user arms, in that moment puts the search off: none breaks the run, the
// list's refresh waits for its end, and the search follows the Stop.
TEST_F(MeasureRunWithAPortThatComesTest, ARunBegunWhileASearchWaitsPutsTheSearchOffUntilTheStop)
{
    struct SCase
    {
        const char* pszName;
        int iButton;
    };
    const SCase aCases[] = {{"Start", CDlgMeasureDiagram::IDC_START},
                            {"Trigger", CDlgMeasureDiagram::IDC_TRIGGER}};
    auto* pList = m_pFrame->ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pList, nullptr);
    CWindowTimers& deferred = m_pFrame->PageTimers(ELinkTimerWindow::MeasureDiagram);
    const auto probes = [this]
    {
        const std::vector<SSimRequest> requests = m_sim.Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const SSimRequest& r) { return r.byCode == TERSEND_STATUS_LONG; });
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(ReadyAgain()) << RunStateText();
        SetRate(kRate1000PerSecond);

        // The search a device change asks for waits; its wait cursor ends before it begins (the
        // cursor has no count: any step that ends its own wait ends it).
        m_pFrame->COM_DeferNextSearch();
        m_pFrame->COM_StartSearch(0);
        ASSERT_TRUE(deferred.IsArmed(TMR_MD_LINK_STEP));
        m_pFrame->EndBusyCursor();
        ASSERT_TRUE(ProcessEventsUntil([&] { return Button(c.iButton)->isEnabled(); }, 30000)) << RunStateText();
        ASSERT_TRUE(deferred.IsArmed(TMR_MD_LINK_STEP)) << "the search began before the click";
        Button(c.iButton)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !deferred.IsArmed(TMR_MD_LINK_STEP); }, 30000));
        EXPECT_TRUE(m_pPage->RunState().bMeasuring != 0 || m_pPage->RunState().bTriggerArmed != 0)
            << RunStateText();
        EXPECT_TRUE(pList->IsListRefreshPending());
        EXPECT_TRUE(m_pFrame->COM_IsMainPortOpen()) << "searched during the run";

        const auto nProbes = probes();
        Button(c.iButton == CDlgMeasureDiagram::IDC_START ? CDlgMeasureDiagram::IDC_STOP : c.iButton)->click();
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return RunEnded() && m_pPage->RunState().bTriggerRun == 0; }, 30000))
            << RunStateText();
        EXPECT_TRUE(ProcessEventsUntil([&] { return probes() > nProbes; }, 30000))
            << "refresh pending " << pList->IsListRefreshPending();
        EXPECT_FALSE(pList->IsListRefreshPending());
    }
    EXPECT_TRUE(ReadyAgain()) << RunStateText();
}

} // namespace
