// The process monitor of the measure-and-diagram page: who sees it, how its counters follow what
// the multi-sensor stream reports, and how its test switches enable one another and reach the link.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "measure/ProcessMonitor.h"
#include "platform/ProfileStore.h"
#include "base/Environment.h"
#include "tests/e2e/MeasurePageHost.h"
#include "testsupport/LinkFakes.h"
#include "tests/shell/TempXdgHome.h"

namespace
{
class ProcessMonitorPage : public ::testing::Test
{
protected:
    // The page as the program makes it, for a user the settings name as developer or not.
    void Create(bool bDeveloper)
    {
        if (bDeveloper)
        {
            CProfileStore profile;
            profile.WriteProfileString(CProcessMonitor::kProfileSection, CProcessMonitor::kUserNamesEntry,
                                       QStringLiteral("someone;") + CEnvironment::GetLoginName());
            profile.Flush();
        }
        m_page.SetHost(&m_host);
        ASSERT_TRUE(m_page.Create(&m_parent));
        m_pMon = m_page.ProcessMonitor();
        ASSERT_NE(m_pMon, nullptr);
    }

    QString Shown(int iFirstId, int iSensor) const
    {
        return m_page.findChild<QLabel*>(QString::number(iFirstId + iSensor))->text();
    }
    QCheckBox* Box(int iId) const { return m_pMon->Box(iId); }
    bool EditEnabled(int iId) const { return m_pMon->Edit(iId)->isEnabled(); }

    CTempXdgHome m_home;
    QWidget m_parent;
    CRecordingLinkFrame m_frame;
    CComPort m_link;
    CDlgMeasureDiagram m_page;
    CTestHost m_host{m_link, nullptr, m_frame, m_page}; // the link has no frame attached
    CProcessMonitor* m_pMon = nullptr;
};

TEST(ProcessMonitor, DevelopersAreNamedWholeOrByAPart)
{
    const QStringList names{QStringLiteral("j.doe")};
    const QStringList parts{QStringLiteral("x.dev")};
    struct SCase
    {
        const char* pszUser;
        bool bDeveloper;
    };
    for (const SCase& c : {SCase{"j.doe", true}, SCase{"J.doe", false}, SCase{"j.doe2", false},
                           SCase{"anna.x.dev1", true}, SCase{"anna.X.dev", false}, SCase{"", false}})
        EXPECT_EQ(CProcessMonitor::IsDeveloper(QString::fromUtf8(c.pszUser), names, parts), c.bDeveloper)
            << c.pszUser;
    // No list in the settings: nobody.
    EXPECT_FALSE(CProcessMonitor::IsDeveloper(QStringLiteral("j.doe"), {}, {}));
}

TEST_F(ProcessMonitorPage, HiddenForOthersWhileTheCountersStillFollowTheStream)
{
    ASSERT_NO_FATAL_FAILURE(Create(false));
    EXPECT_FALSE(m_page.IsMonitorUnlocked());
    EXPECT_TRUE(m_pMon->isHidden());

    // Missing values: -1 counts one, any other value replaces.
    m_page.SetMissingValueCount(1, -1);
    m_page.SetMissingValueCount(1, -1);
    EXPECT_EQ(Shown(1381, 1), "2");
    m_page.SetMissingValueCount(1, 0);
    EXPECT_EQ(Shown(1381, 1), "0");

    // Incomplete lines from 1000 upwards are shown every tenth step only; a reset at once.
    m_page.SetIncompleteLineCount(2, 999);
    m_page.SetIncompleteLineCount(2, -1);
    EXPECT_EQ(m_page.MonitorValue(CDlgMeasureDiagram::MON_INCOMPLETE, 2), 1000);
    EXPECT_EQ(Shown(1385, 2), "999");
    for (int i = 0; i < 9; ++i)
        m_page.SetIncompleteLineCount(2, -1);
    EXPECT_EQ(Shown(1385, 2), "1009");
    m_page.SetIncompleteLineCount(2, -1);
    EXPECT_EQ(Shown(1385, 2), "1009");
    m_page.SetIncompleteLineCount(2, 0);
    EXPECT_EQ(Shown(1385, 2), "0");

    // The queue maximum keeps the largest value; a reset shows 0.
    m_page.UpdateMaxQueueLength(3, 5);
    m_page.UpdateMaxQueueLength(3, 2);
    EXPECT_EQ(Shown(1441, 3), "5");
    m_page.UpdateMaxQueueLength(3, -1);
    EXPECT_EQ(Shown(1441, 3), "0");
    EXPECT_EQ(m_page.MonitorValue(CDlgMeasureDiagram::MON_MAX_QUEUE, 3), 0);

    m_page.SetRecentMaxQueueLength(0, 7);
    m_page.SetRemainderLength(0, 2);
    EXPECT_EQ(Shown(1446, 0), "7");
    EXPECT_EQ(Shown(1391, 0), "2");
    m_page.NoteTriggerRestart();
    EXPECT_EQ(m_page.findChild<QLabel*>("1204")->text(), "1");
}

TEST_F(ProcessMonitorPage, ShownForADeveloperUntilSwitchedOff)
{
    ASSERT_NO_FATAL_FAILURE(Create(true));
    EXPECT_TRUE(m_page.IsMonitorUnlocked());
    EXPECT_FALSE(m_pMon->isHidden());
    EXPECT_TRUE(m_page.findChild<QWidget*>("1390")->isVisibleTo(&m_page)); // the status LED with it
    m_pMon->OffButton()->click();
    EXPECT_TRUE(m_pMon->isHidden());
    EXPECT_FALSE(m_page.findChild<QWidget*>("1390")->isVisibleTo(&m_page));
}

TEST_F(ProcessMonitorPage, TestSwitchesEnableOneAnotherAndReachTheLink)
{
    ASSERT_NO_FATAL_FAILURE(Create(true));
    EXPECT_FALSE(Box(CProcessMonitor::IDC_ONE_GAP)->isEnabled());
    Box(CProcessMonitor::IDC_ARTIFICIAL)->click();
    EXPECT_EQ(m_link.LinkView().m_bArtificialValues, 1);
    ASSERT_TRUE(Box(CProcessMonitor::IDC_ONE_GAP)->isEnabled());

    Box(CProcessMonitor::IDC_ONE_GAP)->click();
    EXPECT_TRUE(EditEnabled(1771) && EditEnabled(1772) && EditEnabled(1784));
    EXPECT_FALSE(EditEnabled(1773));
    m_pMon->Edit(1771)->setText("2");
    m_pMon->Edit(1772)->setText("200");
    m_pMon->Edit(1784)->setText("50");
    const SGapTest sTest = m_page.GetGapTest();
    EXPECT_TRUE(sTest.bArmed);
    EXPECT_EQ(sTest.iPort, 1);                       // sensor 2
    EXPECT_EQ(sTest.byTest, static_cast<int8_t>(200)); // the byte as it comes off the wire
    EXPECT_EQ(sTest.uThreshold, 50u);

    Box(CProcessMonitor::IDC_TWO_GAPS)->click();
    EXPECT_FALSE(Box(CProcessMonitor::IDC_ONE_GAP)->isChecked());
    EXPECT_TRUE(EditEnabled(1773) && EditEnabled(1776) && EditEnabled(1784));
    EXPECT_FALSE(EditEnabled(1771) || EditEnabled(1772));
    EXPECT_FALSE(m_page.GetGapTest().bArmed);

    // Off again: both gap boxes unchecked and disabled, every edit disabled.
    Box(CProcessMonitor::IDC_ARTIFICIAL)->click();
    EXPECT_EQ(m_link.LinkView().m_bArtificialValues, 0);
    for (int iId : {CProcessMonitor::IDC_ONE_GAP, CProcessMonitor::IDC_TWO_GAPS})
    {
        EXPECT_FALSE(Box(iId)->isChecked()) << iId;
        EXPECT_FALSE(Box(iId)->isEnabled()) << iId;
    }
    for (int iId : {1771, 1772, 1773, 1774, 1775, 1776, 1784})
        EXPECT_FALSE(EditEnabled(iId)) << iId;
}

} // namespace
