/*
 * Runs channel views against real channel values, with a small frame in place of the main window
 * and a clock the tests set by hand. Each view posts its registration to the frame, whose message
 * handler passes it to the view table; after that, updating the values shows up in the view's
 * fields. The tests mainly feed a raw value at a chosen time and read the field texts back.
 * Channel A has the factor 0.5, so a raw 20 reads as 10,00. The language setting lies outside the
 * fixture, so tests that switch it put German back at their end.
 */
#include "display/AFormChannelX.h"
#include "display/ChannelViewTable.h"
#include "display/DisplayFrameHost.h"
#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"
#include "base/LangStrings.h"
#include "base/PowerChannels.h"
#include "testsupport/IdleChannelHost.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

namespace
{

// Stands where the main window will be: takes the views' registrations into its view table, through
// its event queue as the main window does.
class CChannelViewFrame : public QWidget, public CMessageReceiver, public IDisplayFrameHost
{
public:
    explicit CChannelViewFrame(CChannelViewTable& rTable) : m_rTable(rTable) {}
    void RegisterChannelView(CAFormChannelX& rView) override
    {
        // The channel travels in the message number and the view in wParam, so channel B arrives
        // as the base number plus one. Because the message is queued, the table knows the view
        // only after events have been processed.
        CWindowMessages::Post(this, WM_REGISTER_CHANNEL_VIEW + static_cast<unsigned int>(rView.Channel()),
                              CWindowMessages::ParamOf(&rView), CAFormChannelX::kRegistrationMark);
    }
    void RegisterDiagramView(CAFormDiagram&) override {}
    void RegisterLightView(CAFormLight&) override {}
    void TakeKeyboardFocus() override { ++nFocusTakes; }
    qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) override
    {
        // Recorded before the table sees it, so a registration the table turns down is counted
        // too.
        messages.emplace_back(nMessage, lParam);
        m_rTable.OnRegisterMessage(nMessage, CWindowMessages::ObjectOf<QObject>(wParam));
        return 0;
    }
    std::vector<std::tuple<unsigned int, qintptr>> messages;
    int nFocusTakes = 0;

private:
    CChannelViewTable& m_rTable;
};

class ChannelViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.bMeasuring = false;
        SetLanguageOffset(LANG_GERMAN);
        ResetPowerChannelState();
        for (int c : {CHANNEL_A, CHANNEL_B})
        {
            settings[c].m_astrUnit[1] = QStringLiteral("N·m");
            settings[c].m_iUnitIndex = 1;
            settings[c].m_iDecimals = 2;
        }
        values.m_adChannelFactor = {0.5, 1.0, 1.0, 1.0, 1.0, 1.0};
        values.SetShownChannels(true, true, false, false);
        values.SetChannelSelection(3);
        for (int c : {CHANNEL_A, CHANNEL_B})
        {
            CAFormChannelX* pView = CreateChannelView(c, &frame);
            // The clock is replaced before the first update, so the refresh period runs on llNow
            // and no test has to wait for real time.
            pView->SetClock([this] { return llNow; });
            pView->OnInitialUpdate(&frame);
        }
        QCoreApplication::processEvents();
    }

    // Sets the time before the values change, because the update decides by the clock whether a
    // field may be rewritten. Feed(1100, 24) shows 12,00 if the last write was at 1000, but at
    // 1030 the same raw value is skipped.
    void Feed(int64_t llAt, int iRawA)
    {
        llNow = llAt;
        values.m_aiRawValue[0] = iRawA;
        values.UpdateChannelValues(EChannelValueUpdate::Polled);
    }
    CAFormChannelX& ViewA() { return *table.View(CHANNEL_A); }
    QString FieldA(EChannelField eField) { return ViewA().Field(eField)->text(); }

    // Members further down are built from those above and destroyed in the reverse order, so the
    // frame goes before the table it refers to. Reordering them would hand constructors objects
    // that do not exist yet.
    int64_t llNow = 1000;
    SChannelSettings settings;
    CIdleChannelHost host; // not measuring (set up first)
    CChannelValues values{settings, host, host};
    CChannelViewTable table{values};
    CChannelViewFrame frame{table};
};

TEST_F(ChannelViewTest, ViewsRegisterOnceInTheirChannelSlot)
{
    ASSERT_NE(table.View(CHANNEL_A), nullptr);
    ASSERT_NE(table.View(CHANNEL_B), nullptr);
    EXPECT_EQ(table.View(CHANNEL_A)->Channel(), CHANNEL_A);
    EXPECT_EQ(frame.messages, (std::vector<std::tuple<unsigned int, qintptr>>{
                                  {WM_REGISTER_CHANNEL_VIEW, 222}, {WM_REGISTER_CHANNEL_VIEW + 1, 222}}));
    ViewA().OnInitialUpdate(&frame);
    // A second view for the same channel does post its registration, which makes the third
    // message; it is the table that ignores it. Being local, the view is destroyed before the
    // fixture's frame.
    CAFormChannelA second(&frame);
    second.OnInitialUpdate(&frame);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.messages.size(), 3U) << "the first view's second update posts nothing";
    EXPECT_EQ(table.View(CHANNEL_A), &ViewA()) << "the slot keeps the first view";
    EXPECT_EQ(ViewA().FrameHost(), static_cast<IDisplayFrameHost*>(&frame));
}

TEST_F(ChannelViewTest, AltInADockedViewHandsTheKeyboardToTheMainWindow)
{
    QDockWidget dock(&frame);
    CAFormChannelX* pDocked = CreateChannelView(CHANNEL_C, &dock);
    pDocked->OnInitialUpdate(&frame);
    int nRemembered = 0;
    QObject::connect(pDocked, &CAFormChannelX::FocusToMainWindow, [&](QWidget*) { ++nRemembered; });
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(pDocked, &alt);
    // How many hand-overs one Alt press causes is left open; there must be at least one, and the
    // signal must come with each.
    const int nTakes = frame.nFocusTakes;
    EXPECT_GE(nTakes, 1);
    EXPECT_EQ(nRemembered, nTakes) << "the focused control is remembered at each hand-over";

    // A view outside a bar keeps the keyboard, and so does a docked view on other keys.
    QCoreApplication::sendEvent(&ViewA(), &alt);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(pDocked, &letter);
    EXPECT_EQ(frame.nFocusTakes, nTakes);
}

TEST_F(ChannelViewTest, EachFieldIsRewrittenAtMostOncePerRefreshPeriod)
{
    Feed(1000, 20);
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("10,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Tare), QStringLiteral("0,00 N·m"));
    Feed(1030, 24); // 30 ms later: skipped
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("10,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Maximum), QStringLiteral("10,00 N·m"));
    Feed(1100, 24); // the period is over
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("12,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Maximum), QStringLiteral("12,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Minimum), QStringLiteral("10,00 N·m"));

    // A changing value every millisecond for one second: at most one write per 100 ms.
    int nWrites = 0;
    // textChanged is emitted when the text differs, and each fed value is 0,50 higher than the one
    // before, so each rewrite is counted.
    QObject::connect(ViewA().Field(EChannelField::Value), &QLineEdit::textChanged, [&nWrites] { ++nWrites; });
    for (int k = 1; k <= 1000; ++k)
        Feed(1100 + k, 24 + k);
    // The writes fall at 1200, 1300 and so on up to 2100, which makes ten. The last feed, raw 24 +
    // 1000 = 1024, lands on such a moment and so shows 512,00.
    EXPECT_EQ(nWrites, 10);
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("512,00 N·m"));
}

TEST_F(ChannelViewTest, TheTareButtonTogglesItsCaptionAndTheOffset)
{
    Feed(1000, 20);
    llNow = 2000;
    ViewA().TareButton()->click();
    EXPECT_EQ(ViewA().TareButton()->text(), QStringLiteral("TARA=0"));
    EXPECT_EQ(FieldA(EChannelField::Tare), QStringLiteral("10,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("0,00 N·m"));
    llNow = 3000;
    ViewA().TareButton()->click();
    EXPECT_EQ(ViewA().TareButton()->text(), QStringLiteral("TARA"));
    EXPECT_DOUBLE_EQ(values.m_adTare[0], 0.0);
    EXPECT_EQ(FieldA(EChannelField::Tare), QStringLiteral("0,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("10,00 N·m"));

    ViewA().SwitchTareOn();
    EXPECT_EQ(settings[CHANNEL_A].m_bNoTare, 0);
    // Unlike the button, SwitchTareOn does not toggle. The flag is inverted: m_bNoTare is 0 while
    // the tare is on.
    ViewA().SwitchTareOn(); // already on: stays on
    EXPECT_EQ(settings[CHANNEL_A].m_bNoTare, 0);

    SetLanguageOffset(LANG_FRENCH);
    // Words each caption by the state of its own channel: A is still tared and offers the reset, B
    // is not.
    table.LocalizeChannelViews();
    EXPECT_EQ(ViewA().TareButton()->text(), QStringLiteral("Tare=0"));
    EXPECT_EQ(table.View(CHANNEL_B)->TareButton()->text(), QStringLiteral("Tare"));
    SetLanguageOffset(LANG_GERMAN);
}

// Another sensor in the place of the one tared (here the same stator with another rotor): its
// values end the tare, and the button offers to tare again. The sensors gone, every field reads
// "---" until a value comes.
TEST_F(ChannelViewTest, AnotherSensorEndsTheTareAndTheButtonOffersItAgain)
{
    settings[CHANNEL_A].m_aiUnitId[1] = 5092; // N·m
    SLinkValues link;
    link.eKind = EChannelValueUpdate::Polled;
    link.adChannelFactor = values.m_adChannelFactor;
    link.asSensor[0] = {123456, 654321};
    link.aiRawValue = {20, 0, 0, 0};
    values.TakeLinkValues(link);
    llNow = 2000;
    ViewA().TareButton()->click();
    ASSERT_EQ(ViewA().TareButton()->text(), QStringLiteral("TARA=0"));

    llNow = 3000;
    values.ShowNoValues();
    for (EChannelField eField :
         {EChannelField::Value, EChannelField::Tare, EChannelField::Minimum, EChannelField::Maximum})
        EXPECT_EQ(FieldA(eField), QStringLiteral("---")) << static_cast<int>(eField);
    // The first number stays and the second is new, which is enough to end the tare. With the old
    // offset of 10 the raw 30 would read 5,00; the 15,00 below shows that the offset is gone.
    link.asSensor[0] = {123456, 111111};
    link.aiRawValue = {30, 0, 0, 0};
    llNow = 4000;
    values.TakeLinkValues(link);
    EXPECT_EQ(settings[CHANNEL_A].m_bNoTare, 1);
    EXPECT_EQ(ViewA().TareButton()->text(), QStringLiteral("TARA"));
    EXPECT_EQ(FieldA(EChannelField::Tare), QStringLiteral("0,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("15,00 N·m"));
}

TEST_F(ChannelViewTest, ResetButtonsAndTheMeasurePagesNoValueText)
{
    for (int k = 0; k < 4; ++k)
        Feed(1000 + 100 * k, 10 + 4 * k); // 5, 7, 9, 11
    // Raw 14 brings the current value back to 7 while the minimum stays at 5, so the reset below
    // has a visible effect: the minimum starts again from the current 7.
    Feed(1400, 14);
    EXPECT_EQ(FieldA(EChannelField::Minimum), QStringLiteral("5,00 N·m"));
    llNow = 1500;
    table.View(CHANNEL_A)->findChild<QPushButton*>(QStringLiteral("button1001"))->click();
    EXPECT_EQ(FieldA(EChannelField::Minimum), QStringLiteral("7,00 N·m"));
    ViewA().ShowActualValue(QStringLiteral("---"));
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("---"));
    EXPECT_FALSE(ViewA().IsFieldUpdateAllowed(EChannelField::Value)) << "a direct write restarts the period";
}

// A language switch after a run re-words the fields: minimum and maximum of the run keep their
// numbers (not the last value), only the decimal separator changes; a field without a value keeps
// its "---".
TEST_F(ChannelViewTest, ALanguageSwitchKeepsEveryFieldsNumber)
{
    // The last value, 2, lies between the minimum and the maximum, so wording all fields from the
    // current value would be noticed.
    for (const auto& [llAt, iRaw] : {std::pair{1000, -6}, std::pair{1100, 10}, std::pair{1200, 4}})
        Feed(llAt, iRaw); // -3, 5, 2 N·m
    ASSERT_EQ(FieldA(EChannelField::Minimum), QStringLiteral("-3,00 N·m"));
    ASSERT_EQ(FieldA(EChannelField::Maximum), QStringLiteral("5,00 N·m"));
    table.View(CHANNEL_B)->ShowActualValue(QStringLiteral("---"));

    SetLanguageOffset(LANG_ENGLISH);
    table.LocalizeChannelViews();
    EXPECT_EQ(FieldA(EChannelField::Value), QStringLiteral("2.00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Minimum), QStringLiteral("-3.00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Maximum), QStringLiteral("5.00 N·m"));
    EXPECT_EQ(table.View(CHANNEL_B)->Field(EChannelField::Value)->text(), QStringLiteral("---"));
    // Starts from texts that now hold a decimal point, so the change of separator is checked in
    // both directions.
    SetLanguageOffset(LANG_FRENCH);
    table.LocalizeChannelViews();
    EXPECT_EQ(FieldA(EChannelField::Minimum), QStringLiteral("-3,00 N·m"));
    EXPECT_EQ(FieldA(EChannelField::Maximum), QStringLiteral("5,00 N·m"));
    SetLanguageOffset(LANG_GERMAN);
}

// A picture of a view after a fed sequence, for looking at (set TQ7_SHOT_DIR to keep it).
TEST_F(ChannelViewTest, ViewRendersItsTexts)
{
    ViewA().resize(260, 110);
    ViewA().LocalizeTexts();
    // Raw 2469 to 2481 reads as 1234,50 to 1240,50. The steps of 50 ms are half a refresh period,
    // so not each feed is written to the fields.
    for (int k = 0; k < 20; ++k)
        Feed(1000 + 50 * k, 2469 + (k % 5) * 3);
    values.m_adTare[0] = 0.0;
    const QImage image = ViewA().grab().toImage();
    ASSERT_FALSE(image.isNull());
    if (const char* pszDir = std::getenv("TQ7_SHOT_DIR"))
        image.save(QString::fromLocal8Bit(pszDir) + QStringLiteral("/channel_view_a.png"));
}

} // namespace
