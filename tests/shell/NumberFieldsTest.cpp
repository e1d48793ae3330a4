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
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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

    auto* pSettings = m_pFrame->ViewAs<QWidget>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    auto* pCalibration = m_pFrame->ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION);
    ASSERT_NE(pSettings, nullptr);
    ASSERT_NE(pCalibration, nullptr);
    for (const auto& language : languages)
    {
        SCOPED_TRACE(language.iLanguage);
        SetLanguageOffset(language.iLanguage);
        CDlgSoftwareConfig scaling(m_pFrame.get(), 0, false, 0.0, QString(), Side(language.iLanguage));
        CDlgCalibMsgGetValueEnd endValue(*pCalibration, pCalibration);
        CDlgCalibInaccuracyDefine uncertainty(*pCalibration, pCalibration);
        std::vector<SField> fields;
        for (const char* pszId : kSettingsFields)
            fields.push_back({"settings page", pSettings->findChild<QLineEdit*>(QLatin1String(pszId))});
        for (const char* pszId : {"1298", "1299"})
            fields.push_back({"scaling dialog", scaling.findChild<QLineEdit*>(QLatin1String(pszId))});
        for (const char* pszId : {"1222", "1330", "1335", "1336"})
            fields.push_back({"end-value dialog", endValue.findChild<QLineEdit*>(QLatin1String(pszId))});
        for (const char* pszId : {"1207", "1208"})
            fields.push_back({"uncertainty dialog", uncertainty.findChild<QLineEdit*>(QLatin1String(pszId))});
        for (const SField& field : fields)
        {
            ASSERT_NE(field.pEdit, nullptr) << field.pszWindow;
            // Whatever the page's choices hide or lock now, the field is tried as the user meets it.
            field.pEdit->setEnabled(true);
            field.pEdit->setReadOnly(false);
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

} // namespace
