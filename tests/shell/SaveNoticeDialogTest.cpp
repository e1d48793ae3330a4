// The notice about the automatic saving of measured values: its check box decides whether it is
// shown again; Escape changes nothing; "Weiter" leaves its rectangle for the next step dialog.

#include "measure/DlgSaveMwMessage.h"

#include "PageShots.h"
#include "base/LangStrings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

TEST(SaveNoticeDialog, CheckBoxDecidesWhetherTheNoticeComesBackEscapeChangesNothing)
{
    for (const std::optional<bool> optTick :
         {std::optional<bool>{true}, std::optional<bool>{false}, std::optional<bool>{}})
    {
        std::optional<int> optShowAgain;
        QRect rcStored;
        CDlgSaveMwMessage dialog(
            nullptr, [&](int iShow) { optShowAgain = iShow; }, [&](const QRect& rc) { rcStored = rc; });
        dialog.show();
        EXPECT_EQ(dialog.findChild<QLabel*>("1263")->text(), LoadLangString(5310));
        EXPECT_FALSE(dialog.findChild<QPushButton*>("2")->isVisible());
        SaveShot(&dialog, "save-notice-200");
        if (!optTick)
        {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            EXPECT_FALSE(optShowAgain.has_value());
            EXPECT_FALSE(rcStored.isValid());
            continue;
        }
        dialog.findChild<QCheckBox*>("1261")->setChecked(*optTick);
        dialog.findChild<QPushButton*>("1")->click();
        ASSERT_TRUE(optShowAgain.has_value());
        EXPECT_EQ(*optShowAgain, *optTick ? 0 : 1);
        EXPECT_EQ(rcStored, dialog.geometry());
        EXPECT_EQ(dialog.result(), 1);
    }
}
