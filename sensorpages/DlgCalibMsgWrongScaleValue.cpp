/*
 * Tells the user that an entered adjustment value is out of range, with the limits filled into the
 * text; its one button marks both entered values for the next end-value dialog and closes the
 * step.
 */
#include "sensorpages/DlgCalibMsgWrongScaleValue.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "sensorpages/CalibAdjustment.h"
#include "sensorpages/CalibRunShared.h"

namespace
{
constexpr int IDS_TITLE = 5025;
constexpr int IDS_CHECK_INPUT = 5246;
constexpr int IDS_BACK = 5265;
} // namespace

CDlgCalibMsgWrongScaleValue::CDlgCalibMsgWrongScaleValue(CCalibRunShared& rPage, QWidget* pParent)
    : CCalibStepDialog(rPage, IDD, ECalibDialogSlot::WrongScaleValue, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pText = AddText(IDC_TEXT, this);
    pLayout->addWidget(m_pText);
    m_pBack = AddButtonRow(pLayout, false).pOk;
    setMinimumWidth(420);
    connect(m_pBack, &QPushButton::clicked, this,
            [this]
            {
                StoreStepRect();
                // The next end-value dialog proposes the values just entered.
                m_rPage.MarkScaleAAccepted();
                m_rPage.MarkScaleBAccepted();
                // The page ends the run after this dialog whatever the result, so the code given
                // here does not change the flow.
                done(IDCANCEL);
            });
}

QString CDlgCalibMsgWrongScaleValue::WindowText(const QString& strTemplate, int iLanguage)
{
    const QString strUpper = FormatNumber(CALIB_SCALE_MAX_FACTOR, 1, iLanguage);
    const QString strLower = FormatNumber(CALIB_SCALE_MIN_DIVISOR, 1, iLanguage);
    QString strText = strTemplate;
    // The template may write the factor with a point or a comma, depending on the language, so
    // both forms are replaced.
    strText.replace(QStringLiteral("1.3"), strUpper).replace(QStringLiteral("1,3"), strUpper);
    // This replaces each "2" still in the text, so the upper factor goes in first and must not
    // contain a 2 itself; 8 does not.
    return strText.replace(QStringLiteral("2"), strLower);
}

void CDlgCalibMsgWrongScaleValue::OnShow()
{
    MoveToStepRect();
    setWindowTitle(LoadLangString(IDS_TITLE));
    m_pText->setText(WindowText(LoadLangString(IDS_CHECK_INPUT), g_iLanguageOffset));
    SetLangWindowText(m_pBack, IDS_BACK);
}
