/*
 * Builds a form with one row per channel, in which the user types a new uncertainty or asks for
 * its deletion. OnShow fills the rows from the link, the text handlers turn each edit into a
 * number kept in the dialog, and the four action buttons pass that number or the deletion marker
 * to Choose. Choose leaves value and action in the shared page and ends with IDOK, while Cancel
 * leaves both untouched. The radio buttons decide which row is usable, and that choice outlives
 * the dialog in a static.
 */
#include "sensorpages/DlgCalibInaccuracyDefine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/LangStrings.h"
#include "base/MyEdit.h"
#include "base/NumberText.h"
#include "base/NumericEdit.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "sensorpages/CalibRunShared.h"
#include "sensorpages/SensorInformationTexts.h"

namespace
{
constexpr int IDS_TITLE = 5300;
constexpr int IDS_UNCERTAINTY = 5199;
constexpr int IDS_CHANNEL_A = 5321;
constexpr int IDS_CHANNEL_B = 5322;
constexpr int IDS_CHANGE = 5296;
constexpr int IDS_DELETE = 5527;
constexpr int IDS_CANCEL = 5237;
// Used both as the typing filter and by ReadNumericEdit, so the two accept the same characters.
const QString kNumberChars = QStringLiteral("0123456789.,");
} // namespace

bool CDlgCalibInaccuracyDefine::s_bChannelA = true;

CDlgCalibInaccuracyDefine::CDlgCalibInaccuracyDefine(CCalibRunShared& rPage, QWidget* pParent)
    : CCalibStepDialog(rPage, IDD, std::nullopt, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout;
    // Both radio buttons get the same parent, which makes Qt treat them as one exclusive group:
    // checking one unchecks the other.
    const auto radio = [this](int nId)
    {
        auto* pRadio = new QRadioButton(this);
        pRadio->setObjectName(QString::number(nId));
        return pRadio;
    };
    const auto edit = [this](int nId)
    {
        // Only the characters of a number, as they are typed or pasted.
        auto* pEdit = new CMyEdit(this);
        SMyEditConfig config;
        config.strAllowedChars = kNumberChars;
        config.piLanguageOffset = &g_iLanguageOffset;
        config.bNumeric = true;
        pEdit->Configure(config);
        pEdit->setObjectName(QString::number(nId));
        // The limit also cuts text set by the program, so it applies to the values OnShow fills
        // in.
        pEdit->setMaxLength(6);
        pEdit->setMaximumWidth(90);
        return pEdit;
    };
    m_pRadioA = radio(IDC_RADIO_A);
    m_pRadioB = radio(IDC_RADIO_B);
    m_pLabelA = AddText(1250, this);
    m_pLabelB = AddText(1253, this);
    m_pLabelA->setWordWrap(false);
    m_pLabelB->setWordWrap(false);
    m_pEditA = edit(IDC_EDIT_A);
    m_pEditB = edit(IDC_EDIT_B);
    m_pPercentA = AddText(1378, this);
    m_pPercentB = AddText(1379, this);
    m_pPercentA->setText(QStringLiteral("%"));
    m_pPercentB->setText(QStringLiteral("%"));
    m_pChangeA = AddButton(IDC_CHANGE_A, this);
    m_pDeleteA = AddButton(IDC_DELETE_A, this);
    m_pChangeB = AddButton(IDC_CHANGE_B, this);
    m_pDeleteB = AddButton(IDC_DELETE_B, this);
    pGrid->addWidget(m_pRadioA, 0, 0);
    pGrid->addWidget(m_pLabelA, 0, 1);
    pGrid->addWidget(m_pEditA, 0, 2);
    pGrid->addWidget(m_pPercentA, 0, 3);
    pGrid->addWidget(m_pChangeA, 0, 4);
    pGrid->addWidget(m_pDeleteA, 0, 5);
    pGrid->addWidget(m_pRadioB, 1, 0);
    pGrid->addWidget(m_pLabelB, 1, 1);
    pGrid->addWidget(m_pEditB, 1, 2);
    pGrid->addWidget(m_pPercentB, 1, 3);
    pGrid->addWidget(m_pChangeB, 1, 4);
    pGrid->addWidget(m_pDeleteB, 1, 5);
    pLayout->addLayout(pGrid);
    auto* pButtons = new QHBoxLayout;
    m_pCancel = AddButton(IDCANCEL, this);
    pButtons->addWidget(m_pCancel);
    pButtons->addStretch(1);
    pLayout->addLayout(pButtons);
    setMinimumWidth(620);

    // textChanged also fires for setText, so filling the field in OnShow sets m_dEnteredA too, and
    // Change without any typing passes on the value shown. Changes that arrive while the guard is
    // set are ignored, which keeps the handler from entering itself.
    connect(m_pEditA, &QLineEdit::textChanged, this,
            [this]
            {
                if (m_bGuardA == 0)
                    m_dEnteredA = ReadNumericEdit(m_pEditA, &m_bGuardA, kNumberChars);
            });
    connect(m_pEditB, &QLineEdit::textChanged, this,
            [this]
            {
                if (m_bGuardB == 0)
                    m_dEnteredB = ReadNumericEdit(m_pEditB, &m_bGuardB, kNumberChars);
            });
    // clicked comes only from the user, not from setChecked, so OnFirstShow has to enable the row
    // itself. Reading radio A is enough, as the two exclude each other.
    for (QRadioButton* pRadio : {m_pRadioA, m_pRadioB})
        connect(pRadio, &QRadioButton::clicked, this,
                [this]
                {
                    s_bChannelA = m_pRadioA->isChecked();
                    EnableChosenChannel();
                });
    connect(m_pChangeA, &QPushButton::clicked, this,
            [this] { Choose(EUncertaintyKind::ChangeA, m_dEnteredA); });
    connect(m_pChangeB, &QPushButton::clicked, this,
            [this] { Choose(EUncertaintyKind::ChangeB, m_dEnteredB); });
    connect(m_pDeleteA, &QPushButton::clicked, this,
            [this] { Choose(EUncertaintyKind::DeleteA, DELETE_MARKER); });
    connect(m_pDeleteB, &QPushButton::clicked, this,
            [this] { Choose(EUncertaintyKind::DeleteB, DELETE_MARKER); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

// Brings back the channel chosen last, which may come from an earlier instance of the dialog.
void CDlgCalibInaccuracyDefine::OnFirstShow()
{
    (s_bChannelA ? m_pRadioA : m_pRadioB)->setChecked(true);
    EnableChosenChannel();
}

// Exactly one row is usable at a time. The radio buttons stay enabled, or the user could not
// switch to the other row.
void CDlgCalibInaccuracyDefine::EnableChosenChannel()
{
    const bool bA = s_bChannelA;
    m_pChangeA->setEnabled(bA);
    m_pDeleteA->setEnabled(bA);
    m_pEditA->setEnabled(bA);
    m_pChangeB->setEnabled(!bA);
    m_pDeleteB->setEnabled(!bA);
    m_pEditB->setEnabled(!bA);
}

void CDlgCalibInaccuracyDefine::OnShow()
{
    // The first step of a run stays where it opens; later ones move to the stored place. The flag
    // is cleared either way, so the next step counts as a later one.
    if (m_rPage.m_bFirstStepShow == 0)
        MoveToStepRect();
    m_rPage.m_bFirstStepShow = 0;
    setWindowTitle(LoadLangString(IDS_TITLE));
    QString strUncertainty = LoadLangString(IDS_UNCERTAINTY);
    // The colon has to go before the channel name is appended, and a new one closes the label:
    // "X:" and "Y" give "X Y:".
    strUncertainty.remove(QLatin1Char(':'));
    m_pLabelA->setText(strUncertainty + QStringLiteral(" ") + LoadLangString(IDS_CHANNEL_A) +
                       QStringLiteral(":"));
    m_pLabelB->setText(strUncertainty + QStringLiteral(" ") + LoadLangString(IDS_CHANNEL_B) +
                       QStringLiteral(":"));
    SetLangWindowText(m_pChangeA, IDS_CHANGE);
    SetLangWindowText(m_pChangeB, IDS_CHANGE);
    SetLangWindowText(m_pDeleteA, IDS_DELETE);
    SetLangWindowText(m_pDeleteB, IDS_DELETE);
    SetLangWindowText(m_pCancel, IDS_CANCEL);

    ILinkOperations* pLink = m_rPage.Link();
    // Both flags start at 0, so without a link the two fields show the zero text.
    uint8_t byValidA = 0;
    uint8_t byValidB = 0;
    const double dA = pLink != nullptr ? pLink->COM_GetInaccuracy(0, &byValidA, nullptr, nullptr, true) : 0.0;
    const double dB =
        pLink != nullptr ? pLink->COM_GetInaccuracy(0, &byValidB, nullptr, nullptr, false) : 0.0;
    const QString strNone = LocalizeDecimalSeparator(QStringLiteral("0.000"));
    // The validity flag decides, not the number: a stored uncertainty of 0 is formatted like any
    // other value.
    m_pEditA->setText(byValidA != 0 ? PercentNumberText(dA, g_iLanguageOffset) : strNone);
    m_pEditB->setText(byValidB != 0 ? PercentNumberText(dB, g_iLanguageOffset) : strNone);
    QLineEdit* pFocus = byValidA != 0 && byValidB == 0 ? m_pEditB : m_pEditA;
    pFocus->setFocus();
    pFocus->selectAll();

    const SSensorRecord* pSensor = m_rPage.CalibSensor();
    // Channel B appears for device kind 0 or stator id 4; without a sensor record its row is
    // hidden.
    const bool bShowB = pSensor != nullptr && (pSensor->m_byDeviceKind == 0 || pSensor->m_byStatorId == 4);
    for (QWidget* pWidget :
         std::initializer_list<QWidget*>{m_pRadioB, m_pChangeB, m_pDeleteB, m_pEditB, m_pLabelB, m_pPercentB})
        pWidget->setVisible(bShowB);
}

// No range is tested here. The page's fields are set before done, because done ends the dialog and
// its caller may read them at once.
void CDlgCalibInaccuracyDefine::Choose(EUncertaintyKind eKind, double dValue)
{
    m_rPage.m_dUncertainty = dValue;
    m_rPage.m_iUncertaintyKind = eKind;
    done(IDOK);
}
