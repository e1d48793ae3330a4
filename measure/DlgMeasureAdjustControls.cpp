// The controls of the measure-configuration page: which exist, where they sit, their captions in
// the program's language and which handler each one calls. Every control is named by its id so
// the journey tests can find and click it.

#include "measure/DlgMeasureAdjust.h"

#include "base/BrowseCtrl.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/MyEdit.h"
#include "base/NumberText.h"
#include "measure/DlgMeasureDiagram.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <type_traits>

namespace
{
template <typename T> T* Named(QWidget* pParent, int iId)
{
    auto* p = new T(pParent);
    p->setObjectName(QString::number(iId));
    if constexpr (std::is_base_of_v<QComboBox, T>)
        p->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return p;
}

// The page's number fields: each takes only the characters of its kind of number, as they are
// typed or pasted, with the decimal separator of the program's language.
const QString kDigits = QStringLiteral("0123456789");
const QString kDigitsDecimal = QStringLiteral("0123456789.,");
const QString kDigitsDecimalSign = QStringLiteral("0123456789.,-+");

CMyEdit* NumberEdit(QWidget* pParent, int iId, const QString& strAllowed)
{
    auto* pEdit = Named<CMyEdit>(pParent, iId);
    SMyEditConfig config;
    config.strAllowedChars = strAllowed;
    config.piLanguageOffset = &g_iLanguageOffset;
    config.bNumeric = true;
    pEdit->Configure(config);
    return pEdit;
}

// A combo box whose longest choice would widen the page beyond the view: it keeps room for
// nChars characters and takes what its column gives; its list still opens as wide as its
// choices.
void LetShrink(QComboBox* pCombo, int nChars)
{
    pCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    pCombo->setMinimumContentsLength(nChars);
    pCombo->setSizePolicy(QSizePolicy::Expanding, pCombo->sizePolicy().verticalPolicy());
}

// The width of an edit that shows its longest text of digits whole.
int DigitsWidth(const QLineEdit* pEdit)
{
    QStyleOptionFrame option;
    option.initFrom(pEdit);
    option.lineWidth = pEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, pEdit);
    const QFontMetrics metrics = pEdit->fontMetrics();
    // Two pixels of the edit's own margin on either side and one for the cursor.
    const int iText = metrics.horizontalAdvance(QString(pEdit->maxLength(), u'0')) + 5;
    return pEdit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(iText, metrics.height()), pEdit)
        .width();
}

QString Text(int iId)
{
    return LoadLangString(iId);
}

constexpr int IDS_POWER = 5033;
} // namespace

void CDlgMeasureAdjust::BuildControls()
{
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    // A view smaller than the page scrolls instead of squeezing the rows.
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setFrameShape(QFrame::NoFrame);
    pOuter->addWidget(pScroll);
    auto* pContent = new QWidget(pScroll);
    auto* pContentLayout = new QVBoxLayout(pContent);
    pContentLayout->setContentsMargins(10, 5, 9, 10);
    m_pPageFrame = Named<QGroupBox>(pContent, 1084);
    pContentLayout->addWidget(m_pPageFrame);
    pScroll->setWidget(pContent);
    auto* pColumns = new QHBoxLayout(m_pPageFrame);
    auto* pLeft = new QVBoxLayout;
    auto* pRight = new QVBoxLayout;
    pColumns->addLayout(pLeft, 3);
    pColumns->addLayout(pRight, 2);

    // Channel rows A..D, P1, P2.
    m_pRowsGroup = Named<QGroupBox>(m_pPageFrame, 1092);
    auto* pRows = new QGridLayout(m_pRowsGroup);
    pRows->setHorizontalSpacing(4);
    static constexpr int kHeaderIds[] = {1100, 1107, 1109, 1108, 1293};
    for (int c = 0; c < 5; ++c)
    {
        m_apColumnHeader[static_cast<std::size_t>(c)] = Named<QLabel>(m_pRowsGroup, kHeaderIds[c]);
        pRows->addWidget(m_apColumnHeader[static_cast<std::size_t>(c)], 0, c + 1);
    }
    static constexpr int kCheckIds[] = {1291, 1289, 1423, 1424};
    for (int r = 0; r < 6; ++r)
    {
        const auto n = static_cast<std::size_t>(r);
        auto* pHead = new QHBoxLayout;
        if (r < 4)
        {
            m_apRowCheck[n] = Named<QCheckBox>(m_pRowsGroup, kCheckIds[r]);
            pHead->addWidget(m_apRowCheck[n]);
        }
        m_apRowLabel[n] = Named<QLabel>(m_pRowsGroup, 1651 + r);
        pHead->addWidget(m_apRowLabel[n]);
        pRows->addLayout(pHead, r + 1, 0);
        m_apDecimals[n] = Named<CKombiBox>(m_pRowsGroup, 1101 + r);
        m_apUnit[n] = Named<CKombiBox>(m_pRowsGroup, 1120 + r);
        m_apAveraging[n] = Named<CKombiBox>(m_pRowsGroup, 1110 + r);
        m_apSign[n] = Named<CKombiBox>(m_pRowsGroup, 1580 + r);
        LetShrink(m_apDecimals[n], 1);
        LetShrink(m_apUnit[n], 5);
        LetShrink(m_apAveraging[n], 4);
        LetShrink(m_apSign[n], 1);
        pRows->addWidget(m_apDecimals[n], r + 1, 1);
        pRows->addWidget(m_apUnit[n], r + 1, 2);
        pRows->addWidget(m_apAveraging[n], r + 1, 3);
        pRows->addWidget(m_apSign[n], r + 1, 4);
        if (r < 4)
        {
            m_apScaling[n] = Named<QPushButton>(m_pRowsGroup, 1666 + r);
            pRows->addWidget(m_apScaling[n], r + 1, 5);
        }
    }
    pLeft->addWidget(m_pRowsGroup);

    // Digital inputs and power boxes of the two sensor pairs.
    auto* pInputs = new QGridLayout;
    for (int p = 0; p < 2; ++p)
    {
        const auto n = static_cast<std::size_t>(p);
        m_apSpeedRadio[n] = Named<QRadioButton>(m_pPageFrame, 1561 + 10 * p);
        m_apSpeedRadio[n]->setText(QStringLiteral("T"));
        m_apAngleRadio[n] = Named<QRadioButton>(m_pPageFrame, 1562 + 10 * p);
        m_apAngleRadio[n]->setText(QStringLiteral("A"));
        m_apSpeedRadio[n]->setAutoExclusive(false);
        m_apAngleRadio[n]->setAutoExclusive(false);
        m_apSpeedLabel[n] = Named<QLabel>(m_pPageFrame, 1563 + 10 * p);
        m_apAngleLabel[n] = Named<QLabel>(m_pPageFrame, 1564 + 10 * p);
        m_apAngleOption[n] = Named<QCheckBox>(m_pPageFrame, 1565 + 10 * p);
        m_apAngleOption[n]->setText(QStringLiteral("0°"));
        m_apPowerBox[n] = Named<QCheckBox>(m_pPageFrame, 1566 + 10 * p);
        pInputs->addWidget(m_apSpeedRadio[n], p, 0);
        pInputs->addWidget(m_apSpeedLabel[n], p, 1);
        pInputs->addWidget(m_apAngleRadio[n], p, 2);
        pInputs->addWidget(m_apAngleLabel[n], p, 3);
        pInputs->addWidget(m_apAngleOption[n], p, 4);
        pInputs->addWidget(m_apPowerBox[n], p, 5);
    }
    m_pDigitalInputNote = Named<QLabel>(m_pPageFrame, 1578);
    pInputs->addWidget(m_pDigitalInputNote, 2, 0, 1, 6);
    pLeft->addLayout(pInputs);

    // Measure rate and low-pass filters.
    auto* pRateRow = new QHBoxLayout;
    m_pRateGroup = Named<QGroupBox>(m_pPageFrame, 1094);
    auto* pRate = new QVBoxLayout(m_pRateGroup);
    m_pRate = Named<CKombiBox>(m_pRateGroup, 1095);
    LetShrink(m_pRate, 8);
    pRate->addWidget(m_pRate);
    pRateRow->addWidget(m_pRateGroup);
    m_pLowPassGroup = Named<QGroupBox>(m_pPageFrame, 1440);
    auto* pLowPass = new QGridLayout(m_pLowPassGroup);
    m_pLowPassLabel = Named<QLabel>(m_pLowPassGroup, 1439);
    pLowPass->addWidget(m_pLowPassLabel, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i)
    {
        m_apLowPass[static_cast<std::size_t>(i)] = Named<CKombiBox>(m_pLowPassGroup, 1451 + i);
        pLowPass->addWidget(m_apLowPass[static_cast<std::size_t>(i)], 1, i);
    }
    pRateRow->addWidget(m_pLowPassGroup);
    pLeft->addLayout(pRateRow);

    // Diagram axes and the reduction.
    m_pDiagramGroup = Named<QGroupBox>(m_pPageFrame, 1600);
    auto* pAxes = new QGridLayout(m_pDiagramGroup);
    for (int k = 0; k < 7; ++k)
    {
        const auto n = static_cast<std::size_t>(k);
        m_apAxisLabel[n] = Named<QLabel>(m_pDiagramGroup, 1610 + k);
        m_apAxis[n] = Named<CKombiBox>(m_pDiagramGroup, 1620 + k);
        LetShrink(m_apAxis[n], 10);
        pAxes->addWidget(m_apAxisLabel[n], k / 2, (k % 2) * 2);
        pAxes->addWidget(m_apAxis[n], k / 2, (k % 2) * 2 + 1);
    }
    auto* pReduction = new QHBoxLayout;
    m_pReductionText = Named<QLabel>(m_pDiagramGroup, 1266);
    m_pReduction = NumberEdit(m_pDiagramGroup, 1265, kDigits);
    m_pReduction->setMaxLength(4);
    m_pReduction->setMaximumWidth(60);
    m_pReductionUnit = Named<QLabel>(m_pDiagramGroup, 1267);
    pReduction->addWidget(m_pReductionText);
    pReduction->addWidget(m_pReduction);
    pReduction->addWidget(m_pReductionUnit);
    pReduction->addStretch();
    pAxes->addLayout(pReduction, 4, 0, 1, 4);
    pLeft->addWidget(m_pDiagramGroup);

    auto* pButtons = new QHBoxLayout;
    m_pExpand = Named<QPushButton>(m_pPageFrame, 1459);
    m_pExpand->setText(QStringLiteral("+"));
    m_pExpand->setMaximumWidth(40);
    pButtons->addWidget(m_pExpand);
    pButtons->addStretch();
    m_pAcceptButton->setParent(m_pPageFrame);
    pButtons->addWidget(m_pAcceptButton);
    pLeft->addLayout(pButtons);
    // The programs run after a start and a stop, each label beside its path: the left column has
    // the room that the triggers and conditions need on the right.
    auto* pPrograms = new QGridLayout;
    pPrograms->setHorizontalSpacing(4);
    for (int i = 0; i < 2; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        m_apProgramLabel[n] = Named<QLabel>(m_pPageFrame, 1521 + i);
        m_apProgram[n] = Named<CBrowseCtrl>(m_pPageFrame, 1527 + i);
        m_apProgram[n]->SetBrowseKind(CBrowseCtrl::EBrowseKind::File);
        pPrograms->addWidget(m_apProgramLabel[n], i, 0);
        pPrograms->addWidget(m_apProgram[n], i, 1);
    }
    pPrograms->setColumnStretch(1, 1);
    pLeft->addLayout(pPrograms);
    pLeft->addStretch();

    // Trigger section.
    m_pTriggerGroup = Named<QGroupBox>(m_pPageFrame, 1127);
    auto* pTrigger = new QVBoxLayout(m_pTriggerGroup);
    for (int s = 0; s < 2; ++s)
    {
        const auto n = static_cast<std::size_t>(s);
        QGroupBox* pSide = Named<QGroupBox>(m_pTriggerGroup, 1128 + s);
        (s == 0 ? m_pStartGroup : m_pStopGroup) = pSide;
        auto* pGrid = new QGridLayout(pSide);
        m_apSourceLabel[n] = Named<QLabel>(pSide, 1130 + s);
        m_apSource[n] = Named<CKombiBox>(pSide, 1132 + s);
        m_apDirectionLabel[n] = Named<QLabel>(pSide, 1134 + s);
        m_apDirection[n] = Named<CKombiBox>(pSide, 1136 + s);
        // The source and direction lists are short: each box is as wide as its longest choice.
        m_apSource[n]->setSizePolicy(QSizePolicy::Expanding, m_apSource[n]->sizePolicy().verticalPolicy());
        m_apDirection[n]->setSizePolicy(QSizePolicy::Expanding,
                                        m_apDirection[n]->sizePolicy().verticalPolicy());
        m_apValueLabel[n] = Named<QLabel>(pSide, s == 0 ? 1139 : 1138);
        m_apTrigValue[n] = NumberEdit(pSide, s == 0 ? 1033 : 1140, kDigitsDecimalSign);
        m_apTrigValue[n]->setMaxLength(12);
        m_apTrigUnit[n] = Named<QLabel>(pSide, 1141 + s);
        pGrid->addWidget(m_apSourceLabel[n], 0, 0);
        pGrid->addWidget(m_apSource[n], 0, 1, 1, 2);
        pGrid->addWidget(m_apDirectionLabel[n], 1, 0);
        pGrid->addWidget(m_apDirection[n], 1, 1, 1, 2);
        pGrid->addWidget(m_apValueLabel[n], 2, 0);
        pGrid->addWidget(m_apTrigValue[n], 2, 1);
        pGrid->addWidget(m_apTrigUnit[n], 2, 2);
        if (s == 0)
        {
            m_pStartTime = Named<QDateTimeEdit>(pSide, 1144);
            m_pStartTimeHint = Named<QLabel>(pSide, 1145);
            m_pSeriesLabel = Named<QLabel>(pSide, 1587);
            m_pSeries = NumberEdit(pSide, 1589, kDigits);
            m_pSeries->setMaxLength(4);
            // The count of series keeps room for as many digits as it takes.
            m_pSeries->setMinimumWidth(DigitsWidth(m_pSeries));
            pGrid->addWidget(m_pStartTime, 3, 1, 1, 2);
            pGrid->addWidget(m_pStartTimeHint, 4, 1, 1, 2);
            // The count of series has a row of its own: its long label would otherwise widen the
            // label column of the whole group (and the page beyond the view at the default size).
            auto* pSeriesRow = new QHBoxLayout;
            pSeriesRow->setSpacing(6);
            pSeriesRow->addWidget(m_pSeriesLabel);
            pSeriesRow->addWidget(m_pSeries, 1);
            pGrid->addLayout(pSeriesRow, 5, 0, 1, 3);
        }
        else
        {
            m_pDuration = NumberEdit(pSide, 1146, kDigitsDecimal);
            m_pDuration->setMaxLength(9);
            m_pDurationText = Named<QLabel>(pSide, 1147);
            m_pCount = NumberEdit(pSide, 1148, kDigits);
            m_pCount->setMaxLength(9);
            m_pCountText = Named<QLabel>(pSide, 1149);
            // Duration and count keep room for as many digits as they take.
            for (QLineEdit* pEdit : {m_pDuration, m_pCount})
                pEdit->setMinimumWidth(DigitsWidth(pEdit));
            // Their texts (the points to expect, the time they take) stand below them across the
            // group: beside them they would widen the page.
            pGrid->addWidget(m_pDuration, 3, 1);
            pGrid->addWidget(m_pDurationText, 4, 0, 1, 3);
            pGrid->addWidget(m_pCount, 5, 1);
            pGrid->addWidget(m_pCountText, 6, 0, 1, 3);
        }
        pTrigger->addWidget(pSide);
    }
    pRight->addWidget(m_pTriggerGroup);

    // OK/not-OK conditions.
    m_pLimitGroup = Named<QGroupBox>(m_pPageFrame, 1500);
    auto* pLimits = new QVBoxLayout(m_pLimitGroup);
    for (int c = 0; c < 2; ++c)
    {
        const auto n = static_cast<std::size_t>(c);
        m_apConditionGroup[n] = Named<QGroupBox>(m_pLimitGroup, 1503 + c);
        auto* pGrid = new QGridLayout(m_apConditionGroup[n]);
        m_apLimitMeasurand[n] = Named<CKombiBox>(m_apConditionGroup[n], 1515 + c);
        LetShrink(m_apLimitMeasurand[n], 10);
        m_apLimitCheck[n] = Named<QCheckBox>(m_apConditionGroup[n], 1523 + c);
        pGrid->addWidget(m_apLimitMeasurand[n], 0, 0, 1, 2);
        pGrid->addWidget(m_apLimitCheck[n], 0, 2);
        for (int e = 0; e < 2; ++e)
        {
            const auto k = static_cast<std::size_t>(2 * c + e);
            m_apLimitLabel[k] = Named<QLabel>(m_apConditionGroup[n], 1505 + 2 * c + e);
            m_apLimitEdit[k] = NumberEdit(m_apConditionGroup[n], 1517 + 2 * c + e, kDigitsDecimalSign);
            m_apLimitEdit[k]->setMaxLength(12);
            m_apLimitUnit[k] = Named<QLabel>(m_apConditionGroup[n], 1509 + 2 * c + e);
            pGrid->addWidget(m_apLimitLabel[k], 1 + e, 0);
            pGrid->addWidget(m_apLimitEdit[k], 1 + e, 1);
            pGrid->addWidget(m_apLimitUnit[k], 1 + e, 2);
        }
        pLimits->addWidget(m_apConditionGroup[n]);
    }
    pRight->addWidget(m_pLimitGroup);
    pRight->addStretch();

    // Groups nest three deep here: narrower side margins keep both columns inside the view's
    // width at the window's default size in every language.
    for (QGroupBox* pGroup : m_pPageFrame->findChildren<QGroupBox*>())
        if (QLayout* pLayout = pGroup->layout())
        {
            const QMargins margins = pLayout->contentsMargins();
            pLayout->setContentsMargins(5, margins.top(), 5, margins.bottom());
            if (auto* pGrid = qobject_cast<QGridLayout*>(pLayout))
                pGrid->setHorizontalSpacing(4);
        }
    // The trigger and condition groups grow by a row or two with each choice: their rows stand
    // closer together.
    for (QGroupBox* pGroup : {m_pTriggerGroup, m_pStartGroup, m_pStopGroup, m_pLimitGroup,
                              m_apConditionGroup[0], m_apConditionGroup[1]})
    {
        QLayout* pLayout = pGroup->layout();
        const QMargins margins = pLayout->contentsMargins();
        pLayout->setContentsMargins(margins.left(), 4, margins.right(), 4);
        if (auto* pGrid = qobject_cast<QGridLayout*>(pLayout))
            pGrid->setVerticalSpacing(3);
        else
            pLayout->setSpacing(3);
    }
    pRight->setSpacing(3);
    const QMargins frame = pColumns->contentsMargins();
    pColumns->setContentsMargins(5, frame.top(), 5, frame.bottom());
}

bool CDlgMeasureAdjust::SetLanguageTexts()
{
    const bool bWasFilling = m_bFilling;
    m_bFilling = true;
    if (m_bRowsExpanded != 0)
        ToggleRowsExpanded();
    int nFound = 1;
    auto set = [&nFound](QWidget* p, int iId, const QString& strSuffix = QString())
    { nFound &= SetLangWindowText(p, iId, strSuffix); };
    auto title = [](QGroupBox* p, int iId) { p->setTitle(Text(iId)); };
    title(m_pPageFrame, 5023);
    title(m_pRowsGroup, 5149);
    title(m_pRateGroup, 5151);
    title(m_pDiagramGroup, 5140);
    title(m_pTriggerGroup, 5152);
    title(m_pStartGroup, 5153);
    title(m_pStopGroup, 5154);
    title(m_pLimitGroup, 5431);
    title(m_apConditionGroup[0], 5443);
    title(m_apConditionGroup[1], 5444);
    title(m_pLowPassGroup, 5374);
    m_pLowPassLabel->clear();
    static constexpr int kHeaderText[] = {5136, 5137, 5138, 5255, 5341};
    for (int c = 0; c < 5; ++c)
        set(m_apColumnHeader[static_cast<std::size_t>(c)], kHeaderText[c]);
    for (int s = 0; s < 2; ++s)
        set(m_apSourceLabel[static_cast<std::size_t>(s)], 5155, QStringLiteral(":"));
    set(m_apLimitLabel[0], 5434);
    set(m_apLimitLabel[1], 5433);
    set(m_apLimitLabel[2], 5434);
    set(m_apLimitLabel[3], 5433);
    set(m_apProgramLabel[0], 5461);
    set(m_apProgramLabel[1], 5462);
    set(m_pSeriesLabel, 5980);
    const int iLanguage = g_iLanguageOffset;
    for (int p = 0; p < 2; ++p)
    {
        const auto n = static_cast<std::size_t>(p);
        m_apSpeedLabel[n]->setText(iLanguage == LANG_FRENCH ? QStringLiteral("Vitesse") : Text(5032));
        m_apAngleLabel[n]->setText(iLanguage == LANG_GERMAN ? QStringLiteral("Winkel")
                                                            : Text(5031) + QLatin1Char(' '));
        m_apPowerBox[n]->setText(QStringLiteral("P%1").arg(p + 1));
        m_apRowLabel[4 + n]->setText(Text(IDS_POWER) + QString::number(p + 1));
    }
    for (int i = 0; i < 2; ++i)
    {
        CBrowseCtrl* pBrowse = m_apProgram[static_cast<std::size_t>(i)];
        pBrowse->SetButtonToolTip(Text(5247));
        pBrowse->SetDialogTitle(Text(5248));
        pBrowse->SetFilter(Text(5983) + QStringLiteral(" (*)"));
    }
    set(m_pReductionText, 5312);
    if (m_pAcceptButton->text() != QStringLiteral("Close"))
        set(m_pAcceptButton, 5449);
    m_bFilling = bWasFilling;
    if (SensorCount() >= 0)
    {
        RefreshFromSensorChecked();
        RefreshChannelRows();
        FillLimitMeasurandCombos();
        UpdateLimitUnitLabels(0);
        FillAxisSection();
    }
    UpdateTriggerSection();
    for (int i = 0; i < 2; ++i)
    {
        const QString& strPath = i == 0 ? m_strStartProgram : m_strStopProgram;
        CBrowseCtrl* pBrowse = m_apProgram[static_cast<std::size_t>(i)];
        if (pBrowse->StoredPath() != strPath)
        {
            m_bFilling = true;
            pBrowse->SetPathChecked(strPath);
            m_bFilling = bWasFilling;
        }
    }
    // Limits typed in another language take this one's decimal sign, as the trigger values and the
    // duration beside them do.
    for (QString* pText : {&m_strLowerLimit1, &m_strUpperLimit1, &m_strLowerLimit2, &m_strUpperLimit2})
        *pText = LocalizeDecimalSeparator(*pText);
    LimitsToControls();
    return nFound != 0;
}

// The page fills the main view's client area and follows its size.
bool CDlgMeasureAdjust::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == parentWidget() && pEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return CPageDialog::eventFilter(pWatched, pEvent);
}

void CDlgMeasureAdjust::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    if (pEvent->spontaneous())
        return;
    if (QWidget* pParent = parentWidget())
    {
        pParent->removeEventFilter(this);
        pParent->installEventFilter(this);
        setGeometry(pParent->rect());
    }
    // Settings are not changed under a running measurement.
    if (IMeasureAdjustHost* pHost = Host())
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage();
            pDiagram != nullptr && pDiagram->RunState().bMeasuring != 0 && m_pScalingDialog == nullptr)
            pDiagram->OnBnClickedStop();
    if (m_iTextsPending == 1)
    {
        SetLanguageTexts();
        m_iTextsPending = 0;
    }
    // At 230400 baud with one channel the fastest rate may have become available.
    if (m_pRate->count() > 0 && m_pRate->GetItemData(0) != 0 && Host() != nullptr && LinkBaudRate() == 230400)
        FillMeasureRateCombo();
    if (m_bRowsExpanded != 0)
        ToggleRowsExpanded();
}

void CDlgMeasureAdjust::hideEvent(QHideEvent* pEvent)
{
    CPageDialog::hideEvent(pEvent);
    // Only the page's own hide (a mode switch) counts, not the main window closing around it.
    if (!isHidden())
        return;
    if (IMeasureAdjustHost* pHost = Host())
    {
        int& rFactor = pHost->PageChannelSettings().m_iReductionFactor;
        if (rFactor < 1 || rFactor > 9999)
        {
            rFactor = 1;
            m_iTextsPending = 1;
        }
    }
}
