/*
 * Tells the user which range an entry must keep and offers a single button back. OnShow loads the
 * texts in the current language and has RangeText put the bounds in.
 */
#include "sensorpages/DlgCalibInaccuracyRangeFailure.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangStrings.h"
#include "sensorpages/CalibRunShared.h"
#include "sensorpages/SensorInformationTexts.h"

namespace
{
constexpr int IDS_TITLE = 5300;
constexpr int IDS_CHECK_INPUT = 5297;
constexpr int IDS_BACK = 5265;
// The bounds only feed the message; no value is tested against them here.
constexpr double UNCERTAINTY_UPPER = 5.0;
constexpr double UNCERTAINTY_LOWER = 0.0;
} // namespace

CDlgCalibInaccuracyRangeFailure::CDlgCalibInaccuracyRangeFailure(CCalibRunShared& rPage, QWidget* pParent)
    : CCalibStepDialog(rPage, IDD, std::nullopt, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pText = AddText(IDC_TEXT, this);
    pLayout->addWidget(m_pText);
    m_pBack = AddButtonRow(pLayout, false).pOk;
    setMinimumWidth(380);
    connect(m_pBack, &QPushButton::clicked, this,
            [this]
            {
                StoreStepRect();
                done(IDOK);
            });
}

// The second search finds the next '#' because the first is already replaced: "# - #" gets the
// upper bound, then the lower. A missing '#' is skipped, and a third would stay in the text.
QString CDlgCalibInaccuracyRangeFailure::RangeText(const QString& strTemplate, int iLanguage)
{
    QString strText = strTemplate;
    const qsizetype nFirst = strText.indexOf(QLatin1Char('#'));
    if (nFirst >= 0)
        strText.replace(nFirst, 1, PercentNumberText(UNCERTAINTY_UPPER, iLanguage));
    const qsizetype nSecond = strText.indexOf(QLatin1Char('#'));
    if (nSecond >= 0)
        strText.replace(nSecond, 1, PercentNumberText(UNCERTAINTY_LOWER, iLanguage));
    return strText;
}

void CDlgCalibInaccuracyRangeFailure::OnShow()
{
    setWindowTitle(LoadLangString(IDS_TITLE));
    m_pText->setText(RangeText(LoadLangString(IDS_CHECK_INPUT), g_iLanguageOffset));
    SetLangWindowText(m_pBack, IDS_BACK);
}
