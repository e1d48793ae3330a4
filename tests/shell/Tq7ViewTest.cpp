/*
 * Tests the central view: how it creates, registers and destroys its pages, where it places the
 * logo and how it routes keys. OnInitialUpdate posts one registration message per window to the
 * parent, and these arrive only when events are processed, so several tests depend on that order.
 * A recording parent replaces the main window where the messages themselves matter; the other
 * window tests load a real main window inside a temporary home. The logo arithmetic is checked
 * through static functions without any window.
 */
#include "frame/Tq7View.h"

#include "display/DlgAroundTriggers.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"
#include "sensorpages/DlgSensorConnection.h"
#include "frame/DlgQvBk.h"
#include "frame/MainFrame.h"
#include "base/PageDialog.h"
#include "ShownMainWindow.h"
#include "TempXdgHome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace
{

using Message = std::tuple<unsigned int, quintptr, qintptr>;

// Stands where the main window will be and records what is posted to it.
class CRecordingFrame : public QWidget, public CMessageReceiver
{
public:
    CRecordingFrame() : m_pView(new CTq7View(this)) { resize(640, 480); }

    qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) override
    {
        m_messages.emplace_back(nMessage, wParam, lParam);
        return 0;
    }

    CTq7View* m_pView; // child of this window
    std::vector<Message> m_messages;
};

// Relies on children() listing the pages in the order they were created. The cast drops children
// that are not pages, and the trigger window does not appear because its parent is the diagram
// page, not the view.
std::vector<CPageDialog*> ModePagesInChildOrder(const CTq7View& view)
{
    std::vector<CPageDialog*> pages;
    for (QObject* pChild : view.children())
    {
        if (auto* pPage = qobject_cast<CPageDialog*>(pChild))
            pages.push_back(pPage);
    }
    return pages;
}

TEST(Tq7View, PagesAreCreatedHiddenAndRegisteredOnceInTheirOrder)
{
    CRecordingFrame frame;
    CTq7View& view = *frame.m_pView;
    frame.show();
    view.OnInitialUpdate();
    view.OnInitialUpdate(); // a second initial update registers nothing more
    // Checked before events are processed: a message sent directly would already have been
    // recorded by now.
    EXPECT_TRUE(frame.m_messages.empty()) << "registrations are posted, not sent";
    QCoreApplication::processEvents();

    const std::vector<CPageDialog*> pages = ModePagesInChildOrder(view);
    std::vector<int> ids;
    for (const CPageDialog* pPage : pages)
    {
        ids.push_back(pPage->DialogId());
        EXPECT_FALSE(pPage->isVisible()) << pPage->DialogId();
    }
    EXPECT_EQ(ids, (std::vector<int>{131, 133, 202, 135, 136, 137, 138, 139}));

    CDlgAroundTriggers* pTrigger = view.AroundTriggersDialog();
    ASSERT_NE(pTrigger, nullptr);
    EXPECT_EQ(pTrigger->parent(), view.MeasureDiagramPage());
    EXPECT_FALSE(pTrigger->isVisible());

    // The view registers first with 0x400, then the pages with 0x401 plus their position, then the
    // trigger window with 0x4D9. Page 202, for example, is at position 2 and uses 0x403. The last
    // parameter repeats the message number. Comparing the whole list also shows that the second
    // OnInitialUpdate added nothing.
    std::vector<Message> expected{{0x400u, CWindowMessages::ParamOf(&view), 0x400}};
    for (std::size_t i = 0; i < pages.size(); ++i)
    {
        const unsigned int nMessage = 0x401u + static_cast<unsigned int>(i);
        expected.emplace_back(nMessage, CWindowMessages::ParamOf(static_cast<QWidget*>(pages[i])), nMessage);
    }
    expected.emplace_back(0x4D9u, CWindowMessages::ParamOf(static_cast<QWidget*>(pTrigger)), 0x4D9);
    EXPECT_EQ(frame.m_messages, expected);
    EXPECT_FALSE(view.IsFirstUpdatePending());
}

TEST(Tq7View, PagesAreDestroyedInTheirOrderAndTheTriggerWindowWithPage138)
{
    auto pFrame = std::make_unique<CRecordingFrame>();
    pFrame->m_pView->OnInitialUpdate();
    // Declared after pFrame, so it would be destroyed first at the end of the test. The handlers
    // write to it, which is why the frame has to be destroyed by the explicit reset while the list
    // still exists.
    std::vector<QString> destroyed;
    for (CPageDialog* pPage : ModePagesInChildOrder(*pFrame->m_pView))
        QObject::connect(pPage, &QObject::destroyed,
                         [&destroyed, name = pPage->objectName()] { destroyed.push_back(name); });
    QObject::connect(pFrame->m_pView->AroundTriggersDialog(), &QObject::destroyed,
                     [&destroyed] { destroyed.push_back("Dialog221"); });

    pFrame.reset();
    // Children go in the order they were created. A widget reports its own destruction before it
    // deletes its children, so Dialog221 follows its parent Dialog138 and comes before Dialog139.
    EXPECT_EQ(destroyed,
              (std::vector<QString>{"Dialog131", "Dialog133", "Dialog202", "Dialog135", "Dialog136",
                                    "Dialog137", "Dialog138", "Dialog221", "Dialog139"}));
}

TEST(Tq7View, LogoFactorTable)
{
    // The rows come in pairs around each limit, and the limit itself belongs to the lower band:
    // 1200 still gives 1.1 and 1201 gives 1.5. Zero and negative sizes get the smallest factor.
    const std::vector<std::pair<int, double>> cases{
        {1201, 1.5}, {1200, 1.1}, {1001, 1.1}, {1000, 1.0},  {801, 1.0},  {800, 0.9},
        {601, 0.9},  {600, 0.8},  {401, 0.8},  {400, 0.7},   {201, 0.7},  {200, 0.6},
        {151, 0.6},  {150, 0.5},  {101, 0.5},  {100, 0.25},  {76, 0.25},  {75, 0.125},
        {51, 0.125}, {50, 0.08},  {26, 0.08},  {25, 0.0005}, {0, 0.0005}, {-5, 0.0005},
    };
    for (const auto& [m, dFactor] : cases)
        EXPECT_DOUBLE_EQ(CTq7View::LogoFactor(m), dFactor) << "m = " << m;
}

TEST(Tq7View, LogoPlacementKeepsTheLogoCentred)
{
    // The smaller side picks the factor: 700 gives 0.9, and times 1.3 the zoom is 1.17. The offset
    // of 94 fits half a logo of 80 times the zoom, 93.6 rounded.
    const SLogoPlacement wide = CTq7View::ComputeLogoPlacement(1300, 700);
    EXPECT_DOUBLE_EQ(wide.dZoom, 0.9 * 1.3);
    EXPECT_EQ(wide.x, 650 - 94);
    EXPECT_EQ(wide.y, 350 - 94);

    // At this zoom half the logo rounds to 0, so the position is simply the centre of the window,
    // 10 and 250.
    const SLogoPlacement tiny = CTq7View::ComputeLogoPlacement(20, 500);
    EXPECT_DOUBLE_EQ(tiny.dZoom, 0.0005 * 1.3);
    EXPECT_EQ(tiny.x, 10);
    EXPECT_EQ(tiny.y, 250);

    // Half of the odd width is cut to 650 before the half logo is taken off.
    const SLogoPlacement odd = CTq7View::ComputeLogoPlacement(1301, 1301); // 1.5 x 1.3: a = 156
    EXPECT_EQ(odd.x, 650 - 156);
}

TEST(Tq7View, SizingPlacesTheLogoOnlyOnTheStartPageAfterRegistration)
{
    CTempXdgHome home; // the main window reads and writes its settings and folders
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame("TQ7"));
    CTq7View& view = *frame.MainView();
    CDlgQvBk& backdrop = *view.BackdropPage();

    // The same size is applied three times with one condition changed each time: right page but
    // not registered, registered but another page, and finally both. Only the third call may place
    // the logo.
    LoadStoredOperatingMode(frame, 131);
    view.OnSize(1300, 700); // before the registration: nothing but the view itself
    EXPECT_TRUE(backdrop.IsLogoPending());

    view.OnInitialUpdate();
    LoadStoredOperatingMode(frame, 133);
    view.OnSize(1300, 700);
    EXPECT_TRUE(backdrop.IsLogoPending());

    LoadStoredOperatingMode(frame, 131);
    view.OnSize(1300, 700);
    EXPECT_FALSE(backdrop.IsLogoPending());
    EXPECT_EQ(backdrop.geometry(), QRect(0, 0, 1300, 700));
    // The values of the 1300 x 700 case above: 650 - 94 = 556, 350 - 94 = 256 and 0.9 x 1.3 =
    // 1.17.
    EXPECT_EQ(backdrop.LogoOffset(), QPoint(556, 256));
    EXPECT_DOUBLE_EQ(backdrop.LogoZoom(), 1.17);
}

TEST(Tq7View, MainFrameKeepsTheFirstWindowPerSlot)
{
    CTempXdgHome home; // the main window reads and writes its settings and folders
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame("TQ7"));
    frame.MainView()->OnInitialUpdate();
    QWidget intruder;
    // Posted after OnInitialUpdate has queued the real registrations, so both messages here arrive
    // second. Neither the foreign window nor the null parameter for the trigger window may replace
    // what is already in the slot.
    CWindowMessages::Post(&frame, WM_REGISTER_MODE_PAGE, CWindowMessages::ParamOf(&intruder),
                          WM_REGISTER_MODE_PAGE);
    CWindowMessages::Post(&frame, WM_REGISTER_TRIGGER_DIALOG, 0, 0); // the trigger window's own close
    QCoreApplication::processEvents();

    EXPECT_EQ(frame.RegisteredMainView(), frame.MainView());
    EXPECT_EQ(frame.RegisteredView(CMainFrame::VT_PAGE_BACKDROP), frame.MainView()->BackdropPage());
    EXPECT_EQ(frame.RegisteredView(CMainFrame::VT_TRIGGER_DIALOG), frame.MainView()->AroundTriggersDialog());
    for (int nSlot = CMainFrame::VT_PAGE_BACKDROP; nSlot <= CMainFrame::VT_PAGE_DIAGNOSTIC; ++nSlot)
        EXPECT_NE(frame.RegisteredView(nSlot), nullptr) << nSlot;
}

} // namespace

namespace
{

// A main window that takes F5 for itself and lets every other key through.
class CKeyTakingFrame : public CMainFrame
{
public:
    int HandleShortcutKey(QObject* pReceiver, QEvent* pEvent) override
    {
        // A key click consists of a press and a release; counting presses alone gives one entry
        // per key.
        if (pEvent->type() != QEvent::KeyPress)
            return 0;
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        m_offered.emplace_back(pReceiver, nKey);
        return nKey == Qt::Key_F5 ? 1 : 0;
    }

    std::vector<std::pair<QObject*, int>> m_offered;
};

TEST(Tq7View, KeysForThePagesGoToTheMainWindowFirst)
{
    CTempXdgHome home; // the main window reads and writes its settings and folders
    CKeyTakingFrame frame;
    ASSERT_TRUE(frame.LoadFrame("TQ7"));
    CTq7View& view = *frame.MainView();
    view.OnInitialUpdate();
    CDlgSensorConnection& page = *view.SensorConnectionPage();
    auto* pEdit = new QLineEdit(&page); // owned by the page
    frame.show();
    page.show();
    // A widget gets the keyboard focus only in the active window, so the frame is activated before
    // setFocus.
    QApplication::setActiveWindow(&frame);
    pEdit->setFocus();

    QTest::keyClick(pEdit, Qt::Key_F5);
    QTest::keyClick(pEdit, Qt::Key_A);
    QTest::keyClick(pEdit, Qt::Key_F6); // the edit leaves it to the page and the view
    EXPECT_EQ(pEdit->text(), "a") << "a key the main window takes never reaches the page";
    // Offered once each, with the window the key was meant for, although F6 travels on to the
    // page and the view.
    const std::vector<std::pair<QObject*, int>> expected{
        {pEdit, Qt::Key_F5}, {pEdit, Qt::Key_A}, {pEdit, Qt::Key_F6}};
    EXPECT_EQ(frame.m_offered, expected);

    // Keys of windows outside the view are not the view's to route.
    QLineEdit outside;
    outside.show();
    QApplication::setActiveWindow(&outside);
    outside.setFocus();
    QTest::keyClick(&outside, Qt::Key_F5);
    EXPECT_EQ(outside.text(), "");
    // Still the three keys from before: F5 in the outside window was not offered to the frame.
    EXPECT_EQ(frame.m_offered.size(), 3u);
}

} // namespace
