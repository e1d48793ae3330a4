// A language chosen in the Language menu of the running program, against the simulated sensor:
// the measuring page and the measurement settings show every text and number in the new language
// at once, whichever of them is shown and whether the trigger is off, armed or a run goes on.

#include "frame/MainFrame.h"

#include "ProgramFixture.h"
#include "base/ChannelRecord.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/PowerChannels.h"
#include "display/AFormChannelX.h"
#include "display/ChannelViewTable.h"
#include "frame/MainMenu.h"
#include "frame/MenuCommands.h"
#include "frame/OperatingModes.h"
#include "frame/StatusTexts.h"
#include "frame/Tq7App.h"
#include "link/ComPortStates.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "measure/MeasureSettingsRules.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Runs the whole program against one simulated sensor for each test. SetUp returns once both pages
// exist and the link is idle; the helpers then work the menu, the pages and their controls as a
// user would. The helpers that use ASSERT only leave themselves on a failure, so tests call them
// through ASSERT_NO_FATAL_FAILURE.
class LanguageSwitch : public CProgramFixture
{
protected:
    void SetUp() override
    {
        CProgramFixture::SetUp();
        std::string strError;
        // The simulator starts first because its port path goes into the variable, and the
        // variable must be set before InitInstance starts the program that looks for ports.
        ASSERT_TRUE(m_sim.Start(&strError)) << strError;
        m_pPorts = std::make_unique<CScopedVariable>(
            "TQ7_EXTRA_PORTS", (m_sim.SlavePath() + "=Tervik USB sensor interface port").c_str());
        ASSERT_TRUE(m_app.InitInstance({"tq7"}));
        // Set only after InitInstance has succeeded. GoogleTest calls TearDown even when SetUp
        // fails, and the null pointer then tells it that there is no frame to close.
        m_pFrame = m_app.MainFrame();
        CMainFrame& frame = *m_pFrame;
        // Start-up goes on inside the event loop, so the views are fetched anew on each poll until
        // they exist; the null tests stand before the first use of m_pAdjust. One active sensor
        // and a stopped link are not enough: the settings page must also hold that sensor's
        // settings, and the busy cursor and the start-up dialog must be gone, or the first inputs
        // of a test could come too early.
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                m_pAdjust = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
                m_pDiagram = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
                return m_pAdjust != nullptr && m_pDiagram != nullptr &&
                       frame.LinkView().m_nCountActivePorts == 1 && frame.COM_GetState() == ZM_STOP_MEASURE &&
                       m_pAdjust->HoldsSettingsOfSensor(0) && !frame.IsBusyCursorShown() &&
                       !frame.StartUpDialog()->isVisible();
            },
            60000))
            << "link state " << frame.COM_GetState() << ", sensors " << frame.LinkView().m_nCountActivePorts;
        frame.resize(1280, 900);
        // Qt reports a child widget as visible only when its window is shown, and ShowPage waits
        // for isVisible().
        frame.show();
    }

    // Ends things in the reverse order of their start: the frame closes and gets up to 30 seconds
    // of event processing to be destroyed, then the program exits, and only then does the
    // simulator stop, so the sensor can still answer while the program shuts down. The power
    // channel state lives outside this fixture and is reset last, for the next test.
    void TearDown() override
    {
        if (m_pFrame != nullptr)
        {
            m_pFrame->close();
            ProcessEventsUntil([&] { return m_pFrame->IsDestroyed(); }, 30000);
            m_app.ExitInstance(0);
        }
        m_sim.Stop();
        CProgramFixture::TearDown();
        ResetPowerChannelState();
    }

    // Controls carry their numeric id as Qt object name, so 1146 is found as "1146". The result is
    // null when no such child exists and also when it is of another type than T.
    template <typename T> T* Child(QWidget* pPage, int iId)
    {
        return pPage->findChild<T*>(QString::number(iId));
    }

    // The Language menu's entry, as the user picks it.
    void ChooseLanguage(int iOffset)
    {
        // An offset other than German or English picks the French entry; for a language the menu
        // lacks, such as Spanish, the offset check at the end then fails.
        const int iCommand = iOffset == LANG_GERMAN    ? ID_LANGUAGE_GERMAN
                             : iOffset == LANG_ENGLISH ? ID_LANGUAGE_ENGLISH
                                                       : ID_LANGUAGE_FRENCH;
        QAction* pAction = m_pFrame->MainMenu()->Action(iCommand);
        ASSERT_NE(pAction, nullptr);
        // Triggering the action runs its handlers before the call returns. No events are processed
        // here, so what a test checks next is what the switch itself has renewed.
        pAction->trigger();
        ASSERT_EQ(m_pFrame->GetLanguageOffset(), iOffset);
    }

    // The program may refuse a change of mode for a while, so the request is repeated on each poll
    // until it is taken or the mode is already the wanted one. The page must then be visible and
    // the busy cursor gone, all within 10 seconds.
    void ShowPage(int iMode, QWidget* pPage)
    {
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return (m_pFrame->SwitchOperatingMode(iMode) || m_pFrame->GetOperatingMode() == iMode) &&
                       pPage->isVisible() && !m_pFrame->IsBusyCursorShown();
            },
            10000));
    }

    // Picks an entry by its data rather than its text, which keeps the choice independent of the
    // language. FindItemData gives -1 for missing data and also for data held twice, and either
    // fails here.
    void ChooseItem(int iCombo, int iData)
    {
        auto* pCombo = Child<CKombiBox>(m_pAdjust, iCombo);
        ASSERT_NE(pCombo, nullptr) << iCombo;
        const int i = pCombo->FindItemData(iData);
        ASSERT_GE(i, 0) << "combo " << iCombo << " offers no " << iData;
        pCombo->setCurrentIndex(i);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // it is sent by hand to reach the page's handler.
        emit pCombo->activated(i);
    }

    // Replaces the whole content, since the typed keys overwrite the selection. Key events pass
    // through the field's validator and edit signals as real typing does. The text must have the
    // decimal sign of the current language: "4.53" in English, "2,5" in German.
    void TypeInto(int iEdit, const char* pszText)
    {
        auto* pEdit = Child<QLineEdit>(m_pAdjust, iEdit);
        ASSERT_NE(pEdit, nullptr) << iEdit;
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QString::fromLatin1(pszText));
    }

    QPushButton* Button(int iId) { return m_pDiagram->Button(iId); }

    // True when a new run could begin: nothing measured or armed, both buttons enabled, no busy
    // cursor and the link stopped. Used before a case starts and again to see that its run has
    // fully ended.
    bool Ready()
    {
        const SMsureDgrm& r = m_pDiagram->RunState();
        return r.bMeasuring == 0 && r.bTriggerArmed == 0 &&
               Button(CDlgMeasureDiagram::IDC_TRIGGER)->isEnabled() &&
               Button(CDlgMeasureDiagram::IDC_START)->isEnabled() && !m_pFrame->IsBusyCursorShown() &&
               m_pFrame->COM_GetState() == ZM_STOP_MEASURE;
    }

    // Members are destroyed in reverse order, so the program goes before the port variable and the
    // simulator it was started with. The raw pointers below refer to objects of the program and
    // own nothing.
    CSensorSimulator m_sim;
    std::unique_ptr<CScopedVariable> m_pPorts;
    CTq7App m_app;
    CMainFrame* m_pFrame = nullptr;
    CDlgMeasureAdjust* m_pAdjust = nullptr;
    CDlgMeasureDiagram* m_pDiagram = nullptr;
};

namespace
{
// A number as the current language writes it.
QString InLanguage(const char* pszNumber)
{
    // Takes the number with a point and uses the language set at the moment of the call, so it
    // must be called after the switch: "600.5" becomes "600,5" in German. Given just "." it
    // returns the decimal sign alone.
    return LocalizeDecimalSeparator(QString::fromLatin1(pszNumber));
}

// What the measuring page is doing when the language changes. Armed waits for a start threshold
// that is not reached; TriggeredRun is armed as well, but its recording was begun with the start
// button.
enum class ELanguageSwitchState
{
    Idle,
    Armed,
    FreeRun,
    TriggeredRun,
};
} // namespace

// Typed in English: a start threshold channel A never reaches, a duration stop and an OK/not-OK
// condition on channel A. Then every language in turn, with the measuring page shown idle, armed,
// in a free run and in a triggered run, and with the settings page shown: each switch renews every
// caption, status and unit and gives every number the language's decimal sign, and what the run's
// end brings back (the duration choices) is in the language of the moment too.
TEST_F(LanguageSwitch, ThePagesFollowEverySwitchInEveryRunState)
{
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(LANG_ENGLISH));
    ASSERT_NO_FATAL_FAILURE(ShowPage(OPMODE_MEASURE_CONFIGURATION, m_pAdjust));
    ASSERT_NO_FATAL_FAILURE(ChooseItem(1132, 1)); // start over a threshold of channel A
    ASSERT_NO_FATAL_FAILURE(TypeInto(1033, "4.53"));
    ASSERT_NO_FATAL_FAILURE(ChooseItem(1133, 7)); // stop after a duration
    ASSERT_NO_FATAL_FAILURE(TypeInto(1146, "600.5"));
    ASSERT_NO_FATAL_FAILURE(ChooseItem(1515, 0)); // condition 1 on channel A
    ASSERT_NO_FATAL_FAILURE(TypeInto(1517, "2.53"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(1518, "4.5"));
    // Shows that the typed text has arrived in the settings as a number, read with the English
    // decimal point.
    ASSERT_EQ(m_pAdjust->Settings().dLimitLower1, 2.53);
    // Keeps the id rather than the text, so that the expectation is loaded anew in each language.
    const int iRateText = MeasureRules::GetMeasureRateTextId(m_pFrame->ChannelSettings().m_iMeasureRateIndex);
    // Adding 0.5 before the cut to a whole number rounds to the nearest point. An interval of 0.1,
    // for example, gives 6005 points, even if the division ends slightly below that.
    const auto nPlannedPoints = static_cast<long long>(600.5 / m_pAdjust->Settings().dSampleInterval + 0.5);

    // The four numbers were typed once, in English, so any other decimal sign must come from the
    // switch. The label behind the duration is built from the unit, the planned points and the
    // word for them.
    const auto expectSettingsPage = [&]
    {
        EXPECT_EQ(Child<QLineEdit>(m_pAdjust, 1517)->text(), InLanguage("2.53"));
        EXPECT_EQ(Child<QLineEdit>(m_pAdjust, 1518)->text(), InLanguage("4.5"));
        EXPECT_EQ(Child<QLineEdit>(m_pAdjust, 1033)->text(), InLanguage("4.53"));
        EXPECT_EQ(Child<QLineEdit>(m_pAdjust, 1146)->text(), InLanguage("600.5"));
        EXPECT_EQ(Child<QLabel>(m_pAdjust, 1147)->text(), LoadLangString(MeasureRules::IDS_UNIT_SECONDS) +
                                                              " (" + QString::number(nPlannedPoints) + " " +
                                                              LoadLangString(5193) + ")");
        EXPECT_EQ(Child<QLabel>(m_pAdjust, 1266)->text(), LoadLangString(5312));
    };
    const auto expectMeasuringPage = [&](ELanguageSwitchState eState)
    {
        // A run begun by hand while the trigger is on still counts as armed: the button offers to
        // switch the trigger off, and the planned time stands in place of the duration choices.
        const bool bArmed =
            eState == ELanguageSwitchState::Armed || eState == ELanguageSwitchState::TriggeredRun;
        EXPECT_EQ(Button(CDlgMeasureDiagram::IDC_START)->text(), LoadLangString(5194));
        EXPECT_EQ(Button(CDlgMeasureDiagram::IDC_STOP)->text(), LoadLangString(5195));
        EXPECT_EQ(Button(CDlgMeasureDiagram::IDC_SINGLE_SHOT)->text(), LoadLangString(5200));
        EXPECT_EQ(Button(CDlgMeasureDiagram::IDC_TRIGGER)->text(), LoadLangString(bArmed ? 5372 : 5371));
        EXPECT_EQ(Button(CDlgMeasureDiagram::IDC_CONTROL)->text(), LoadLangString(5197));
        EXPECT_EQ(Button(CDlgMeasureDiagram::IDC_ANGLE_ZERO)->text(), LoadLangString(5196));
        EXPECT_EQ(Child<QLabel>(m_pDiagram, 1245)->text(),
                  LoadLangString(5151) + ": " + LoadLangString(iRateText));
        EXPECT_TRUE(m_pDiagram->SummaryText(1319).contains(InLanguage("0.025") + "%"))
            << m_pDiagram->SummaryText(1319).toStdString();
        // The duration choices, shown or waiting behind the armed run's planned time.
        const QStringList astrUnits = {LoadLangString(5191), LoadLangString(5521), LoadLangString(5522),
                                       LoadLangString(5523), LoadLangString(5524)};
        // Each entry is a number followed by a unit. section() from field 1 on drops the number,
        // so that what is left must be one of the five unit texts in the current language. An
        // empty list would pass unnoticed, hence the count check first.
        QComboBox* pChoices = m_pDiagram->DurationCombo();
        ASSERT_GT(pChoices->count(), 0);
        for (int i = 0; i < pChoices->count(); ++i)
            EXPECT_TRUE(astrUnits.contains(pChoices->itemText(i).trimmed().section(u' ', 1)))
                << pChoices->itemText(i).toStdString();
        if (bArmed)
        {
            EXPECT_EQ(m_pDiagram->DurationGroup()->title(), LoadLangString(5556));
            EXPECT_EQ(m_pDiagram->DurationEdit()->text(),
                      InLanguage("600.5") + " " + LoadLangString(MeasureRules::IDS_UNIT_SECONDS));
        }
        else
            EXPECT_EQ(m_pDiagram->DurationGroup()->title(),
                      LoadLangString(5160) + " / " + LoadLangString(5479));
        const int iStatus = eState == ELanguageSwitchState::Idle      ? STATUS_SENSOR_READY
                            : eState == ELanguageSwitchState::Armed   ? STATUS_WAIT_TRIGGER_START
                            : eState == ELanguageSwitchState::FreeRun ? STATUS_MEASURING
                                                                      : STATUS_WAIT_TRIGGER_STOP;
        EXPECT_EQ(m_pFrame->statusBar()->currentMessage(), StatusMessageText(iStatus, {}));
        // The channel view's value with the language's decimal sign (the unit has none).
        const QString strValue =
            m_pFrame->ChannelViewTable().View(CHANNEL_A)->Field(EChannelField::Value)->text();
        // The value changes while the sensor sends, so only its decimal sign is checked: the
        // current one must be there and a different language's must not. English is compared with
        // German, the others with English.
        EXPECT_TRUE(strValue.contains(InLanguage(".")) &&
                    !strValue.contains(LocalizeDecimalSeparator(
                        ".", g_iLanguageOffset == LANG_ENGLISH ? LANG_GERMAN : LANG_ENGLISH)))
            << strValue.toStdString();
    };
    // Neighbours differ, and the loops start from English or French, so each step is a real
    // change. German comes twice, once from another language at the start and once from French at
    // the end.
    const int aiLanguages[] = {LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH, LANG_GERMAN};

    // The settings page shown.
    for (int iLanguage : aiLanguages)
    {
        SCOPED_TRACE(iLanguage);
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(iLanguage));
        expectSettingsPage();
    }

    struct SCase
    {
        const char* pszName;
        ELanguageSwitchState eState;
    };
    const SCase cases[] = {
        {"idle", ELanguageSwitchState::Idle},
        {"armed", ELanguageSwitchState::Armed},
        {"free run", ELanguageSwitchState::FreeRun},
        {"triggered run", ELanguageSwitchState::TriggeredRun},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The settings page is left in English; the measuring page starts its case in French.
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(LANG_ENGLISH));
        ASSERT_NO_FATAL_FAILURE(ShowPage(OPMODE_MEASURE_CONFIGURATION, m_pAdjust));
        ASSERT_NO_FATAL_FAILURE(ShowPage(OPMODE_MEASURE_AND_DIAGRAM, m_pDiagram));
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(LANG_FRENCH));
        // Showing the page and choosing the language do not wait for the link to settle; a click
        // on a button that is still disabled would have no effect.
        ASSERT_TRUE(ProcessEventsUntil([&] { return Ready(); }, 10000));
        if (c.eState == ELanguageSwitchState::Armed || c.eState == ELanguageSwitchState::TriggeredRun)
            Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        if (c.eState == ELanguageSwitchState::FreeRun || c.eState == ELanguageSwitchState::TriggeredRun)
        {
            // After arming, the start button may not be enabled at once, and Qt ignores click() on
            // a disabled button.
            ASSERT_TRUE(
                ProcessEventsUntil([&] { return Button(CDlgMeasureDiagram::IDC_START)->isEnabled(); }));
            Button(CDlgMeasureDiagram::IDC_START)->click();
        }
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                const SMsureDgrm& r = m_pDiagram->RunState();
                // Measuring already goes on while the trigger is merely armed, so bMeasuring alone
                // cannot tell an armed page from a triggered run. That case also needs the
                // recording to have started; for a free run bMeasuring is enough.
                const bool bRecording =
                    m_pFrame->HasRecordingStarted() || c.eState == ELanguageSwitchState::FreeRun;
                const bool bStateReached =
                    c.eState == ELanguageSwitchState::Idle ||
                    (r.bMeasuring != 0 && (c.eState == ELanguageSwitchState::Armed || bRecording));
                // The page's reading when shown, or the run's values.
                return bStateReached && m_pFrame->ChannelViewTable()
                                            .View(CHANNEL_A)
                                            ->Field(EChannelField::Value)
                                            ->text()
                                            .contains(InLanguage("."));
            },
            30000))
            << m_pFrame->ChannelViewTable()
                   .View(CHANNEL_A)
                   ->Field(EChannelField::Value)
                   ->text()
                   .toStdString();
        // No events are processed between a switch and its check, so a text that was renewed only
        // by a later timer or reading would fail.
        for (int iLanguage : aiLanguages)
        {
            SCOPED_TRACE(iLanguage);
            ASSERT_NO_FATAL_FAILURE(ChooseLanguage(iLanguage));
            expectMeasuringPage(c.eState);
        }
        // The run ends (the armed trigger is taken back) in the language now chosen.
        if (c.eState != ELanguageSwitchState::Idle)
        {
            // An armed page goes back by a second click on the trigger button, a run by the stop
            // button. The loop above ended in German, so the duration choices that return must be
            // German, although the case began in French.
            Button(c.eState == ELanguageSwitchState::Armed ? CDlgMeasureDiagram::IDC_TRIGGER
                                                           : CDlgMeasureDiagram::IDC_STOP)
                ->click();
            ASSERT_TRUE(ProcessEventsUntil([&] { return Ready(); }, 30000));
            expectMeasuringPage(ELanguageSwitchState::Idle);
        }
        // The settings page, left in English, shows the language of the moment.
        ASSERT_NO_FATAL_FAILURE(ShowPage(OPMODE_MEASURE_CONFIGURATION, m_pAdjust));
        expectSettingsPage();
    }
}

// An armed run's planned time is the duration as the user typed it, in the unit the rate gives
// it: the settings page's unit text, the same after every switch, and the number with the
// language's decimal sign.
TEST_F(LanguageSwitch, TheArmedTimerKeepsItsDurationAndUnitInEveryLanguage)
{
    // Pairs a measuring rate with the duration unit the settings page must use for it; the same
    // typed "2,5" is 2.5 seconds in one case and 2.5 minutes in the other.
    struct SCase
    {
        const char* pszName;
        int iRateIndex;
        int iUnitId;
    };
    const SCase cases[] = {
        {"seconds at 10/s", 13, MeasureRules::IDS_UNIT_SECONDS},
        {"minutes at 50/min", 15, MeasureRules::IDS_UNIT_MINUTES},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(LANG_GERMAN));
        ASSERT_NO_FATAL_FAILURE(ShowPage(OPMODE_MEASURE_CONFIGURATION, m_pAdjust));
        ASSERT_NO_FATAL_FAILURE(ChooseItem(1095, c.iRateIndex));
        ASSERT_NO_FATAL_FAILURE(ChooseItem(1132, 0));
        ASSERT_NO_FATAL_FAILURE(ChooseItem(1133, 7));
        ASSERT_NO_FATAL_FAILURE(TypeInto(1146, "2,5"));
        ASSERT_EQ(m_pAdjust->Settings().iDurationUnitId, c.iUnitId);
        ASSERT_NO_FATAL_FAILURE(ShowPage(OPMODE_MEASURE_AND_DIAGRAM, m_pDiagram));
        ASSERT_TRUE(ProcessEventsUntil([&] { return Ready(); }, 10000));
        Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        // Checked straight after the click, without processing events: arming takes effect within
        // the click itself.
        ASSERT_EQ(m_pDiagram->RunState().bTriggerArmed, 1);
        // The comma is written out here, independent of the helper that localizes numbers, and so
        // anchors the comparisons in the loop below.
        EXPECT_EQ(m_pDiagram->DurationEdit()->text(), "2,5 " + LoadLangString(c.iUnitId));
        for (int iLanguage : {LANG_ENGLISH, LANG_FRENCH, LANG_GERMAN})
        {
            SCOPED_TRACE(iLanguage);
            ASSERT_NO_FATAL_FAILURE(ChooseLanguage(iLanguage));
            EXPECT_EQ(m_pDiagram->DurationEdit()->text(),
                      InLanguage("2.5") + " " + LoadLangString(c.iUnitId));
        }
        // The second click takes the trigger back. The next case changes page and settings, so the
        // program must be ready again first.
        Button(CDlgMeasureDiagram::IDC_TRIGGER)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return Ready(); }, 30000));
    }
}
