// The information page and the calibration page with the two sub-units of a simulated multi-sensor
// interface: one row per sensor in each list, ordered by the sensor's number, serial edits only for
// the sensors there are; the calibration refuses to work on more than one sensor.

#include "frame/MainFrame.h"

#include "PageShots.h"
#include "InterfaceProgramFixture.h"
#include "platform/ScriptedBoxPresenter.h"
#include "platform/WindowTimers.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/DlgSensorInformationPxa.h"
#include "base/LangStrings.h"
#include "base/MyEdit.h"
#include "base/PowerChannels.h"
#include "frame/Tq7App.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SimHub.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace
{
class SensorPagesWithInterface : public CInterfaceProgramFixture
{
protected:
    void TearDown() override
    {
        CInterfaceProgramFixture::TearDown();
        ResetPowerChannelState();
    }
};

TEST_F(SensorPagesWithInterface, InformationListsOneRowPerSensorAndCalibrationIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInterface({2, 1}, true));
    CMainFrame& frame = Frame();
    if (ShotLanguageOffset() >= 0)
        frame.SwitchLanguage(ShotLanguageOffset());

    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            frame.SwitchOperatingMode(CDlgSensorInformationPxa::IDD);
            return frame.GetOperatingMode() == CDlgSensorInformationPxa::IDD;
        },
        10000));
    auto* pInfo = frame.ViewAs<CDlgSensorInformationPxa>(CMainFrame::VT_PAGE_SENSOR_INFORMATION);
    ASSERT_NE(pInfo, nullptr);
    QTableWidget* pIdentification = pInfo->List(CDlgSensorInformationPxa::IDC_LIST_IDENTIFICATION);
    ASSERT_NE(pIdentification, nullptr);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return pIdentification->isVisible() && pIdentification->rowCount() == 2; }));
    for (int nList :
         {CDlgSensorInformationPxa::IDC_LIST_IDENTIFICATION, CDlgSensorInformationPxa::IDC_LIST_FACTORY,
          CDlgSensorInformationPxa::IDC_LIST_USER, CDlgSensorInformationPxa::IDC_LIST_PROPERTIES})
    {
        QTableWidget* pList = pInfo->List(nList);
        ASSERT_EQ(pList->rowCount(), 2) << nList;
        EXPECT_EQ(pList->item(0, 0)->text(), "1") << nList;
        EXPECT_EQ(pList->item(1, 0)->text(), "2") << nList;
    }
    // Both sub-units run on their factory calibration.
    EXPECT_EQ(pInfo->List(CDlgSensorInformationPxa::IDC_LIST_FACTORY)->item(0, 2)->text(),
              LoadLangString(5125));
    EXPECT_EQ(pInfo->List(CDlgSensorInformationPxa::IDC_LIST_USER)->item(0, 2)->text(), LoadLangString(5187));
    for (int k = 0; k < 4; ++k)
    {
        auto* pEdit = pInfo->findChild<CMyEdit*>(QString::number(1395 + k));
        ASSERT_NE(pEdit, nullptr);
        EXPECT_EQ(pEdit->isEnabled(), k < 2) << k;
        if (k >= 2)
        {
            EXPECT_TRUE(pEdit->text().isEmpty()) << k;
        }
    }
    SaveShot(&frame, "information-two-sensors");

    // The calibration works on one sensor only: the interface is split and the connection list shown.
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            frame.SwitchOperatingMode(CDlgSensorCalibration::IDD);
            return frame.GetOperatingMode() == CDlgSensorCalibration::IDD;
        },
        10000));
    auto* pCalib = frame.ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION);
    ASSERT_NE(pCalib, nullptr);
    auto* pPerform = pCalib->findChild<QPushButton*>(QString::number(CDlgSensorCalibration::IDC_PERFORM));
    ASSERT_NE(pPerform, nullptr);
    // As a user would, some time after the switch (the main window takes one per 50 ms).
    ASSERT_TRUE(ProcessEventsUntil([&] { return frame.IsModeSwitchAllowed(); }));
    m_pBoxes->ClearRecord();
    pPerform->click();
    ASSERT_EQ(m_pBoxes->Boxes().size(), 1u);
    EXPECT_TRUE(m_pBoxes->Boxes()[0].strText.startsWith(LoadLangString(5393)));
    EXPECT_EQ(frame.LinkView().m_iMultiPortMode, 2);
    EXPECT_EQ(pCalib->OpenStepDialog(), nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.GetOperatingMode() == 133; }));
}
} // namespace
