// The program started on the measure-and-diagram page with no sensor yet: the view commands stay off
// until a sensor is accepted, then the diagram and the channel views can be reached.
#include "frame/MainFrame.h"

#include "MainFrameFakes.h"
#include "ProgramFixture.h"
#include "TempXdgHome.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/BusyCursor.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedBoxPresenter.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "sensorpages/DlgStartUp.h"
#include "frame/Tq7App.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace
{
class MeasureViewCommands : public CProgramFixture
{
};

TEST_F(MeasureViewCommands, AcceptedSensorEnablesTheViewsOfTheMeasuringPageShownAtStart)
{
    {
        // The block ends before the application is created, so the start finds both values already
        // flushed. The 138 stored here has to come back from GetOperatingMode() further down.
        CProfileStore profile;
        profile.WriteProfileString(QStringLiteral("Version"), QStringLiteral("Version"), CTq7App::VersionForProfile());
        profile.WriteProfileInt(QStringLiteral("AllViewState\\Configs"), QStringLiteral("ActivDisplayMenu"), 138);
        ASSERT_TRUE(profile.Flush());
    }
    {
        CTq7App app;
        ASSERT_TRUE(app.InitInstance({"tq7"}));
        CMainFrame& frame = *app.MainFrame();
        // InitInstance may return with the frame still initialising, so events are processed until
        // that has ended; the mode and the tree items are read only afterwards.
        ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
        if (frame.StartUpDialog())
            frame.StartUpDialog()->hide();
        ASSERT_EQ(frame.GetOperatingMode(), 138);
        // Looks the item up anew on each call, so one helper serves both before and after the
        // acceptance. Grey means exactly 128, 128, 128 in column 0.
        const auto IsGrey = [&](int iItem) {
            return frame.NavTreeItem(iItem)->foreground(0).color() == QColor(128, 128, 128);
        };
        EXPECT_FALSE(frame.AreViewCommandsEnabled());
        EXPECT_TRUE(IsGrey(5140));

        auto* pPage = frame.ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
        ASSERT_NE(pPage, nullptr);
        // The status comes before the check result: its 5 must already stand as the stator id of
        // sensor 0 when the page is told that the link was accepted.
        ReceiveStatusLong(frame, STATUS_FLAGS_INTERFACE, 5, 6);
        ASSERT_EQ(frame.LinkView().m_aSensor[0].m_byStatorId, 5);
        pPage->OnLinkCheckResult(ELinkCheckResult::Accepted);
        EXPECT_TRUE(frame.AreViewCommandsEnabled());
        EXPECT_FALSE(IsGrey(5140));
    }
}

} // namespace
