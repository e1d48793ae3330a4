// The connection list's baud texts and its rule that one interface of a multi-sensor device never
// changes its rate alone.

#include "sensorpages/DlgSensorConnection.h"

#include "platform/MessageBoxService.h"
#include "testsupport/ScopedBoxes.h"
#include "base/LangStrings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace
{

TEST(ConnectionListBaud, TextsCodesAndRates)
{
    struct SRow
    {
        const char* pszText;
        int iCode;
        int iRate;
    };
    for (const SRow& row : {SRow{"115,2k", 9, 115200}, SRow{"230,4k", 16, 230400}, SRow{"115.2k", 9, 115200},
                            SRow{"230.4k", 16, 230400}})
    {
        EXPECT_EQ(CDlgSensorConnection::BaudrateTextToCode(row.pszText, false), row.iCode) << row.pszText;
        EXPECT_EQ(CDlgSensorConnection::BaudrateTextToValue(row.pszText), row.iRate) << row.pszText;
    }
    for (int iCode : {0, 9, 12, 15, 17})
        EXPECT_EQ(CDlgSensorConnection::BaudrateCodeToValue(iCode), 115200) << iCode;
    EXPECT_EQ(CDlgSensorConnection::BaudrateCodeToValue(16), 230400);
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(115200), "115,2k");
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(230400), "230,4k");
    EXPECT_EQ(CDlgSensorConnection::BaudrateToText(9600), "unknown(error)");
}

TEST(ConnectionListBaud, AnUnknownTextIsReportedAndTaken115200)
{
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pScript = boxes.Get();
    EXPECT_EQ(CDlgSensorConnection::BaudrateTextToCode("9,6k"), 9);
    QCoreApplication::processEvents();
    ASSERT_EQ(pScript->Boxes().size(), 1u);
    EXPECT_EQ(pScript->Boxes()[0].strText, QStringLiteral("Fehler 321KLM4354\n\n9,6k"));
}

TEST(ConnectionListBaud, OnlyARowWhoseSerialNumberNoOtherRowShowsChangesItsRateAlone)
{
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pScript = boxes.Get();
    CDlgSensorConnection page;
    // Rows 0 and 1 are two interfaces of one device; row 2 another sensor; row 3 has none.
    page.SetPortRow("COM1", 0, 5, 4711, CDlgSensorConnection::WHITE);
    page.SetPortRow("COM2", 1, 5, 4711, CDlgSensorConnection::WHITE);
    page.SetPortRow("COM3", 2, 5, 815, CDlgSensorConnection::WHITE);
    page.SetPortRow("COM4", 3, 5, 0, CDlgSensorConnection::WHITE);
    page.SetRowHeaderText(3, "0");
    EXPECT_TRUE(page.CanChangeBaudrateAlone(2));
    EXPECT_TRUE(page.CanChangeBaudrateAlone(3));
    EXPECT_TRUE(pScript->Boxes().empty());
    EXPECT_FALSE(page.CanChangeBaudrateAlone(0));
    QCoreApplication::processEvents();
    ASSERT_EQ(pScript->Boxes().size(), 1u);
    EXPECT_EQ(pScript->Boxes()[0].strText, LoadLangString(5673));
    // A negative number is never one of an interface's.
    page.SetRowHeaderText(1, "-3");
    page.SetRowHeaderText(0, "-3");
    EXPECT_TRUE(page.CanChangeBaudrateAlone(0));
}

} // namespace
