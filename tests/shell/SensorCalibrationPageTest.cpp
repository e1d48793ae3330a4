// The calibration page in the running program against the simulated sensor: a whole user
// calibration through the page's buttons and step dialogs, the measurement uncertainty stored and
// deleted, and the user calibration deleted; each checked in the blocks the sensor then keeps.

#include "frame/MainFrame.h"

#include "PageShots.h"
#include "ProgramFixture.h"
#include "base/LangStrings.h"
#include "base/MyEdit.h"
#include "base/NumberText.h"
#include "base/PowerChannels.h"
#include "frame/Tq7App.h"
#include "platform/ScriptedBoxPresenter.h"
#include "protocol/TervikSend.h"
#include "link/ComPort.h"
#include "link/ILinkCalibZeroDialog.h"
#include "sensorpages/CalibAdjustment.h"
#include "sensorpages/CalibStepDialog.h"
#include "sensorpages/DlgCalibInaccuracyDefine.h"
#include "sensorpages/DlgCalibInaccuracyRangeFailure.h"
#include "sensorpages/DlgCalibMsgGetValueZero.h"
#include "sensorpages/DlgCalibMsgWrongScaleValue.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/DlgSensorInformationPxa.h"
#include "sensorpages/DlgStartUp.h"
#include "sensorpages/SensorCalibrationHost.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimSensor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int WAIT_MS = 60000;

class SensorCalibrationPage : public CProgramFixture
{
protected:
    explicit SensorCalibrationPage(const SSimSensorSettings& settings = {}) : m_sim(settings) {}

    void SetUp() override
    {
        CProgramFixture::SetUp();
        std::string strError;
        ASSERT_TRUE(m_sim.Start(&strError)) << strError;
        m_sim.WithSensor([](CSimSensor& s) { s.CalibReadings().Enable(true); });
        m_strPorts = m_sim.SlavePath() + "=Tervik USB sensor interface port";
        m_pPorts = std::make_unique<CScopedVariable>("TQ7_EXTRA_PORTS", m_strPorts.c_str());
        ASSERT_TRUE(m_app.InitInstance({"tq7"}));
        CMainFrame& frame = Frame();
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return !frame.IsBusyCursorShown() && frame.LinkView().m_aSensor[0].ucUsedCalib == 2 &&
                       frame.COM_GetState() == ZM_STOP_MEASURE && !frame.StartUpDialog()->isVisible();
            },
            WAIT_MS))
            << "link state " << frame.COM_GetState() << " busy " << frame.IsBusyCursorShown() << " calib "
            << int{frame.LinkView().m_aSensor[0].ucUsedCalib} << " start-up " << frame.StartUpDialog()->isVisible();
        if (ShotLanguageOffset() >= 0)
            frame.SwitchLanguage(ShotLanguageOffset());
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                frame.SwitchOperatingMode(CDlgSensorCalibration::IDD);
                return frame.GetOperatingMode() == CDlgSensorCalibration::IDD;
            },
            WAIT_MS));
        m_pPage = frame.ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION);
        ASSERT_NE(m_pPage, nullptr);
        ASSERT_TRUE(m_pPage->isVisible());
    }

    void TearDown() override
    {
        if (m_app.MainFrame() != nullptr)
        {
            m_app.MainFrame()->close();
            ProcessEventsUntil([&] { return m_app.MainFrame()->IsDestroyed(); }, 30000);
        }
        m_app.ExitInstance(0);
        m_sim.Stop();
        CProgramFixture::TearDown();
        ResetPowerChannelState();
    }

    CMainFrame& Frame() { return *m_app.MainFrame(); }

    // Switches to the sensor-information page (mode switches are at least 50 ms apart).
    CDlgSensorInformationPxa* ShowInformationPage()
    {
        CMainFrame& frame = Frame();
        if (!ProcessEventsUntil(
                [&]
                {
                    frame.SwitchOperatingMode(CDlgSensorInformationPxa::IDD);
                    return frame.GetOperatingMode() == CDlgSensorInformationPxa::IDD;
                },
                WAIT_MS))
            return nullptr;
        return frame.ViewAs<CDlgSensorInformationPxa>(CMainFrame::VT_PAGE_SENSOR_INFORMATION);
    }

    QPushButton* PageButton(int nId) { return m_pPage->findChild<QPushButton*>(QString::number(nId)); }

    // The step dialog of template nId, once the page shows it.
    CCalibStepDialog* WaitForStep(int nId)
    {
        CCalibStepDialog* pDialog = nullptr;
        ProcessEventsUntil(
            [&]
            {
                pDialog = m_pPage->OpenStepDialog();
                return pDialog != nullptr && pDialog->TemplateId() == nId && pDialog->isVisible();
            },
            WAIT_MS);
        return pDialog != nullptr && pDialog->TemplateId() == nId ? pDialog : nullptr;
    }

    // Enter as the user presses it in the dialog: its default button answers.
    static void PressEnter(QWidget* pDialog)
    {
        QWidget* pTarget = pDialog->focusWidget() != nullptr ? pDialog->focusWidget() : pDialog;
        QTest::keyClick(pTarget, Qt::Key_Return);
    }

    static void Click(QWidget* pDialog, int nButton)
    {
        auto* pButton = pDialog->findChild<QPushButton*>(QString::number(nButton));
        ASSERT_NE(pButton, nullptr) << "button " << nButton;
        ASSERT_TRUE(pButton->isEnabled()) << "button " << nButton;
        pButton->click();
    }

    std::string StoredUserBlock()
    {
        std::string strBlock;
        m_sim.WithSensor([&](CSimSensor& s)
                         { strBlock = s.StoredBlock(TERSEND_BLOCKNR_ROTOR_CALIB_USER).value(); });
        return strBlock;
    }

    // The data of the last block write of a block number.
    std::string LastWriteOf(uint8_t byBlock)
    {
        std::string strData;
        for (const SSimRequest& r : m_sim.Requests())
            if (r.byCode == TERSEND_WRITE_BLOCK && !r.data.empty() &&
                static_cast<uint8_t>(r.data[0]) == byBlock)
                strData = r.data;
        return strData;
    }

    int WritesOf(uint8_t byBlock)
    {
        int n = 0;
        for (const SSimRequest& r : m_sim.Requests())
            n += r.byCode == TERSEND_WRITE_BLOCK && !r.data.empty() &&
                 static_cast<uint8_t>(r.data[0]) == byBlock;
        return n;
    }

    // The link has read the sensor again after its restart and is idle.
    bool WaitUntilSettled(const std::function<bool()>& condition)
    {
        return ProcessEventsUntil(
            [&]
            {
                return condition() && Frame().COM_GetState() == ZM_STOP_MEASURE &&
                       !Frame().IsBusyCursorShown() && Frame().LinkView().m_bBlockTransferPending == 0 &&
                       !m_pPage->IsRunActive();
            },
            WAIT_MS);
    }

    CSensorSimulator m_sim;
    std::string m_strPorts;
    std::unique_ptr<CScopedVariable> m_pPorts;
    CTq7App m_app;
    CDlgSensorCalibration* m_pPage = nullptr;
};

TEST_F(SensorCalibrationPage, UserCalibrationUncertaintyAndDeletionReachTheSensor)
{
    CMainFrame& frame = Frame();
    ASSERT_TRUE(PageButton(CDlgSensorCalibration::IDC_PERFORM)->isEnabled());
    EXPECT_FALSE(PageButton(CDlgSensorCalibration::IDC_DELETE)->isEnabled()); // the factory one is in force

    // --- a user calibration: the notice, the zero point, the load, the computation, the write
    SaveShot(&frame, "calibration-page");
    PageButton(CDlgSensorCalibration::IDC_PERFORM)->click();
    CCalibStepDialog* pConfirm = WaitForStep(187);
    ASSERT_NE(pConfirm, nullptr);
    SaveShot(pConfirm, "calib-187-confirm");
    EXPECT_EQ(frame.ViewAs<QObject>(CMainFrame::VT_CALIB_DO_CALIB), pConfirm);
    // Each step goes on with Enter, as with its first button.
    PressEnter(pConfirm);

    CCalibStepDialog* pZero = WaitForStep(188);
    ASSERT_NE(pZero, nullptr);
    SaveShot(pZero, "calib-188-zero");
    PressEnter(pZero);
    ProcessEventsUntil([&] { return frame.LinkView().m_nCalibValueCount > 150; }, WAIT_MS);
    SaveShot(pZero, "calib-188-zero-acquiring");
    // The readings move the dialog's progress: the page's procedure runs.
    auto* pZeroProgress =
        pZero->findChild<QProgressBar*>(QString::number(CDlgCalibMsgGetValueZero::IDC_PROGRESS));
    ASSERT_NE(pZeroProgress, nullptr);
    EXPECT_GT(pZeroProgress->value(), 0);
    // The link reaches the dialog through the main window while it acquires, and closes it.
    EXPECT_EQ(dynamic_cast<ILinkCalibZeroDialog*>(frame.ViewAs<QObject>(CMainFrame::VT_CALIB_GET_VALUE_ZERO)),
              dynamic_cast<ILinkCalibZeroDialog*>(pZero));

    CCalibStepDialog* pEnd = WaitForStep(189);
    ASSERT_NE(pEnd, nullptr) << "link state " << frame.COM_GetState();
    EXPECT_TRUE(frame.LinkView().m_sCalib.a.bZeroDone && frame.LinkView().m_sCalib.b.bZeroDone);
    EXPECT_EQ(CheckZeroReadings(frame.LinkView().m_sCalib, ECalibReadingSet::Raw), 0);
    // The sensor is loaded now; the proposal is its full-scale value and its digit count.
    m_sim.WithSensor([](CSimSensor& s) { s.SetValues(20000, 20000); });
    auto* pDigitsA = pEnd->findChild<QLineEdit*>("1335");
    ASSERT_NE(pDigitsA, nullptr);
    EXPECT_EQ(pDigitsA->text(), "30000");
    SaveShot(pEnd, "calib-189-end-value");
    pDigitsA->setFocus();
    PressEnter(pEnd);
    ProcessEventsUntil(
        [&] { return frame.LinkView().m_nCalibValueCount > 150 && m_pPage->OpenStepDialog() == pEnd; },
        WAIT_MS);
    SaveShot(pEnd, "calib-189-end-value-acquiring");

    // The second showing acquires the load; the dialog closes once the sensor has been read again.
    ASSERT_TRUE(ProcessEventsUntil([&] { return WritesOf(TERSEND_BLOCKNR_ROTOR_CALIB_USER) == 1; }, WAIT_MS))
        << "link state " << frame.COM_GetState();
    ASSERT_TRUE(WaitUntilSettled([&] { return frame.LinkView().m_aSensor[0].ucUsedCalib == 3; }))
        << "link state " << frame.COM_GetState();
    EXPECT_EQ(m_pPage->OpenStepDialog(), nullptr);
    // The dialogs of the run are gone, and so are their slots.
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return frame.ViewAs<QObject>(CMainFrame::VT_CALIB_GET_VALUE_END) == nullptr; }, WAIT_MS));
    EXPECT_EQ(frame.ViewAs<QObject>(CMainFrame::VT_CALIB_GET_VALUE_ZERO), nullptr);

    // What was written is what the sensor keeps and what the program read back.
    const std::string strWritten = LastWriteOf(TERSEND_BLOCKNR_ROTOR_CALIB_USER);
    ASSERT_EQ(strWritten.size(), 33u);
    EXPECT_EQ(strWritten.substr(1), StoredUserBlock());
    const SCalibBlockValues& rUser = frame.LinkView().m_aSensor[0].m_sUserCalib;
    EXPECT_EQ(rUser.iGainARaw, frame.LinkView().m_sCalib.a.uScaleFactor);
    EXPECT_EQ(rUser.iGainBRaw, frame.LinkView().m_sCalib.b.uScaleFactor);
    EXPECT_EQ(rUser.iOffsetA, frame.LinkView().m_sCalib.a.iZeroOffset);
    EXPECT_EQ(rUser.iValueC, 30000);
    EXPECT_EQ(rUser.iValueD, 30000);
    // Gain = digits / (loaded - unloaded reading), in the sensor's fixed point.
    EXPECT_NEAR(rUser.iGainARaw / 32768.0, 30000.0 / (20000 - 1234), 0.002);
    EXPECT_NEAR(rUser.iGainBRaw / 32768.0, 30000.0 / (20000 - 1500), 0.002);
    EXPECT_NEAR(rUser.iOffsetA, -1234, 3);
    m_sim.WithSensor([](CSimSensor& s) { EXPECT_EQ(s.CalibrationKind(), 3); });
    EXPECT_TRUE(PageButton(CDlgSensorCalibration::IDC_DELETE)->isEnabled());

    // --- the measurement uncertainty of channel A: stored, then deleted
    m_pBoxes->ClearRecord();
    PageButton(CDlgSensorCalibration::IDC_UNCERTAINTY)->click();
    CCalibStepDialog* pDefine = WaitForStep(CDlgCalibInaccuracyDefine::IDD);
    ASSERT_NE(pDefine, nullptr);
    auto* pEditA = pDefine->findChild<QLineEdit*>("1207");
    ASSERT_NE(pEditA, nullptr);
    EXPECT_EQ(pEditA->text(), LocalizeDecimalSeparator("0.000")); // a new user calibration carries none
    pEditA->setText(LocalizeDecimalSeparator("0.5"));
    SaveShot(pDefine, "calib-194-uncertainty");
    ASSERT_NO_FATAL_FAILURE(Click(pDefine, IDOK));
    ASSERT_TRUE(WaitUntilSettled(
        [&] { return frame.LinkView().m_aSensor[0].m_sUserCalib.iUncertaintyARaw == 5000; }));
    EXPECT_EQ(LastWriteOf(TERSEND_BLOCKNR_ROTOR_CALIB_USER).substr(1), StoredUserBlock());

    PageButton(CDlgSensorCalibration::IDC_UNCERTAINTY)->click();
    pDefine = WaitForStep(CDlgCalibInaccuracyDefine::IDD);
    ASSERT_NE(pDefine, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(pDefine, CDlgCalibInaccuracyDefine::IDC_DELETE_A));
    ASSERT_TRUE(
        WaitUntilSettled([&] { return frame.LinkView().m_aSensor[0].m_sUserCalib.iUncertaintyARaw == 0; }));
    EXPECT_EQ(WritesOf(TERSEND_BLOCKNR_ROTOR_CALIB_USER), 3);

    // An uncertainty out of range is refused with its own dialog and sends nothing.
    PageButton(CDlgSensorCalibration::IDC_UNCERTAINTY)->click();
    pDefine = WaitForStep(CDlgCalibInaccuracyDefine::IDD);
    ASSERT_NE(pDefine, nullptr);
    pDefine->findChild<QLineEdit*>("1207")->setText(QStringLiteral("5"));
    ASSERT_NO_FATAL_FAILURE(Click(pDefine, IDOK));
    CCalibStepDialog* pRange = WaitForStep(195);
    ASSERT_NE(pRange, nullptr);
    SaveShot(pRange, "calib-195-range");
    EXPECT_EQ(pRange->findChild<QLabel*>("1252")->text(),
              CDlgCalibInaccuracyRangeFailure::RangeText(LoadLangString(5297), g_iLanguageOffset));
    ASSERT_NO_FATAL_FAILURE(Click(pRange, IDOK));
    EXPECT_EQ(WritesOf(TERSEND_BLOCKNR_ROTOR_CALIB_USER), 3);

    // --- the user calibration deleted: the sensor falls back to its factory calibration
    const std::string strBeforeDelete = StoredUserBlock();
    PageButton(CDlgSensorCalibration::IDC_DELETE)->click();
    CCalibStepDialog* pDelete = WaitForStep(186);
    ASSERT_NE(pDelete, nullptr);
    SaveShot(pDelete, "calib-186-delete");
    // The question is whole: its text got the room it needs after it was set.
    auto* pQuestion = pDelete->findChild<QLabel*>(QStringLiteral("1217"));
    ASSERT_NE(pQuestion, nullptr);
    EXPECT_FALSE(pQuestion->text().isEmpty());
    EXPECT_GE(pQuestion->height(), pQuestion->heightForWidth(pQuestion->width()));
    EXPECT_GE(pDelete->height(), pDelete->minimumSizeHint().height());
    // Enter answers No: nothing is deleted.
    PressEnter(pDelete);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_pPage->OpenStepDialog() == nullptr; }, WAIT_MS));
    EXPECT_EQ(frame.LinkView().m_aSensor[0].ucUsedCalib, 3);
    EXPECT_EQ(StoredUserBlock(), strBeforeDelete);
    PageButton(CDlgSensorCalibration::IDC_DELETE)->click();
    pDelete = WaitForStep(186);
    ASSERT_NE(pDelete, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(pDelete, IDOK));
    ASSERT_TRUE(WaitUntilSettled([&] { return frame.LinkView().m_aSensor[0].ucUsedCalib == 2; }));
    // The user's values stay in the block; only its sums are spoilt.
    EXPECT_EQ(StoredUserBlock().substr(0, 28), strBeforeDelete.substr(0, 28));
    EXPECT_NE(StoredUserBlock(), strBeforeDelete);
    EXPECT_FALSE(PageButton(CDlgSensorCalibration::IDC_DELETE)->isEnabled());
}

// Cancelling the notice ends the run: nothing is acquired and nothing written.
TEST_F(SensorCalibrationPage, CancelledRunSendsNothing)
{
    PageButton(CDlgSensorCalibration::IDC_PERFORM)->click();
    CCalibStepDialog* pConfirm = WaitForStep(187);
    ASSERT_NE(pConfirm, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(pConfirm, IDCANCEL));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !m_pPage->IsRunActive(); }, WAIT_MS));
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return Frame().ViewAs<QObject>(CMainFrame::VT_CALIB_DO_CALIB) == nullptr; }, WAIT_MS));
    EXPECT_EQ(WritesOf(TERSEND_BLOCKNR_ROTOR_CALIB_USER), 0);
    EXPECT_EQ(Frame().LinkView().m_nCalibValueCount, 0);
}

// An adjustment value outside the window around the full-scale value shows the wrong-scale dialog,
// ends the run without writing, and is proposed again in the next run.
TEST_F(SensorCalibrationPage, WrongScaleValueEndsTheRunAndIsProposedAgain)
{
    PageButton(CDlgSensorCalibration::IDC_PERFORM)->click();
    CCalibStepDialog* pConfirm = WaitForStep(187);
    ASSERT_NE(pConfirm, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(pConfirm, IDOK));
    CCalibStepDialog* pZero = WaitForStep(188);
    ASSERT_NE(pZero, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(pZero, IDOK));
    CCalibStepDialog* pEnd = WaitForStep(189);
    ASSERT_NE(pEnd, nullptr);
    // Eight times the full-scale value is one too many.
    pEnd->findChild<QLineEdit*>("1222")->setText(QStringLiteral("4000"));
    ASSERT_NO_FATAL_FAILURE(Click(pEnd, IDOK));
    CCalibStepDialog* pWrong = WaitForStep(190);
    ASSERT_NE(pWrong, nullptr);
    SaveShot(pWrong, "calib-190-wrong-scale");
    EXPECT_EQ(pWrong->findChild<QLabel*>("1228")->text(),
              CDlgCalibMsgWrongScaleValue::WindowText(LoadLangString(5246), g_iLanguageOffset));
    ASSERT_NO_FATAL_FAILURE(Click(pWrong, IDOK));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_pPage->IsRunActive(); }, WAIT_MS));
    EXPECT_EQ(WritesOf(TERSEND_BLOCKNR_ROTOR_CALIB_USER), 0);
    QString strProposal;
    EXPECT_TRUE(m_pPage->GetScaleTextA(strProposal));
    EXPECT_EQ(strProposal, "4000");
}

// The page as far as its progress needs a main window: the link it reads.
class CProgressOnlyHost final : public ISensorCalibrationHost
{
public:
    explicit CProgressOnlyHost(CComPort& rLink) : m_rLink(rLink) {}
    ILinkOperations& CalibrationLink() override { return m_rLink; }
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
    bool IsStartUpPending() override { return false; }
    void StopMeasurementForPage() override {}
    void OpenSensorConnectionPage() override {}
    bool IsControlSignalOn() override { return false; }
    void RegisterCalibDialog(ECalibDialogSlot, QObject*) override {}
    void ReleaseCalibDialog(QObject*) override {}

private:
    CComPort& m_rLink;
};

// The progress belongs to the procedure: readings and acknowledged writes move it only while the
// link marks a procedure as running, as it does from the page's start until an adjustment that
// cannot be computed ends it.
TEST(CalibrationProgress, MovesOnlyWhileTheLinkMarksAProcedure)
{
    CComPort link;
    CProgressOnlyHost host(link);
    CDlgSensorCalibration page;
    page.SetHost(&host);
    page.ResetCalibProgress();
    const auto step = [&](int nReadings, int nWrites)
    {
        for (int i = 0; i < nReadings; ++i)
            page.StepCalibProgress(ECalibProgressStep::Reading);
        for (int i = 0; i < nWrites; ++i)
            page.StepCalibProgress(ECalibProgressStep::BlockWrite);
    };
    step(9, 1);
    EXPECT_EQ(page.m_iProgressTicks, 0u) << "no procedure";
    EXPECT_EQ(page.m_iProgressUpdates, 0);

    link.COM_BeginCalibProcedure();
    step(9, 0);
    EXPECT_EQ(page.m_iProgressTicks, 9u);
    EXPECT_EQ(page.m_iProgressUpdates, 1) << "every ninth tick refreshes the bar";
    step(0, 1);
    EXPECT_EQ(page.m_iProgressTicks, 69u);
}

// A serial-number text typed on the information page is asked about once and written into the
// sensor's rotor operation block a second after the typing pauses.
TEST_F(SensorCalibrationPage, SerialNumberTextIsWrittenAfterTheTypingPauses)
{
    CMainFrame& frame = Frame();
    CDlgSensorInformationPxa* pInfo = ShowInformationPage();
    ASSERT_NE(pInfo, nullptr);
    CMyEdit* pEdit = pInfo->SerialEdit(0);
    ASSERT_NE(pEdit, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pEdit->isVisible() && pEdit->text() == "TQ7SIM"; }, WAIT_MS));
    SaveShot(&frame, "information-one-sensor");
    m_pBoxes->ClearRecord();
    pEdit->setFocus();
    pEdit->end(false);
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    QTest::keyClicks(pEdit, "X");
    EXPECT_EQ(pEdit->text(), "TQ7SIX");
    // One question for the two keystrokes.
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    EXPECT_EQ(m_pBoxes->Boxes()[0].strText, LoadLangString(5356));
    ASSERT_TRUE(WaitUntilSettled([&] { return WritesOf(TERSEND_BLOCKNR_ROTOR_OPERATION) == 1; }));
    std::string strStored;
    m_sim.WithSensor([&](CSimSensor& s)
                     { strStored = s.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value(); });
    EXPECT_EQ(LastWriteOf(TERSEND_BLOCKNR_ROTOR_OPERATION).substr(1), strStored);
    EXPECT_EQ(frame.LinkView().m_aSensor[0].m_strSerialA, "TQ7SIX");
}

// A sensor whose stator is a quadrature encoder: it counts pulses per revolution.
SSimSensorSettings EncoderSensor()
{
    SSimSensorSettings settings;
    settings.byStatorId = 9;
    return settings;
}

class EncoderInformationPage : public SensorCalibrationPage
{
protected:
    EncoderInformationPage() : SensorCalibrationPage(EncoderSensor()) {}
};

// The pulses per revolution of the speed channel, changed on the information page: the apply
// button opens the choice, a new choice and the button again write the stator hardware block,
// the sensor restarts and the program reads the new count back from it.
TEST_F(EncoderInformationPage, PulsesPerRevolutionAreWrittenAndReadBack)
{
    CMainFrame& frame = Frame();
    CDlgSensorInformationPxa* pInfo = ShowInformationPage();
    ASSERT_NE(pInfo, nullptr);
    auto* pApply =
        pInfo->findChild<QPushButton*>(QString::number(CDlgSensorInformationPxa::IDC_PULSES_APPLY));
    auto* pCombo = pInfo->findChild<QComboBox*>(QString::number(CDlgSensorInformationPxa::IDC_PULSES_X));
    auto* pShown = pInfo->findChild<QLabel*>(QStringLiteral("1464"));
    ASSERT_TRUE(pApply != nullptr && pCombo != nullptr && pShown != nullptr);
    // The simulated sensor counts 60 pulses per revolution.
    ASSERT_TRUE(ProcessEventsUntil([&] { return pApply->isVisible() && pShown->text() == "60"; }, WAIT_MS))
        << "'" << pShown->text().toStdString() << "' apply " << pApply->isVisible() << " shown "
        << pShown->isVisible() << " group " << pApply->parentWidget()->isVisible() << " page "
        << pInfo->isVisible();
    const int nWritesBefore = WritesOf(TERSEND_BLOCKNR_STATOR_HARDWARE);

    QTest::mouseClick(pApply, Qt::LeftButton);
    ASSERT_TRUE(pCombo->isVisible());
    EXPECT_EQ(pCombo->currentText(), "60");
    SaveShot(&frame, "information-pulses-choice");
    // Two steps down the list: 60, 90, 120.
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Down);
    QTest::keyClick(pCombo, Qt::Key_Down);
    ASSERT_EQ(pCombo->currentText(), "120");
    QTest::mouseClick(pApply, Qt::LeftButton);
    EXPECT_FALSE(pCombo->isVisible());

    // The sensor restarts and the program comes back to rest, measuring a single shot.
    ASSERT_TRUE(
        WaitUntilSettled([&] { return WritesOf(TERSEND_BLOCKNR_STATOR_HARDWARE) == nWritesBefore + 1; }))
        << "state " << frame.COM_GetState() << " busy " << frame.IsBusyCursorShown();
    EXPECT_EQ(frame.LinkView().m_aSensor[0].m_byPulsesCode, 5);
    // The block the sensor keeps is the one written, and reads back as 120 pulses.
    std::string strStored;
    std::string strReadBack;
    m_sim.WithSensor(
        [&](CSimSensor& s)
        {
            strStored = s.StoredBlock(TERSEND_BLOCKNR_STATOR_HARDWARE).value();
            strReadBack = s.ReadBlockReply(TERSEND_BLOCKNR_STATOR_HARDWARE);
        });
    EXPECT_EQ(LastWriteOf(TERSEND_BLOCKNR_STATOR_HARDWARE).substr(1), strStored);
    SSensorRecord readBack;
    ASSERT_GE(frame.TerSend_TakeStatorHardware(strReadBack, readBack), 0);
    EXPECT_EQ(readBack.m_iPulsesPerRevolution, 120);
    EXPECT_EQ(readBack.m_byPulsesCode, 5);
    EXPECT_TRUE(ProcessEventsUntil([&] { return pShown->text() == "120"; }, WAIT_MS))
        << pShown->text().toStdString();
    // Shown again later, the page still gives the count the sensor keeps.
    for (const int iMode : {CDlgSensorCalibration::IDD, CDlgSensorInformationPxa::IDD})
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                frame.SwitchOperatingMode(iMode);
                return frame.GetOperatingMode() == iMode;
            },
            WAIT_MS));
    EXPECT_TRUE(ProcessEventsUntil([&] { return pShown->text() == "120"; }, WAIT_MS))
        << pShown->text().toStdString();
    EXPECT_EQ(frame.LinkView().m_aSensor[0].m_iPulsesPerRevolution, 120);
}
} // namespace
