// The start-up dialog: the eased progress of the search, the result when nothing was found and
// its buttons, the "USB only" choice and Escape.

#include "sensorpages/DlgStartUp.h"

#include "base/LangStrings.h"
#include "platform/MessageBoxService.h"
#include "sensorpages/StartUpHost.h"
#include "testsupport/ScopedBoxes.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace
{

class CFakeCells : public ISearchProgressCells
{
public:
    int ProgressRowCount() override { return nRows; }
    void ShowRowProgress(int iRow, int iPercent) override { cells[iRow] = iPercent; }
    void RemoveRowProgress(int iRow) override { cells.erase(iRow); }
    int nRows = 3;
    std::map<int, int> cells;
};

class CFakeStartUpHost : public IStartUpHost
{
public:
    int StartUpLanguageOffset() override { return 1000; }
    void SetMainCaption(const QString& strCaption) override { strMainCaption = strCaption; }
    void CloseMainPortForSearch() override { ++nPortClosed; }
    void ScheduleSearch(unsigned uDelayMs) override { auScheduled.push_back(uDelayMs); }
    void RestartRunningSearch() override { ++nRestarts; }
    void SearchAgainOverAllPorts() override { ++nSearchAgain; }
    void CloseProgram() override { ++nClose; }
    ISearchProgressCells* SearchProgressCells() override { return &cells; }

    QString strMainCaption;
    int nPortClosed = 0;
    std::vector<unsigned> auScheduled;
    int nRestarts = 0;
    int nSearchAgain = 0;
    int nClose = 0;
    CFakeCells cells;
};

template <class T> T* Control(QWidget& dialog, int iId)
{
    return dialog.findChild<T*>(QStringLiteral("Control%1").arg(iId));
}

TEST(StartUpProgress, TheMainBarEasesAboveHalfWayAndTheCellsFollowTheirRow)
{
    struct SRow
    {
        int iPosition;
        int iShown;
    };
    for (const SRow& row :
         {SRow{0, 0}, SRow{50, 50}, SRow{51, 59}, SRow{75, 93}, SRow{100, 100}, SRow{140, 100}})
        EXPECT_EQ(CDlgStartUp::EasedPosition(row.iPosition), row.iShown) << row.iPosition;
    // 15 small steps of 29: 51 %, eased to 59 in row 0 and lifted by 1.5 per row below it.
    EXPECT_EQ(CDlgStartUp::CellProgress(15, 0), 59);
    EXPECT_EQ(CDlgStartUp::CellProgress(15, 2), 62);
    EXPECT_EQ(CDlgStartUp::CellProgress(10, 2), 34);
    // More small steps than a port has stay at the end of the bar.
    EXPECT_EQ(CDlgStartUp::CellProgress(60, 3), 100);
}

TEST(StartUpProgress, ASearchOverOnePortFillsTheBarAndTheCellOfItsRow)
{
    CFakeStartUpHost host;
    CDlgStartUp dialog(nullptr, &host);
    dialog.SetSearchActive(true);
    dialog.StartSearchProgress(1);
    dialog.PortSearchDone(0);
    EXPECT_EQ(host.cells.cells.count(0), 1u);
    for (int i = 0; i < 15; ++i)
        dialog.StepSearchProgress(ESearchProgressStep::Small);
    EXPECT_EQ(host.cells.cells[0], 59);
    // The port's own step has already moved the main bar to its end.
    EXPECT_EQ(Control<QProgressBar>(dialog, CDlgStartUp::IDC_PROGRESS)->value(), 100);
    dialog.EndSearchProgress();
    EXPECT_TRUE(host.cells.cells.empty());
    EXPECT_FALSE(dialog.IsSearchActive());
}

TEST(StartUpDialog, NothingFoundOffersToSearchAgainOrToEnd)
{
    CScopedBoxes boxes;
    CScriptedBoxPresenter* pScript = boxes.Get();
    CFakeStartUpHost host;
    {
        CDlgStartUp dialog(nullptr, &host);
        EXPECT_EQ(host.strMainCaption, QStringLiteral("TQ7 Tervik Omnidat GmbH"));
        dialog.show();
        dialog.StartSearchSoon();
        EXPECT_EQ(host.nPortClosed, 1);
        ASSERT_EQ(host.auScheduled, std::vector<unsigned>{200});
        dialog.StartSearchProgress(2);

        auto* pText = Control<QLabel>(dialog, CDlgStartUp::IDC_TEXT);
        auto* pAgain = Control<QPushButton>(dialog, CDlgStartUp::IDC_SEARCH_AGAIN);
        auto* pEnd = Control<QPushButton>(dialog, CDlgStartUp::IDC_END);
        auto* pInfo = Control<QPushButton>(dialog, CDlgStartUp::IDC_INFO);
        auto* pOnlyUsb = Control<QCheckBox>(dialog, CDlgStartUp::IDC_ONLY_USB);
        EXPECT_FALSE(pAgain->isVisible());
        EXPECT_TRUE(pEnd->isVisible());

        // The "USB only" choice during a search starts the search over.
        pOnlyUsb->click();
        EXPECT_TRUE(dialog.GetOnlyUsb());
        EXPECT_EQ(host.nRestarts, 1);

        dialog.ShowSensorNotFound();
        EXPECT_FALSE(Control<QProgressBar>(dialog, CDlgStartUp::IDC_PROGRESS)->isVisible());
        EXPECT_TRUE(pText->isVisible());
        EXPECT_EQ(pText->text(), LoadLangString(5303));
        EXPECT_FALSE(pText->text().isEmpty());
        EXPECT_TRUE(pAgain->isVisible());
        EXPECT_EQ(pAgain->text(), LoadLangString(5304));
        EXPECT_TRUE(pInfo->isVisible());

        // Without a search the choice changes only the flag.
        pOnlyUsb->click();
        EXPECT_FALSE(dialog.GetOnlyUsb());
        EXPECT_EQ(host.nRestarts, 1);

        pInfo->click();
        ASSERT_EQ(pScript->Boxes().size(), 1u);
        EXPECT_TRUE(pScript->Boxes()[0].strText.startsWith(QStringLiteral("TQ7 (")));
        EXPECT_TRUE(pScript->Boxes()[0].strText.contains(QStringLiteral("HB-ETH")));

        // Escape leaves the dialog open.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(host.nClose, 0);

        pAgain->click();
        EXPECT_EQ(host.nSearchAgain, 1);
        EXPECT_FALSE(pText->isVisible());
        EXPECT_FALSE(pAgain->isVisible());
        EXPECT_FALSE(pInfo->isVisible());

        pEnd->click();
        EXPECT_EQ(host.nClose, 1);
        // Closing the window ends the program the same way.
        dialog.close();
        EXPECT_EQ(host.nClose, 2);
    }
}

// The dialog paints its own light blue and the texts over it, as soon as it is shown.
TEST(StartUpDialog, ShownDialogHasPaintedItsBackgroundAndText)
{
    CFakeStartUpHost host;
    CDlgStartUp dialog(nullptr, &host);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.ShowSensorNotFound();
    auto* pText = Control<QLabel>(dialog, CDlgStartUp::IDC_TEXT);
    ASSERT_TRUE(pText->isVisible());
    const QImage picture = dialog.grab().toImage();
    const QColor background(190, 210, 250);
    EXPECT_EQ(picture.pixelColor(2, 2), background);
    const QRect textArea = pText->geometry();
    int nInk = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            nInk += picture.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(nInk, 20) << "the text of the dialog was not painted";
}

} // namespace
