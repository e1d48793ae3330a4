// The sensor-information page's hidden test button starts the configuration write-back of the main
// window, as the close would.

#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

#include "MainFrameFakes.h"
#include "TempXdgHome.h"
#include "sensorpages/DlgSensorInformationPxa.h"
#include "frame/MainFrame.h"
#include "frame/Tq7View.h"
#include "tests/platform/ProcessEventsUntil.h"

TEST(SensorInformationPage, HiddenTestButtonStartsTheWriteBack)
{
    CTempXdgHome home; // the main window reads and writes its settings and folders
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame("TQ7"));
    frame.MainView()->OnInitialUpdate();
    CDlgSensorInformationPxa* pPage = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        pPage = frame.ViewAs<CDlgSensorInformationPxa>(CMainFrame::VT_PAGE_SENSOR_INFORMATION);
        return pPage != nullptr;
    }));
    QPushButton* pTest = pPage->findChild<QPushButton*>("1458");
    ASSERT_EQ(pTest, pPage->TestButton());
    ASSERT_NE(pTest, nullptr);
    pPage->show();
    EXPECT_FALSE(pTest->isVisible());
    // The page finds the main window's write-back through its host.
    auto pFrameWriteBack = std::make_unique<CFakeWriteBack>();
    CFakeWriteBack& frameWriteBack = *pFrameWriteBack;
    frame.SetWriteBack(std::move(pFrameWriteBack));
    pTest->click();
    EXPECT_EQ(frameWriteBack.nStarts, 1);

    // One handed to the page is started instead.
    CFakeWriteBack writeBack;
    pPage->SetWriteBack(&writeBack);
    pTest->click();
    EXPECT_EQ(writeBack.nStarts, 1);
    EXPECT_EQ(frameWriteBack.nStarts, 1);
}
