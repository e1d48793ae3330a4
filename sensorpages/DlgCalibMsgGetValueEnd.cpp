/*
 * Takes the adjustment values and digit counts for the loaded sensor, and shows the same form
 * again while the link acquires the load. The page's m_bAcquireOnShow picks the mode in OnShow. As
 * an entry form, OnNext hands the texts to the page and reports through m_bWrongScale whether they
 * were accepted. As an acquisition form, Next and Cancel are held, the adjustment is computed and
 * the link is started; CloseAfterAcquisition then closes the dialog. The busy cursor begun by an
 * accepted OnNext is ended there, so the two calls belong together.
 */
#include "sensorpages/DlgCalibMsgGetValueEnd.h"

#include <cstdio>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangStrings.h"
#include "base/MyEdit.h"
#include "base/NumberText.h"
#include "base/NumericEdit.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "protocol/TervikSend.h"
#include "sensorpages/CalibRunShared.h"

namespace
{
constexpr int IDS_TITLE = 5025;
constexpr int IDS_LOAD_SENSOR = 5242;
constexpr int IDS_CLOSER_IS_BETTER = 5243;
constexpr int IDS_NEXT = 5238;
constexpr int IDS_CANCEL = 5237;
constexpr int IDS_FULL_SCALE = 5244;
constexpr int IDS_ADJUSTMENT_VALUE = 5245;
constexpr int IDS_CHANNEL_A = 5321;
constexpr int IDS_CHANNEL_B = 5322;
constexpr int IDS_NOT_LOADED = 5496;
constexpr int NO_DIGIT_COUNT = 0xFFFF;
// Proposed when the sensor's record holds no usable count.
constexpr uint32_t DEFAULT_DIGIT_COUNT = 10000;
const QString kNumberChars = QStringLiteral("0123456789.,");

// Two values mean that no count is stored: 65535, which is all ones in 16 bits, and -1, which is
// all ones in 32 bits. Zero passes as a count.
bool HasDigitCount(int32_t iCount)
{
    return iCount != NO_DIGIT_COUNT && iCount != -1;
}

// The number fields take only the characters of their numbers, as they are typed or pasted.
QLineEdit* MakeEdit(int nId, QWidget* pParent, int nMaxLength, bool bReadOnly,
                    const QString& strAllowed = kNumberChars)
{
    auto* pEdit = new CMyEdit(pParent);
    SMyEditConfig config;
    config.strAllowedChars = strAllowed;
    config.piLanguageOffset = &g_iLanguageOffset;
    config.bNumeric = true;
    pEdit->Configure(config);
    pEdit->setObjectName(QString::number(nId));
    pEdit->setMaxLength(nMaxLength);
    // Read-only stops the user alone; setText still fills the full-scale fields.
    pEdit->setReadOnly(bReadOnly);
    pEdit->setMinimumWidth(90);
    return pEdit;
}
} // namespace

CDlgCalibMsgGetValueEnd::CDlgCalibMsgGetValueEnd(CCalibRunShared& rPage, QWidget* pParent)
    : CCalibStepDialog(rPage, IDD, ECalibDialogSlot::GetValueEnd, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pLoadText = AddText(1219, this);
    pLayout->addWidget(m_pLoadText);
    auto* pGrid = new QGridLayout;
    m_pChannelA = AddText(1333, this);
    m_pChannelB = AddText(1334, this);
    m_pFullScaleLabel = AddText(1220, this);
    m_pScaleLabel = AddText(1159, this);
    m_pDigitsLabelA = AddText(1337, this);
    m_pDigitsLabelB = AddText(1338, this);
    m_pFullScaleA = MakeEdit(IDC_FULL_SCALE_A, this, 32, true);
    m_pFullScaleB = MakeEdit(IDC_FULL_SCALE_B, this, 32, true);
    m_pScaleA = MakeEdit(IDC_SCALE_A, this, 8, false);
    m_pScaleB = MakeEdit(IDC_SCALE_B, this, 8, false);
    // Digit counts are whole numbers, so no separator is allowed. These fields have no change
    // handler; OnNext reads their text.
    m_pDigitsA = MakeEdit(IDC_DIGITS_A, this, 5, false, QStringLiteral("0123456789"));
    m_pDigitsB = MakeEdit(IDC_DIGITS_B, this, 5, false, QStringLiteral("0123456789"));
    m_pUnitA = AddText(1223, this);
    m_pUnitA2 = AddText(1224, this);
    m_pUnitB = AddText(1331, this);
    m_pUnitB2 = AddText(1332, this);
    m_pCopy = AddButton(IDC_COPY_A_TO_B, this);
    m_pCopy->setText(QStringLiteral("-->"));
    pGrid->addWidget(m_pChannelA, 0, 1);
    pGrid->addWidget(m_pChannelB, 0, 4);
    pGrid->addWidget(m_pFullScaleLabel, 1, 0);
    pGrid->addWidget(m_pFullScaleA, 1, 1);
    pGrid->addWidget(m_pUnitA, 1, 2);
    pGrid->addWidget(m_pFullScaleB, 1, 4);
    pGrid->addWidget(m_pUnitB, 1, 5);
    pGrid->addWidget(m_pScaleLabel, 2, 0);
    pGrid->addWidget(m_pScaleA, 2, 1);
    pGrid->addWidget(m_pUnitA2, 2, 2);
    pGrid->addWidget(m_pCopy, 2, 3);
    pGrid->addWidget(m_pScaleB, 2, 4);
    pGrid->addWidget(m_pUnitB2, 2, 5);
    pGrid->addWidget(m_pDigitsLabelA, 3, 0);
    pGrid->addWidget(m_pDigitsA, 3, 1);
    pGrid->addWidget(m_pDigitsB, 3, 4);
    pGrid->addWidget(m_pDigitsLabelB, 3, 5);
    pLayout->addLayout(pGrid);
    m_pHint = AddText(1225, this);
    pLayout->addWidget(m_pHint);
    m_pNotLoaded = AddText(IDC_NOT_LOADED, this);
    m_pNotLoaded->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_pNotLoaded->hide();
    pLayout->addWidget(m_pNotLoaded);
    const SProgressRow bottom = AddProgressRow(pLayout, IDC_PROGRESS);
    m_pProgress = bottom.pProgress;
    m_pNext = bottom.buttons.pOk;
    m_pCancel = bottom.buttons.pCancel;
    setMinimumWidth(520);

    // Typing goes straight into the page's m_dScaleA. ShowValues sets the guard while it fills the
    // field, so a mere proposal does not overwrite the page's number.
    connect(m_pScaleA, &QLineEdit::textChanged, this,
            [this]
            {
                if (m_bGuardA == 0)
                    m_rPage.m_dScaleA = ReadNumericEdit(m_pScaleA, &m_bGuardA, kNumberChars);
            });
    connect(m_pScaleB, &QLineEdit::textChanged, this,
            [this]
            {
                if (m_bGuardB == 0)
                    m_rPage.m_dScaleB = ReadNumericEdit(m_pScaleB, &m_bGuardB, kNumberChars);
            });
    connect(m_pCopy, &QPushButton::clicked, this, [this] { OnCopyAToB(); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgCalibMsgGetValueEnd::OnShow()
{
    MoveToStepRect();
    UpdateProgress();
    // Only the value 1 hides channel B; OnNext uses the same test to fill the hidden fields.
    const bool bShowB = m_rPage.m_bHideChannelB != 1;
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pUnitB, m_pUnitB2, m_pChannelB, m_pFullScaleB,
                                                            m_pScaleB, m_pDigitsB, m_pDigitsLabelB, m_pCopy})
        pWidget->setVisible(bShowB);
    SetTexts();
    // The page's flag is cleared further down, so the dialog keeps its own copy for reject to
    // test.
    m_bAcquiring = m_rPage.m_bAcquireOnShow != 0;
    m_pNext->setEnabled(!m_bAcquiring);
    // A load once acquired counts: leaving now would not stop the new calibration.
    m_pCancel->setEnabled(!m_bAcquiring);
    m_pNotLoaded->hide();
    ShowValues(m_bAcquiring);
    if (m_bAcquiring)
    {
        // Using the flag up makes the next show an entry form again, unless the page sets it anew.
        // The acquisition starts last, once the buttons are held and ShowValues has computed the
        // adjustment.
        m_rPage.m_bAcquireOnShow = 0;
        if (ILinkOperations* pLink = m_rPage.Link())
            pLink->COM_StartRawCalibAcquisition(ECalibPhase::Scaling);
    }
}

void CDlgCalibMsgGetValueEnd::SetTexts()
{
    setWindowTitle(LoadLangString(IDS_TITLE));
    SetLangWindowText(m_pLoadText, IDS_LOAD_SENSOR);
    SetLangWindowText(m_pHint, IDS_CLOSER_IS_BETTER);
    SetLangWindowText(m_pNext, IDS_NEXT);
    SetLangWindowText(m_pCancel, IDS_CANCEL);
    SetLangWindowText(m_pFullScaleLabel, IDS_FULL_SCALE, QStringLiteral(":"));
    SetLangWindowText(m_pScaleLabel, IDS_ADJUSTMENT_VALUE, QStringLiteral(":"));
    SetLangWindowText(m_pChannelA, IDS_CHANNEL_A);
    SetLangWindowText(m_pChannelB, IDS_CHANNEL_B);
    SetLangWindowText(m_pNotLoaded, IDS_NOT_LOADED);
    m_pDigitsLabelA->setText(QStringLiteral("Digits:"));
    m_pDigitsLabelB->setText(QStringLiteral("Digits"));
}

// Without a link nothing is touched, and the fields keep their earlier content. Otherwise the
// full-scale fields must be filled first, since the adjustment fields may copy their text.
void CDlgCalibMsgGetValueEnd::ShowValues(bool bAcquiring)
{
    ILinkOperations* pLink = m_rPage.Link();
    if (pLink == nullptr)
        return;
    const SSensorRecord& rSensor = pLink->LinkView().m_aSensor[0];
    // The full-scale value the sensor's record holds, in the unit its size calls for.
    const auto fullScale = [&](double dFullScale, uint8_t chLetter, QLineEdit* pEdit, QLabel* pUnit,
                               QLabel* pUnit2, double& dUnitFactor)
    {
        char szNumber[32];
        // %g keeps six significant digits and drops trailing zeros: 2000.0 becomes "2000" and 0.25
        // stays "0.25".
        std::snprintf(szNumber, sizeof szNumber, "%g", dFullScale);
        const std::string strNumber = szNumber;
        CTervik_Send::STypeClassFormat sFormat;
        // Set beforehand, so the plain number is shown should the formatter leave this member
        // alone.
        sFormat.strNumber = strNumber;
        CTervik_Send::TerSend_FormatTypeClassValue(strNumber, static_cast<char>(chLetter), g_iLanguageOffset,
                                                   &sFormat);
        pEdit->setText(QString::fromStdString(sFormat.strNumber));
        pUnit->setText(QString::fromStdString(sFormat.strUnit));
        pUnit2->setText(QString::fromStdString(sFormat.strUnit));
        // The reference leads into the page, which thus holds the factor belonging to the unit now
        // on display.
        dUnitFactor = sFormat.dScale;
    };
    fullScale(rSensor.m_dFullScaleA, rSensor.m_chQuantityA, m_pFullScaleA, m_pUnitA, m_pUnitA2,
              m_rPage.m_dUnitFactorA);
    fullScale(rSensor.m_dFullScaleB, rSensor.m_chQuantityB, m_pFullScaleB, m_pUnitB, m_pUnitB2,
              m_rPage.m_dUnitFactorB);

    // The proposal: the value entered last when it was accepted, else the full-scale value.
    QString strScale;
    // setText would fire the change handler; the guard keeps the page's m_dScaleA as it is.
    m_bGuardA = 1;
    // The condition is evaluated before either branch, so strScale is already filled when it is
    // localized.
    m_pScaleA->setText(m_rPage.GetScaleTextA(strScale) ? LocalizeDecimalSeparator(strScale)
                                                       : m_pFullScaleA->text());
    m_bGuardA = 0;
    m_bGuardB = 1;
    m_pScaleB->setText(m_rPage.GetScaleTextB(strScale) ? LocalizeDecimalSeparator(strScale)
                                                       : m_pFullScaleB->text());
    m_bGuardB = 0;

    if (bAcquiring)
    {
        // Both computations run before the digit counts are read from the page, so the fields show
        // the counts as they stand afterwards.
        m_rPage.ComputeAdjustment(false, EAdjustmentInput::Raw, nullptr);
        m_rPage.ComputeAdjustment(false, EAdjustmentInput::Scaled, nullptr);
        m_pDigitsA->setText(QString::number(m_rPage.m_uDigitsA));
        m_pDigitsB->setText(QString::number(m_rPage.m_uDigitsB));
    }
    else if (m_rPage.m_bFirstEndValueShow != 0)
    {
        // The counts are proposed once. Later shows, such as one after a rejected entry, leave the
        // digit fields as the user typed them.
        m_rPage.m_bFirstEndValueShow = 0;
        const SCalibBlockValues& rUser = rSensor.m_sUserCalib;
        const SCalibBlockValues& rFactory = rSensor.m_sFactoryCalib;
        const uint32_t uDigitsA =
            HasDigitCount(rUser.iValueC) ? static_cast<uint32_t>(rUser.iValueC) : DEFAULT_DIGIT_COUNT;
        // The user block comes first, then the factory block, then the default: a user value of
        // 65535 with a factory value of 12000 proposes 12000, and with both missing 10000 is
        // proposed.
        const uint32_t uDigitsB = HasDigitCount(rUser.iValueD)      ? static_cast<uint32_t>(rUser.iValueD)
                                  : HasDigitCount(rFactory.iValueD) ? static_cast<uint32_t>(rFactory.iValueD)
                                                                    : DEFAULT_DIGIT_COUNT;
        m_pDigitsA->setText(QString::number(uDigitsA));
        m_pDigitsB->setText(QString::number(uDigitsB));
    }
    m_pScaleA->setFocus();
    m_pScaleA->selectAll();
}

// The guard is clear here, so a changed adjustment text also runs B's handler and updates the
// page's m_dScaleB.
void CDlgCalibMsgGetValueEnd::OnCopyAToB()
{
    m_pDigitsB->setText(m_pDigitsA->text());
    m_pScaleB->setText(m_pScaleA->text());
}

void CDlgCalibMsgGetValueEnd::OnNext()
{
    // A hidden channel B takes over A's texts before the check, because TakeScaleValues is given
    // both channels and the user cannot see or correct B's fields.
    if (m_rPage.m_bHideChannelB == 1)
    {
        m_pFullScaleB->setText(m_pFullScaleA->text());
        m_pScaleB->setText(m_pScaleA->text());
        m_pDigitsB->setText(m_pDigitsA->text());
    }
    StoreStepRect();
    if (!m_rPage.TakeScaleValues(m_pFullScaleA->text(), m_pScaleA->text(), m_pFullScaleB->text(),
                                 m_pScaleB->text()))
    {
        // A rejected entry also ends with IDOK; only m_bWrongScale tells it from an accepted one.
        // The busy cursor is not begun and the page's digit texts stay unchanged.
        m_rPage.m_bWrongScale = 1;
        done(IDOK);
        return;
    }
    if (ISensorCalibrationHost* pHost = Host())
        pHost->BeginBusyCursor();
    // The counts go over as plain text, unconverted and possibly empty.
    m_rPage.m_strDigitsA = m_pDigitsA->text();
    m_rPage.m_strDigitsB = m_pDigitsB->text();
    m_rPage.m_bWrongScale = 0;
    done(IDOK);
}

// The cursor is released even if the dialog is no longer visible; only closing depends on
// visibility, so a hidden dialog does not report a second result.
void CDlgCalibMsgGetValueEnd::CloseAfterAcquisition()
{
    if (ISensorCalibrationHost* pHost = Host())
        pHost->EndBusyCursor();
    if (isVisible())
        done(IDOK);
}

// The hint stays until the next OnShow hides it; the dialog remains open meanwhile.
void CDlgCalibMsgGetValueEnd::ShowNotLoadedHint()
{
    m_pNotLoaded->show();
    m_pNotLoaded->update();
}

void CDlgCalibMsgGetValueEnd::UpdateProgress()
{
    ShowProgress(m_pProgress);
}

// Qt also sends the Esc key here, so disabling the Cancel button alone would not keep the dialog
// open during an acquisition.
void CDlgCalibMsgGetValueEnd::reject()
{
    if (!m_bAcquiring)
        done(IDCANCEL);
}
