/*
 * Checks a button that keeps an icon, a text colour and a background colour per state, first
 * through its getters and then through pixels of its painted picture. Each test builds its own
 * button, so nothing carries over between tests. Within a test the order counts: the number of
 * states is set before icons are given, because a new count drops them. Pictures come from grab(),
 * which paints a button that was never shown, while counting repaints needs a window on the
 * screen.
 */
#include "base/LedButton.h"
#include "base/ImageResources.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Counts its paints, so a test can see whether a state change repaints it.
class CCountingLedButton : public CLedButton
{
public:
    // Set back to 0 before a watched request, so that a value above 0 belongs to that request.
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent* pEvent) override
    {
        ++m_nPaints;
        CLedButton::paintEvent(pEvent);
    }
};

// One colour throughout, so a single pixel tells whether the n by n icon covers that spot.
QPixmap SolidIcon(const QColor& colour, int n)
{
    QPixmap icon(n, n);
    icon.fill(colour);
    return icon;
}

TEST(LedButton, StartsWithTwoPlainStates)
{
    CLedButton button;
    EXPECT_EQ(button.GetStateCount(), 2);
    EXPECT_EQ(button.GetState(), 0);
    const QColor face = button.palette().color(QPalette::Button);
    for (int nState = 0; nState < 2; ++nState)
    {
        // Stops the test on null, because the next lines dereference the pointer.
        ASSERT_NE(button.GetStateData(nState), nullptr);
        EXPECT_TRUE(button.GetStateData(nState)->hIcon.isNull());
        EXPECT_EQ(button.GetStateData(nState)->crText, button.palette().color(QPalette::ButtonText));
        EXPECT_EQ(button.GetStateBkColor(nState), face);
    }
    EXPECT_EQ(button.GetStateBkColor(2), face); // beyond the count: the system's button face
    EXPECT_EQ(button.GetStateData(2), nullptr);
}

TEST(LedButton, IconsPerState)
{
    CLedButton button;
    button.SetStateCount(5, false);
    const struct
    {
        const char* pszName;
        int nState;
        int nIcon;
        int cx;
        int cy;
        bool bExpected;
        QSize expectedSize;
    } cases[] = {
        {"own size", 0, IDI_LED_OFF, 0, 0, true, QSize(16, 16)},
        {"asked size", 1, IDI_LED_ON, 24, 20, true, QSize(24, 20)},
        {"every program lamp loads", 2, IDI_LED_YELLOW, 0, 0, true, QSize(16, 16)},
        {"", 3, IDI_LED_RED, 0, 0, true, QSize(16, 16)},
        {"", 4, IDI_LED_BLUE, 0, 0, true, QSize(16, 16)},
        {"", 4, IDI_LED_BUSY, 0, 0, true, QSize(16, 16)},
        {"unknown icon clears the state", 4, 9999, 0, 0, false, QSize(0, 0)},
        {"state beyond the count", 5, IDI_LED_ON, 0, 0, false, QSize()},
        {"negative state", -1, IDI_LED_ON, 0, 0, false, QSize()},
    };
    // The rows share one button and run in order: state 4 holds an icon before the row with 9999,
    // so its size of 0 by 0 shows a real clearing.
    for (const auto& c : cases)
    {
        EXPECT_EQ(button.LoadStateIcon(c.nState, c.nIcon, c.cx, c.cy), c.bExpected) << c.pszName << c.nIcon;
        // State 5 with a count of 5 has no data, so that row's size is not compared.
        if (const LedData* pData = button.GetStateData(c.nState))
        {
            EXPECT_EQ(QSize(pData->nIconWidth, pData->nIconHeight), c.expectedSize) << c.pszName << c.nIcon;
        }
    }
    // State 1 was loaded at 24 by 20, so a width of 0 shows that the size goes with the icon.
    button.ClearStateIcon(1);
    EXPECT_TRUE(button.GetStateData(1)->hIcon.isNull());
    EXPECT_EQ(button.GetStateData(1)->nIconWidth, 0);

    button.SetStateCount(3, false); // a new count clears every icon
    EXPECT_EQ(button.GetStateCount(), 3);
    EXPECT_TRUE(button.GetStateData(0)->hIcon.isNull());
}

TEST(LedButton, SetStateTakesOnlyStatesBelowTheCountButRepaintsOnEveryChangeRequest)
{
    CCountingLedButton button;
    button.SetStateCount(3, false);
    button.resize(80, 24);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.m_nPaints > 0; }));
    QApplication::processEvents(); // whatever the first showing still has queued

    button.m_nPaints = 0;
    button.SetState(0); // already current: nothing
    // A repaint asked for through update() waits in the event queue; without this call the count
    // would stay 0 either way.
    QApplication::processEvents();
    EXPECT_EQ(button.m_nPaints, 0);

    button.SetState(2);
    EXPECT_EQ(button.GetState(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.m_nPaints > 0; }));

    // Otherwise the paint from SetState(2) would already satisfy the next wait.
    button.m_nPaints = 0;
    button.SetState(3); // at the count: kept at 2, but repainted
    EXPECT_EQ(button.GetState(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.m_nPaints > 0; }));
    button.SetState(-1);
    EXPECT_EQ(button.GetState(), 2);
}

TEST(LedButton, IconSideAndTextPlace)
{
    CLedButton button;
    button.setText("Trigger");
    button.SetStateCount(1, false);
    ASSERT_TRUE(button.SetStateIcon(0, SolidIcon(Qt::red, 10)));
    button.resize(100, 30);

    EXPECT_EQ(button.IconRect(), QRect(0, 10, 10, 10)); // left edge, vertically centred
    // The text starts 3 pixels after the icon: 10 + 3 = 13, leaving 100 - 13 = 87.
    EXPECT_EQ(button.TextRect(), QRect(13, 0, 87, 30));
    QImage left = button.grab().toImage();
    EXPECT_EQ(left.pixelColor(5, 15), QColor(Qt::red));
    EXPECT_NE(left.pixelColor(95, 15), QColor(Qt::red));

    button.SetIconRight(true); // the left-text style puts the icon at the right
    // 100 - 10 = 90; the text keeps its width of 87 and again ends 3 pixels short of the icon.
    EXPECT_EQ(button.IconRect(), QRect(90, 10, 10, 10));
    EXPECT_EQ(button.TextRect(), QRect(0, 0, 87, 30));
    QImage right = button.grab().toImage();
    EXPECT_EQ(right.pixelColor(95, 15), QColor(Qt::red));
    EXPECT_NE(right.pixelColor(5, 15), QColor(Qt::red));
}

TEST(LedButton, PaintsTheStateBackground)
{
    CLedButton button;
    button.SetStateCount(1, false);
    button.resize(40, 20);
    const QImage image = button.grab().toImage();
    // With neither icon nor text set, this pixel near the top edge shows the background alone.
    EXPECT_EQ(image.pixelColor(20, 2), button.GetStateBkColor(0));
    button.setEnabled(false); // a disabled button still paints, engraved
    EXPECT_FALSE(button.grab().isNull());
}

} // namespace
