/*
 * Checks how CEnvironment works out monitor rectangles and places, saves and restores a window,
 * using made-up screens so that the expected pixel numbers are fixed. A fake screen source feeds
 * an environment. Some tests call its geometry functions directly; the fixture tests run
 * CollectEnvironment first, then restore or save a QWidget through a profile store in a temporary
 * home. Rectangles carry edges whose right and bottom are exclusive, while the profile holds
 * position and size. The last test uses the real screens and therefore checks only relations
 * between values.
 */
#include "QtPrint.h"
#include "TempXdgHome.h"
#include "platform/ProfileStore.h"
#include "base/Environment.h"

#include <QWidget>
#include <limits>

#include <gtest/gtest.h>

#include <array>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, which searches the namespace of SRect.
// Inside the unnamed namespace below it would not be found, and failures would lose these readable
// edges.
inline void PrintTo(const SRect& r, std::ostream* out)
{
    *out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace
{

// Screen source with a fixed answer: the monitor list keeps the order given, which matters because
// CEnvironment assigns its slots while walking through it.
class CFakeScreens : public IScreenInfo
{
public:
    CFakeScreens(std::vector<SMonitorInfo> monitors, SRect workArea)
        : m_monitors(std::move(monitors)), m_workArea(workArea)
    {
    }
    std::vector<SMonitorInfo> Monitors() const override { return m_monitors; }
    // The area is written even when the monitor list is empty; only the return value then tells
    // the caller that there is no primary screen.
    bool PrimaryWorkArea(SRect& area) const override
    {
        area = m_workArea;
        return !m_monitors.empty();
    }

private:
    std::vector<SMonitorInfo> m_monitors;
    SRect m_workArea;
};

// Exposes the presence flags that MonitorOfRect keeps.
class CTestEnvironment : public CEnvironment
{
public:
    using CEnvironment::CEnvironment;
    // The slot is not range-checked; the tests pass 0 and 1.
    int Present(int slot) const { return m_bMonitorPresent[slot]; }
};

const SRect kPrimary{0, 0, 1920, 1080};
// 40 pixels shorter than the monitor at the bottom, so a result shows whether it was measured
// against the monitor (1080) or the work area (1040).
const SRect kPrimaryWork{0, 0, 1920, 1040};
// Starts at 1920, exactly where kPrimary ends: with exclusive right edges the two touch without
// overlapping.
const SRect kRight{1920, 0, 3840, 1080};

// Each call builds a new environment, so stored rectangles and presence flags from one case cannot
// leak into the next.
std::unique_ptr<CTestEnvironment> OneMonitor()
{
    return std::make_unique<CTestEnvironment>(
        std::make_unique<CFakeScreens>(std::vector<SMonitorInfo>{{kPrimary, true}}, kPrimaryWork));
}

std::unique_ptr<CTestEnvironment> TwoMonitors()
{
    return std::make_unique<CTestEnvironment>(std::make_unique<CFakeScreens>(
        std::vector<SMonitorInfo>{{kPrimary, true}, {kRight, false}}, kPrimaryWork));
}

// Goes through position and size because QRect::right() is x + width - 1, while SRect's right edge
// is x + width. The frame geometry is used, so a window frame would count as part of the
// rectangle.
SRect Outer(const QWidget& w)
{
    const QRect r = w.frameGeometry();
    return SRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

TEST(EnvironmentMonitors, SlotsHoldThePrimaryAndOneOtherMonitor)
{
    const SRect a{-1280, 0, 0, 1024};
    const SRect b{3840, 0, 5120, 1024};
    const SRect c{5120, 0, 6400, 1024};
    // At most three monitors are visited; a later non-primary one takes slot 1.
    CEnvironment env(std::make_unique<CFakeScreens>(
        std::vector<SMonitorInfo>{{a, false}, {kPrimary, true}, {b, false}, {c, false}}, kPrimaryWork));
    // The count covers all four monitors although only three are visited. Slot 1 first receives a,
    // then b replaces it; c comes fourth and is not looked at.
    EXPECT_EQ(env.GetMonitorCount(), 4);
    EXPECT_EQ(env.GetMonitorRect(0), kPrimary);
    EXPECT_EQ(env.GetMonitorRect(1), b);
    // An index without a slot falls back to the primary monitor here, whereas
    // GetStoredMonitorRect(2) below gives an empty rectangle.
    EXPECT_EQ(env.GetMonitorRect(7), kPrimary);
    EXPECT_EQ(env.GetStoredMonitorRect(1), b);
    EXPECT_EQ(env.GetStoredMonitorRect(2), SRect{});
}

TEST(EnvironmentMonitors, JoinedRectanglesOnOneAndTwoMonitors)
{
    auto one = OneMonitor();
    SRect r0;
    SRect r1;
    EXPECT_EQ(one->GetMonitorRects(r0, r1), kPrimary);
    EXPECT_EQ(r1, SRect{});
    EXPECT_EQ(one->GetDesktopRect(), kPrimaryWork);

    auto two = TwoMonitors();
    EXPECT_EQ(two->GetMonitorRects(r0, r1), (SRect{0, 0, 3840, 1080}));
    EXPECT_EQ(r1, kRight);
    // The work area replaces the primary monitor; side by side the lower height counts.
    EXPECT_EQ(two->GetDesktopRect(), (SRect{0, 0, 3840, 1040}));

    // Monitors join only when they touch and line up at the top (side by side) or at the left
    // (stacked). The joined area takes the smaller of the other extents: stacked widths 1920 and
    // 1280 give 1280, neighbouring heights 1024 and 1080 give 1024. A left edge off by 100 yields
    // an empty rectangle, and an empty partner yields the other one.
    const std::array<std::tuple<SRect, SRect, SRect>, 4> joins{{
        {SRect{0, 0, 1920, 1080}, SRect{0, 1080, 1280, 2104}, SRect{0, 0, 1280, 2104}}, // stacked
        {SRect{0, 0, 1920, 1080}, SRect{100, 1080, 1380, 2104}, SRect{}},               // neither
        {SRect{}, SRect{0, 0, 800, 600}, SRect{0, 0, 800, 600}},
        {SRect{-1280, 0, 0, 1024}, SRect{0, 0, 1920, 1080}, SRect{-1280, 0, 1920, 1024}},
    }};
    for (const auto& [a, b, joined] : joins)
        EXPECT_EQ(CEnvironment::JoinMonitorRects(a, b), joined);
}

TEST(EnvironmentMonitors, MonitorOfRectPicksTheLargerShare)
{
    auto env = TwoMonitors();
    // The result is not used; the call is made for its effect on the environment, ahead of
    // MonitorOfRect.
    env->GetMonitorRect(0);

    double best = -1;
    double p0 = -1;
    double p1 = -1;
    // The rectangle is 200 wide with 100 pixels on either side of x = 1920. An equal share goes to
    // monitor 0.
    EXPECT_EQ(env->MonitorOfRect(SRect{1820, 100, 2020, 300}, &best, &p0, &p1), 0); // split in half
    EXPECT_DOUBLE_EQ(p0, 50.0);
    EXPECT_DOUBLE_EQ(p1, 50.0);
    // From 1860 to 2060, 60 of 200 pixels lie on the primary and 140 on the right monitor: 30 and
    // 70 percent.
    EXPECT_EQ(env->MonitorOfRect(SRect{1860, 100, 2060, 300}, &best, &p0, &p1), 1);
    EXPECT_DOUBLE_EQ(best, 70.0);
    EXPECT_DOUBLE_EQ(p0, 30.0);

    best = -1;
    // With no overlap anywhere the answer is still 0, so a caller can tell this case from a real
    // hit on monitor 0 only by best staying at -1.
    EXPECT_EQ(env->MonitorOfRect(SRect{5000, 5000, 5100, 5100}, &best), 0); // on no monitor
    EXPECT_DOUBLE_EQ(best, -1);

    // An empty rectangle touches neither the out values nor the presence flags.
    auto fresh = TwoMonitors();
    fresh->GetMonitorRect(0);
    p0 = -1;
    EXPECT_EQ(fresh->MonitorOfRect(SRect{100, 100, 100, 300}, nullptr, &p0), 0);
    EXPECT_DOUBLE_EQ(p0, -1);
    EXPECT_EQ(fresh->Present(0), 0);
    EXPECT_EQ(fresh->Present(1), 0);
    // This rectangle lies wholly on the primary, yet both flags become 1: they record that a
    // monitor exists, not that the rectangle touches it.
    fresh->MonitorOfRect(SRect{0, 0, 10, 10});
    EXPECT_EQ(fresh->Present(0), 1);
    EXPECT_EQ(fresh->Present(1), 1);
}

TEST(EnvironmentMonitors, DefaultWindowRect)
{
    struct SCase
    {
        SRect area;
        int result;
        SRect window;
    };
    // The width is 85 percent of the area's and the height is the width divided by 1.6, cut to
    // whole pixels: 1080 gives 918, and 573.75 becomes 573. The window starts 25 pixels in from
    // the area's corner, also on the right monitor. The 1366 by 728 area is used whole, and an
    // area without height is handed back unchanged with result 0.
    const std::array<SCase, 5> cases{{
        {SRect::FromSize(0, 0, 1920, 1040), 1, SRect::FromSize(25, 25, 1632, 1020)},
        {SRect::FromSize(0, 0, 1366, 728), 1, SRect::FromSize(0, 0, 1366, 728)},
        {SRect::FromSize(0, 0, 1080, 1880), 1, SRect::FromSize(25, 25, 918, 573)},
        {SRect::FromSize(1920, 0, 1920, 1080), 1, SRect::FromSize(1945, 25, 1632, 1020)},
        {SRect::FromSize(10, 20, 800, 0), 0, SRect::FromSize(10, 20, 800, 0)},
    }};
    for (const SCase& c : cases)
    {
        // No case expects -1, so an out value that was left unwritten shows up in the comparison.
        int x = -1;
        int y = -1;
        int cx = -1;
        int cy = -1;
        EXPECT_EQ(CEnvironment::DefaultWindowRect(c.area, x, y, cx, cy), c.result);
        EXPECT_EQ(SRect::FromSize(x, y, cx, cy), c.window);
    }
}

TEST(EnvironmentMonitors, ClampRectToAreaKeepsAUsableWindowInsideTheArea)
{
    struct SCase
    {
        const char* what;
        bool twoMonitors;
        SRect rect;
        SRect area;
        SRect fitted;
    };
    const SRect desktop2{0, 0, 3840, 1040};
    // A wide window is cut 1600 pixels from its monitor's left edge: 25 + 1700 = 1725 becomes
    // 1600, and 1945 + 1632 = 3577 becomes 1920 + 1600 = 3520. One starting at 1700 would get a
    // negative width that way, so it ends at the area's edge, 2560. A window overhanging left or
    // top loses the part outside, while one starting beyond the right or bottom edge is moved back
    // at full size: 1920 - 800 = 1120.
    const std::array<SCase, 9> cases{{
        {"wide window on the primary", false, SRect::FromSize(25, 25, 1700, 900), kPrimaryWork,
         SRect{25, 25, 1600, 925}},
        {"default window on the right monitor", true, SRect::FromSize(1945, 25, 1632, 1020), desktop2,
         SRect{1945, 25, 3520, 1040}},
        {"wide window starting beyond the cut line", false, SRect::FromSize(1700, 0, 1700, 500),
         SRect{0, 0, 2560, 1440}, SRect{1700, 0, 2560, 500}},
        {"left and top outside", false, SRect{-100, -50, 900, 700}, kPrimaryWork, SRect{0, 0, 900, 700}},
        {"wider than the area", false, SRect{0, 0, 2000, 500}, SRect{0, 0, 1366, 728},
         SRect{0, 0, 1366, 500}},
        {"narrow window is kept", false, SRect{100, 100, 900, 700}, kPrimaryWork, SRect{100, 100, 900, 700}},
        {"starting right of the area", false, SRect{2000, 100, 2800, 700}, kPrimaryWork,
         SRect{1120, 100, 1920, 700}},
        {"starting below the area", false, SRect{100, 1100, 900, 1700}, kPrimaryWork,
         SRect{100, 440, 900, 1040}},
        // Monitors neither side by side nor stacked join to no area: nothing to fit into.
        {"no area", true, SRect::FromSize(25, 25, 1632, 1020), SRect{}, SRect::FromSize(25, 25, 1632, 1020)},
    }};
    for (const SCase& c : cases)
    {
        auto env = c.twoMonitors ? TwoMonitors() : OneMonitor();
        env->GetMonitorRect(0);
        SRect rect = c.rect;
        // True is expected even where there is no area and the rectangle stays as it was.
        EXPECT_TRUE(env->ClampRectToArea(rect, c.area));
        EXPECT_EQ(rect, c.fitted) << c.what;
        EXPECT_GT(rect.Width(), 0) << c.what;
    }
}

// GoogleTest builds a new fixture for each test, but the cases looped over inside one test share
// the profile and m_frame. What one case stored or placed is still there for the next unless it is
// overwritten or deleted.
class EnvironmentPlacement : public ::testing::Test
{
protected:
    // Writes the size, not the right and bottom edges. A reset value of 0 makes
    // RestoreWindowPlacement use the stored rectangle instead of the default window.
    void Store(const SRect& r, int reset)
    {
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "X", r.left);
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "Y", r.top);
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "CX", r.Width());
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "CY", r.Height());
        m_profile->WriteProfileInt("DespiteReset", "IsRegResetedFromView", reset);
    }

    // Must stay declared before m_profile: members are constructed in this order and destroyed in
    // reverse, so the temporary home is there for the store's whole life.
    CTempXdgHome m_home;
    std::unique_ptr<CProfileStore> m_profile = std::make_unique<CProfileStore>();
    // Never shown, so no window manager shifts the geometry that the tests set and read.
    // Constructing it needs a running QApplication.
    QWidget m_frame;
};

TEST_F(EnvironmentPlacement, StoredRectangleIsKeptWhileItsCornerIsReachable)
{
    struct SCase
    {
        SRect stored;
        SRect placed;
    };
    // The default window for the primary work area, not clamped: its bottom, 25 + 1020 = 1045,
    // reaches past 1040. After a reset the clamped form is expected instead.
    const SRect fallback = SRect::FromSize(25, 25, 1632, 1020);
    // Only the top left corner decides, and a kept rectangle may hang far over the edge. The
    // limits come from the monitor, not the work area: x may reach 1920 - 50 = 1870 and y 1080 -
    // 10 = 1070, which is already below the work area's 1040. To the left, 50 pixels outside are
    // still accepted.
    const std::array<SCase, 6> cases{{
        {SRect::FromSize(1870, 100, 800, 600), SRect::FromSize(1870, 100, 800, 600)}, // x = right - 50
        {SRect::FromSize(1871, 100, 800, 600), fallback},                             // x = right - 49
        {SRect::FromSize(-50, -30, 800, 600), SRect::FromSize(-50, -30, 800, 600)},
        {SRect::FromSize(-51, 100, 800, 600), fallback},
        {SRect::FromSize(100, 1070, 800, 600), SRect::FromSize(100, 1070, 800, 600)}, // y = bottom - 10
        {SRect::FromSize(100, 1071, 800, 600), fallback},
    }};
    for (const SCase& c : cases)
    {
        auto env = OneMonitor();
        env->CollectEnvironment(*m_profile);
        Store(c.stored, 0);
        EXPECT_EQ(env->RestoreWindowPlacement(m_frame, *m_profile), 1);
        EXPECT_EQ(Outer(m_frame), c.placed);
    }
}

// Values at the ends of the int range, as a damaged or hand-edited settings file may hold, place a
// window without overflowing anything (the sanitizer build stops on a signed overflow).
TEST_F(EnvironmentPlacement, StoredValuesAtTheIntegerLimitsPlaceAWindowWithinReach)
{
    const int kMin = std::numeric_limits<int>::min();
    const int kMax = std::numeric_limits<int>::max();
    const SRect fallback = SRect::FromSize(25, 25, 1632, 1020);
    struct SCase
    {
        const char* pszWhat;
        int x, y, cx, cy;
        SRect placed;
    };
    // A usable corner keeps its place while the size is brought into 1 to 32767, the largest size
    // expected here. A corner out of reach leads to the default window whatever the size is.
    const SCase cases[] = {
        {"all largest", kMax, kMax, kMax, kMax, fallback},
        {"all smallest", kMin, kMin, kMin, kMin, fallback},
        {"largest size at the origin", 0, 0, kMax, kMax, SRect::FromSize(0, 0, 32767, 32767)},
        {"negative size", 100, 100, kMin, -5, SRect::FromSize(100, 100, 1, 1)},
        {"far left, largest width", kMin, 100, kMax, 600, fallback},
    };
    for (const SCase& c : cases)
    {
        auto env = OneMonitor();
        env->CollectEnvironment(*m_profile);
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "X", c.x);
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "Y", c.y);
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "CX", c.cx);
        m_profile->WriteProfileInt("AllViewState\\Configs\\WindowPos", "CY", c.cy);
        m_profile->WriteProfileInt("DespiteReset", "IsRegResetedFromView", 0);
        EXPECT_EQ(env->RestoreWindowPlacement(m_frame, *m_profile), 1) << c.pszWhat;
        EXPECT_EQ(Outer(m_frame), c.placed) << c.pszWhat;
    }
    // Sums and differences stop at the int limits: kMax + kMax stays kMax, kMin + kMin stays kMin,
    // and a width of kMax - kMin, which no int can hold, is given as kMax.
    EXPECT_EQ(SRect::FromSize(kMax, kMin, kMax, kMin), (SRect{kMax, kMin, kMax, kMin}));
    EXPECT_EQ((SRect{kMin, kMin, kMax, kMax}).Width(), kMax);
}

TEST_F(EnvironmentPlacement, StoredRectangleOnTheSecondMonitorIsKept)
{
    auto env = TwoMonitors();
    env->CollectEnvironment(*m_profile);
    // x = 3000 is far beyond the primary's limit of 1870, so the rectangle survives only because
    // the second monitor is checked too.
    Store(SRect::FromSize(3000, 200, 800, 600), 0);
    env->RestoreWindowPlacement(m_frame, *m_profile);
    EXPECT_EQ(Outer(m_frame), SRect::FromSize(3000, 200, 800, 600));
}

TEST_F(EnvironmentPlacement, AfterAResetTheDefaultWindowGoesToTheMonitorItWasClosedOn)
{
    struct SCase
    {
        bool twoMonitors;
        int closedScreen; // -1: not stored
        SRect placed;
    };
    // The expected rectangles are the default window after clamping: right edge 25 + 1632 = 1657
    // cut to 1600, bottom 1045 cut to 1040. On the right monitor 3577 becomes 3520.
    const std::array<SCase, 4> cases{{
        {false, -1, SRect{25, 25, 1600, 1040}},
        {true, 0, SRect{25, 25, 1600, 1040}},
        {true, 1, SRect{1945, 25, 3520, 1040}},
        {false, 1, SRect{25, 25, 1600, 1040}}, // that monitor is gone
    }};
    for (const SCase& c : cases)
    {
        // Clears the ClosedScreen value of the previous case. The test then stores no reset flag
        // of its own, and the start is treated as one after a reset.
        m_profile->DeleteKeyTree();
        auto env = c.twoMonitors ? TwoMonitors() : OneMonitor();
        env->CollectEnvironment(*m_profile);
        if (c.closedScreen >= 0)
            m_profile->WriteProfileInt("DespiteReset", "ClosedScreen", c.closedScreen);
        EXPECT_EQ(env->RestoreWindowPlacement(m_frame, *m_profile), 1);
        EXPECT_EQ(Outer(m_frame), c.placed) << c.twoMonitors << " " << c.closedScreen;
    }
}

TEST_F(EnvironmentPlacement, AfterAResetAMonitorSetOffVerticallyStillGetsTheDefaultWindow)
{
    // The right monitor stands 200 pixels higher: the monitors join to no desktop rectangle.
    auto env = std::make_unique<CTestEnvironment>(std::make_unique<CFakeScreens>(
        std::vector<SMonitorInfo>{{kPrimary, true}, {SRect{1920, -200, 3840, 880}, false}}, kPrimaryWork));
    env->CollectEnvironment(*m_profile);
    // The tops differ, 0 against -200, so there is no area to clamp into, and the default window
    // below keeps its full 1632 by 1020.
    EXPECT_TRUE(env->EnvReg().rectDesktop.IsEmpty());
    EXPECT_EQ(env->RestoreWindowPlacement(m_frame, *m_profile), 1);
    EXPECT_EQ(Outer(m_frame), SRect::FromSize(25, 25, 1632, 1020));
}

TEST_F(EnvironmentPlacement, SavingKeepsTheLastNormalRectangleOfAMaximisedWindow)
{
    auto env = TwoMonitors();
    env->CollectEnvironment(*m_profile);
    m_frame.move(2000, 100);
    m_frame.resize(700, 500);
    EXPECT_EQ(env->SaveWindowPlacement(m_frame, *m_profile), 1);
    const QString pos = "AllViewState\\Configs\\WindowPos";
    // The fallback of -1 matches none of the expected values, so a missing entry fails instead of
    // passing unnoticed.
    EXPECT_EQ(m_profile->GetProfileInt(pos, "IsMaximized", -1), 0);
    EXPECT_EQ(m_profile->GetProfileInt(pos, "X", -1), 2000);
    EXPECT_EQ(m_profile->GetProfileInt(pos, "CY", -1), 500);

    // Gives the widget the geometry a maximised window would have. If saving took it over, X would
    // become 0 and CX 1920; the values of the first save must survive, with only IsMaximized
    // changing.
    m_frame.move(0, 0);
    m_frame.resize(1920, 1040);
    m_frame.setWindowState(Qt::WindowMaximized);
    env->SaveWindowPlacement(m_frame, *m_profile);
    EXPECT_EQ(m_profile->GetProfileInt(pos, "IsMaximized", -1), 1);
    EXPECT_EQ(m_profile->GetProfileInt(pos, "X", -1), 2000);
    EXPECT_EQ(m_profile->GetProfileInt(pos, "CX", -1), 700);
}

TEST_F(EnvironmentPlacement, SystemInfoRecordsTheClosingMonitorAndTheScreens)
{
    auto env = TwoMonitors();
    env->CollectEnvironment(*m_profile);
    m_frame.move(2000, 100);
    m_frame.resize(700, 500);
    EXPECT_EQ(env->SaveSystemInfo(m_frame, *m_profile), 1);
    // The window at x = 2000 lies on the right monitor. This is the entry that decides, after a
    // reset, which monitor receives the default window.
    EXPECT_EQ(m_profile->GetProfileInt("DespiteReset", "ClosedScreen", -1), 1);
    EXPECT_EQ(m_profile->GetProfileInt("DespiteReset", "IsRegResetedFromView", -1), 0);

    const QString info = "AllViewState\\Configs\\SystemInfo";
    // CX and CY are sizes, not edges: the right monitor ends at 3840 but is recorded with X 1920
    // and CX 1920.
    const std::array<std::pair<const char*, int>, 11> values{{
        {"Monitor_WorkArea__X", 0},
        {"Monitor_WorkArea_CX", 1920},
        {"Monitor_WorkArea_CY", 1040},
        {"Monitor_Anzahl", 2},
        {"Monitor_0__X", 0},
        {"Monitor_0_CX", 1920},
        {"Monitor_0_CY", 1080},
        {"Monitor_1__X", 1920},
        {"Monitor_1__Y", 0},
        {"Monitor_1_CX", 1920},
        {"WinUser_Sprach_App_SUM", env->EnvReg().iSysLanguageOffset},
    }};
    for (const auto& [entry, value] : values)
        EXPECT_EQ(m_profile->GetProfileInt(info, entry, -1), value) << entry;
    EXPECT_EQ(m_profile->GetProfileString(info, "SystemEnvBenutzer"), env->EnvReg().strUserName);
    EXPECT_FALSE(m_profile->GetProfileString(info, "WinUser_Sprach_Str_S").isEmpty());

    // A later start with the reset flag cleared keeps the window where it was.
    Store(SRect::FromSize(2000, 100, 700, 500), 0);
    // A new widget, so the expected position can only come from the profile and not from what
    // m_frame already had.
    QWidget other;
    env->RestoreWindowPlacement(other, *m_profile);
    EXPECT_EQ(Outer(other), SRect::FromSize(2000, 100, 700, 500));
}

} // namespace

namespace
{

TEST(EnvironmentScreens, RealScreensGiveAMonitorAndAWorkAreaInsideIt)
{
    CTempXdgHome home;
    CProfileStore profile;
    // Built without a screen source, so it asks the real platform; the sizes depend on the machine
    // running the test.
    CEnvironment env;
    env.CollectEnvironment(profile);
    const EnvRegStruct& e = env.EnvReg();
    ASSERT_GE(e.iNumberOfMonitors, 1);
    EXPECT_FALSE(e.rectSystemScreen[0].IsEmpty());
    EXPECT_FALSE(e.rectWorkArea.IsEmpty());
    EXPECT_GE(e.rectWorkArea.left, e.rectSystemScreen[0].left);
    EXPECT_LE(e.rectWorkArea.right, e.rectSystemScreen[0].right);
    if (e.iNumberOfMonitors == 1)
    {
        // With a single monitor there is nothing to join, so the desktop is the work area itself.
        // For several monitors no value is expected, as their arrangement may join to no
        // rectangle.
        EXPECT_EQ(e.rectDesktop, e.rectWorkArea);
    }
    EXPECT_TRUE(env.SystemInfo().contains("System Informationen"));
}

} // namespace
