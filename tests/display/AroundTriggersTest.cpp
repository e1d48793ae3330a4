/*
 * Checks the window that shows the start and stop trigger rows, first as plain text and then as
 * widgets. A table of cases calls the static ComposeRow, which needs no window, and compares the
 * texts of the returned row. The second test drives UpdateValues on a real dialog, where later
 * updates build on what earlier ones left in the labels, so the order of its calls matters. It
 * ends by closing the dialog and waiting for the notice that reaches the parent page as a window
 * message.
 */
#include "display/DlgAroundTriggers.h"

#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace
{
TEST(AroundTriggerRows, TextsOfOneUpdate)
{
    const struct
    {
        const char* pszName;
        ETriggerKind eKind;
        ETriggerDirection eDirection;
        double dValue;
        char cArm, cSign;
        double dThreshold, dHysteresis;
        bool bArmed;
        int iSource;
        // The start row's direction text before the update. A stop update turns it into its fired
        // form, "^ exceed" into "BINGO: exceeded !", and leaves a text already fired as it is.
        const char* pszStartNow;
        // expected
        const char *pszArm, *pszFire, *pszDirection, *pszCheckpoint, *pszSource, *pszStartAfter;
    } cases[] = {
        {"start, exceed, checkpoint below", ETriggerKind::Start, ETriggerDirection::Exceed, 9.2, '<', '-', 10.0, 0.5,
         false, 2, "", "<=", ">=", "^ exceed", "9.500000", "Sensor 2", nullptr},
        {"start, drop below, checkpoint above", ETriggerKind::Start, ETriggerDirection::DropBelow, 3.0, '>', '+',
         1.25, 0.25, true, 0, "", ">=", "<=", "_ drop below", "1.500000", "", nullptr},
        {"stop not reached; start had exceeded", ETriggerKind::Stop, ETriggerDirection::Exceed, 4.0, '<', '-', 5.0,
         1.0, true, 7, "^ exceed", "<=", ">=", "^ exceed", "4.000000", "", "BINGO: exceeded !"},
        {"stop reached by exceeding", ETriggerKind::Stop, ETriggerDirection::Exceed, 5.0, '<', '-', 5.0, 1.0, true,
         6, "BINGO: exceeded !", "<=", ">=", "BINGO: exceeded !", "4.000000", "Sensor 6", "BINGO: exceeded !"},
        {"stop reached by dropping; start had dropped", ETriggerKind::Stop, ETriggerDirection::DropBelow, -1.0, '>',
         '+', -1.0, 0.125, false, 1, "_ drop below", ">=", "<=", "BINGO: dropped below !", "-0.875000", "Sensor 1",
         "BINGO: dropped below !"},
    };
    // The checkpoint is the threshold moved by the hysteresis in the direction of cSign: 10.0 -
    // 0.5 gives 9.500000, 1.25 + 0.25 gives 1.500000. Reaching the stop threshold exactly counts
    // as fired, as the cases 5.0 against 5.0 and -1.0 against -1.0 show.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const SAroundTriggerRow row =
            CDlgAroundTriggers::ComposeRow(c.eKind, c.eDirection, c.dValue, c.cArm, c.cSign, c.dThreshold,
                                           c.dHysteresis, c.bArmed, c.iSource, QString::fromLatin1(c.pszStartNow));
        EXPECT_EQ(row.strArmCompare, c.pszArm);
        EXPECT_EQ(row.strFireCompare, c.pszFire);
        EXPECT_EQ(row.strHysteresisSign, QString(QLatin1Char(c.cSign)));
        EXPECT_EQ(row.strDirection, c.pszDirection);
        EXPECT_EQ(row.bDirectionEnabled, c.bArmed);
        EXPECT_EQ(row.strCheckpoint, c.pszCheckpoint);
        EXPECT_EQ(row.strSource, c.pszSource);
        EXPECT_EQ(row.strGiven, QString::asprintf("%.3f", c.dThreshold));
        EXPECT_EQ(row.strHysteresis, QString::asprintf("%.3f", c.dHysteresis));
        EXPECT_EQ(row.strActual, QString::asprintf("%.3f", c.dValue));
        // An empty optional means that the update has no new text for the start row; the start
        // cases expect that.
        EXPECT_EQ(row.strStartDirection.has_value(), c.pszStartAfter != nullptr);
        if (c.pszStartAfter)
        {
            EXPECT_EQ(*row.strStartDirection, c.pszStartAfter);
        }
    }
}

// The measure-and-diagram page: takes the window's close notice.
class CPageStandIn : public QWidget, public CMessageReceiver
{
public:
    int m_nCloseNotices = 0;
    qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) override
    {
        // Both parameters must be zero, so a notice with other contents is not counted and the
        // test below fails when its wait ends.
        if (nMessage == WM_REGISTER_TRIGGER_DIALOG && wParam == 0 && lParam == 0)
            ++m_nCloseNotices;
        return 0;
    }
};

TEST(AroundTriggerWindow, FillsTheRowsAndTellsThePageWhenClosed)
{
    CPageStandIn page;
    auto* pDialog = new CDlgAroundTriggers(&page);

    pDialog->UpdateValues(ETriggerKind::Start, ETriggerDirection::Exceed, 9.25, '<', '-', 10.0, 0.5, false, 3);
    const auto& start = pDialog->Row(ETriggerKind::Start);
    EXPECT_EQ(start.pDirection->text(), "^ exceed");
    EXPECT_FALSE(start.pDirection->isEnabled());
    EXPECT_EQ(start.pCheckpoint->text(), "9.500000");
    EXPECT_EQ(start.pSource->text(), "Sensor 3");
    EXPECT_EQ(start.pActualBeforeArming->text(), "9.250");
    EXPECT_TRUE(start.pActualBeforeArming->isEnabled());
    EXPECT_FALSE(start.pActualArmed->isEnabled());

    // Armed: the value moves to the second field.
    pDialog->UpdateValues(ETriggerKind::Start, ETriggerDirection::Exceed, 9.75, '<', '-', 10.0, 0.5, true, 9);
    EXPECT_EQ(start.pActualArmed->text(), "9.750");
    EXPECT_TRUE(start.pActualArmed->isEnabled());
    EXPECT_FALSE(start.pActualBeforeArming->isEnabled());
    EXPECT_EQ(start.pSource->text(), "Sensor 3"); // a source outside 1..6 leaves the label

    // The first stop update marks the start as fired.
    pDialog->UpdateValues(ETriggerKind::Stop, ETriggerDirection::DropBelow, 2.0, '>', '+', 1.0, 0.5, false, 1);
    // The value 2.0 is still above the stop threshold 1.0, so the stop row keeps its waiting text
    // while the start row already reads as fired.
    EXPECT_EQ(start.pDirection->text(), "BINGO: exceeded !");
    EXPECT_EQ(pDialog->Row(ETriggerKind::Stop).pDirection->text(), "_ drop below");
    EXPECT_EQ(pDialog->Row(ETriggerKind::Stop).pCheckpoint->text(), "1.500000");

    pDialog->show();
    pDialog->close();
    // The loop handles events until the notice arrives, so it does not matter whether it is sent
    // or queued; five seconds bound the wait if it does not come.
    const QDeadlineTimer deadline(5000);
    while (page.m_nCloseNotices == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(page.m_nCloseNotices, 1);
}
} // namespace
