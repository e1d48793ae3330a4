// Every number field of the program's pages and dialogs, in the main window as it starts: what the
// user types, however fast, and what he pastes, ends as a number in the language's form. Letters
// never stay, a second separator or sign is refused and a sign stands only in front.

#include "MainFrameFakes.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "frame/Tq7App.h"
#include "frame/Tq7View.h"
#include "measure/DlgSoftwareConfig.h"
#include "platform/WindowTimers.h"
#include "ports/ExtraPorts.h"
#include "sensorpages/DlgCalibInaccuracyDefine.h"
#include "sensorpages/DlgCalibMsgGetValueEnd.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/DlgStartUp.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tests/shell/TempXdgHome.h"
#include "testsupport/ScopedBoxes.h"

#include "QtPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

struct SField
{
    const char* pszWindow;
    QLineEdit* pEdit;
};

struct SInput
{
    const char* pszName;
    const char* pszStart; // the field's text before (the caret at its end)
    const char* pszKeys;  // typed one after the other, as fast as keys come
    bool bPaste;          // pszKeys pasted in one go instead
};

// What a number field may show: digits, at most one separator (the language's), at most one sign
// and only in front.
bool IsNumberText(const QString& strText, QChar cSeparator)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]*([.,][0-9]*)?$"));
    const QChar cOther = cSeparator == u',' ? u'.' : u',';
    return number.match(strText).hasMatch() && !strText.contains(cOther);
}

class NumberFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pFrame = std::make_unique<CMainFrame>();
        m_pFrame->LoadFrame(QStringLiteral("TQ7"));
        auto* pMeasurePage = new CFakeMeasureDiagramPage; // owned by the view once created
        pMeasurePage->Create(m_pFrame->MainView());
        m_pFrame->OnRegisterView(pMeasurePage, 0, ERegisterKind::PageMeasureDiagram);
        m_pFrame->MainView()->OnInitialUpdate();
        m_pFrame->resize(1100, 800);
        m_pFrame->show();
        ASSERT_TRUE(ProcessEventsUntil([this] { return m_pFrame->IsStartUpComplete(); }));
        if (m_pFrame->StartUpDialog() != nullptr)
            m_pFrame->StartUpDialog()->hide();
        m_pFrame->EndBusyCursor();
    }

    void TearDown() override
    {
        m_pFrame->close();
        m_pFrame->FrameTimers().Fire(TMR_MF_CLOSE);
        m_pFrame.reset();
        SetLanguageOffset(LANG_GERMAN);
    }

    // Types or pastes the input into the field, as the user does.
    static QString Enter(QLineEdit* pEdit, const SInput& input)
    {
        pEdit->setText(QString::fromUtf8(input.pszStart));
        pEdit->setFocus();
        pEdit->end(false);
        if (input.bPaste)
        {
            QApplication::clipboard()->setText(QString::fromUtf8(input.pszKeys));
            QTest::keyClick(pEdit, Qt::Key_V, Qt::ControlModifier);
        }
        else
            QTest::keyClicks(pEdit, QString::fromUtf8(input.pszKeys));
        return pEdit->text();
    }

    // The scaling dialog's value fields, the settings page's and the calibration dialogs'.
    static constexpr const char* kSettingsFields[] = {"1265", "1033", "1140", "1589", "1146",
                                                      "1148", "1517", "1518", "1519", "1520"};

    // The scaling dialog of channel A of a 5 N·m sensor.
    static CDlgSoftwareConfig::SSensorSide Side(int iLanguage)
    {
        CDlgSoftwareConfig::SSensorSide side;
        side.strGroup = LoadLangString(5321);
        side.strFullScale = QStringLiteral("5");
        side.strUnit = QStringLiteral("N·m");
        side.dFullScale = 5.0;
        side.dAduFullScale = 500000.0;
        side.iLanguage = iLanguage;
        return side;
    }

    // The dialogs with number fields in one language, and every number field of the program.
    struct SDialogs
    {
        SDialogs(NumberFieldsTest& test, int iLanguage)
            : pSettings(test.m_pFrame->ViewAs<QWidget>(CMainFrame::VT_PAGE_MEASURE_ADJUST)),
              pCalibration(
                  test.m_pFrame->ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION)),
              scaling(test.m_pFrame.get(), 0, false, 0.0, QString(), Side(iLanguage)),
              endValue(*pCalibration, pCalibration), uncertainty(*pCalibration, pCalibration)
        {
        }

        std::vector<SField> Fields()
        {
            std::vector<SField> fields;
            for (const char* pszId : kSettingsFields)
                fields.push_back({"settings page", pSettings->findChild<QLineEdit*>(QLatin1String(pszId))});
            for (const char* pszId : {"1298", "1299"})
                fields.push_back({"scaling dialog", scaling.findChild<QLineEdit*>(QLatin1String(pszId))});
            for (const char* pszId : {"1222", "1330", "1335", "1336"})
                fields.push_back({"end-value dialog", endValue.findChild<QLineEdit*>(QLatin1String(pszId))});
            for (const char* pszId : {"1207", "1208"})
                fields.push_back(
                    {"uncertainty dialog", uncertainty.findChild<QLineEdit*>(QLatin1String(pszId))});
            for (const SField& field : fields)
            {
                if (field.pEdit == nullptr)
                    continue;
                // Whatever the page's choices hide or lock now, the field is tried as the user
                // meets it.
                field.pEdit->setEnabled(true);
                field.pEdit->setReadOnly(false);
            }
            return fields;
        }

        QWidget* pSettings;
        CDlgSensorCalibration* pCalibration;
        CDlgSoftwareConfig scaling;
        CDlgCalibMsgGetValueEnd endValue;
        CDlgCalibInaccuracyDefine uncertainty;
    };

    CScopedVariable m_onlyExtraPorts{kOnlyExtraPortsVariable, "1"};
    CTempXdgHome m_home;
    CTq7App m_app;
    CScopedBoxes m_boxes;
    std::unique_ptr<CMainFrame> m_pFrame;
};

TEST_F(NumberFieldsTest, EveryNumberFieldRefusesWhatIsNoNumber)
{
    const SInput inputs[] = {
        {"separators and signs mixed, typed", "", "1,2.3--4", false},
        {"letters typed", "", "abc", false},
        {"letters after a digit", "1", "bc", false},
        {"a sign not in front", "12", "-+", false},
        {"two separators", "3", ".,", false},
        {"a burst of everything", "", "-1x.,2.+3e-4,5", false},
        {"a paste", "", "1,2.3--4abc", true},
        {"a paste behind a number", "7", "-a.5,1", true},
    };
    const struct
    {
        int iLanguage;
        QChar cSeparator;
    } languages[] = {{LANG_GERMAN, u','}, {LANG_ENGLISH, u'.'}, {LANG_FRENCH, u','}};

    ASSERT_NE(m_pFrame->ViewAs<QWidget>(CMainFrame::VT_PAGE_MEASURE_ADJUST), nullptr);
    ASSERT_NE(m_pFrame->ViewAs<QWidget>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION), nullptr);
    for (const auto& language : languages)
    {
        SCOPED_TRACE(language.iLanguage);
        SetLanguageOffset(language.iLanguage);
        SDialogs dialogs(*this, language.iLanguage);
        for (const SField& field : dialogs.Fields())
        {
            ASSERT_NE(field.pEdit, nullptr) << field.pszWindow;
            for (const SInput& input : inputs)
            {
                const QString strText = Enter(field.pEdit, input);
                EXPECT_TRUE(IsNumberText(strText, language.cSeparator))
                    << field.pszWindow << " " << field.pEdit->objectName().toStdString() << ", "
                    << input.pszName << ": \"" << strText.toStdString() << "\"";
            }
        }
    }
}

// A text pasted into a field, with the keys or the context menu, leaves what typing it leaves:
// the refused characters take no room, the field's length counts only what it keeps.
TEST_F(NumberFieldsTest, APasteKeepsWhatTypingKeepsUpToTheFieldsLength)
{
    enum class EWay
    {
        Typed,
        Pasted,
        MenuPasted,
    };
    // Over the whole text the field shows (a field that is never empty shows its least value).
    const auto enter = [](QLineEdit* pEdit, const QString& strText, EWay eWay)
    {
        pEdit->setText(QString());
        pEdit->setFocus();
        pEdit->selectAll();
        if (eWay == EWay::Typed)
        {
            QTest::keyClicks(pEdit, strText);
            return pEdit->text();
        }
        QApplication::clipboard()->setText(strText);
        if (eWay == EWay::Pasted)
        {
            QTest::keyClick(pEdit, Qt::Key_V, Qt::ControlModifier);
            return pEdit->text();
        }
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), pEdit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(pEdit, &request);
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(pMenu, nullptr);
        if (pMenu == nullptr)
            return QStringLiteral("no menu");
        auto* pPaste = pMenu->findChild<QAction*>(QStringLiteral("MyEditPaste"));
        EXPECT_NE(pPaste, nullptr);
        if (pPaste != nullptr)
            pPaste->trigger();
        pMenu->close();
        return pEdit->text();
    };
    // Each begins with a digit, which every field takes in place of what it shows.
    const char* const apszTexts[] = {"1,2.3--4", "9x.,2.+3e-4,5-678901234"};
    for (const int iLanguage : {LANG_GERMAN, LANG_ENGLISH, LANG_FRENCH})
    {
        SCOPED_TRACE(iLanguage);
        SetLanguageOffset(iLanguage);
        SDialogs dialogs(*this, iLanguage);
        for (const SField& field : dialogs.Fields())
        {
            ASSERT_NE(field.pEdit, nullptr) << field.pszWindow;
            for (const char* pszText : apszTexts)
            {
                SCOPED_TRACE(std::string(field.pszWindow) + " " + field.pEdit->objectName().toStdString() +
                             ": " + pszText);
                const QString strText = QString::fromUtf8(pszText);
                const QString strTyped = enter(field.pEdit, strText, EWay::Typed);
                EXPECT_EQ(enter(field.pEdit, strText, EWay::Pasted), strTyped);
                EXPECT_EQ(enter(field.pEdit, strText, EWay::MenuPasted), strTyped) << "menu paste";
            }
        }
    }
}

} // namespace
