/*
 * Shows how a measured value stands against the start and stop triggers, in one row of read-only
 * fields for each. The constructor builds both rows through MakeRow and places them in a grid.
 * Each UpdateValues call hands its numbers to the static ComposeRow, which works out the row's
 * texts without touching a widget, and then writes them to the fields. The one thing remembered
 * between updates is the text in the start row's direction field: a stop update reads it back to
 * decide which "BINGO" text the start row gets.
 */
#include "display/DlgAroundTriggers.h"

#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// These texts serve as state as well as display: ComposeRow compares the start row's field with
// them, so they must stay distinct and be written to the field unaltered.
const QString kExceed = QStringLiteral("^ exceed");
const QString kDropBelow = QStringLiteral("_ drop below");
const QString kBingoExceeded = QStringLiteral("BINGO: exceeded !");
const QString kBingoDroppedBelow = QStringLiteral("BINGO: dropped below !");
} // namespace

// Besides the repaint, QLineEdit::setText drops the selection and moves the cursor, so skipping
// equal texts lets a user's selection survive updates. A null field is ignored.
void SetWindowTextIfChanged(QLineEdit* pEdit, const QString& strText)
{
    if (pEdit && pEdit->text() != strText)
        pEdit->setText(strText);
}

void SetWindowTextIfChanged(QLabel* pLabel, const QString& strText)
{
    if (pLabel && pLabel->text() != strText)
        pLabel->setText(strText);
}

CDlgAroundTriggers::CDlgAroundTriggers(QWidget* pParent) : CPageDialog(IDD, pParent)
{
    setWindowTitle(QStringLiteral("Around Triggers"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout;
    // The grid has to be the first item of the outer layout before MakeRow runs, because MakeRow
    // fetches it from there as item 0.
    pLayout->addLayout(pGrid);
    pGrid->addWidget(new QLabel(QStringLiteral("Direction")), 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Hysteresis")), 0, 4);
    pGrid->addWidget(new QLabel(QStringLiteral("Checkpoint (calculated)")), 0, 5);
    pGrid->addWidget(new QLabel(QStringLiteral("Value (actual)")), 0, 7, 1, 2);
    m_start = MakeRow(QStringLiteral("Start"), QStringLiteral("Start value (given)"), 1);
    m_stop = MakeRow(QStringLiteral("Stop"), QStringLiteral("Stop value (given)"), 3);
    // MakeRow puts the title and label into grid rows 1 and 3 but only creates the value controls;
    // they are placed here, in the row below each title.
    for (const SRowControls* pRow : {&m_start, &m_stop})
    {
        const int nRow = pRow == &m_start ? 2 : 4;
        pGrid->addWidget(pRow->pSource, nRow, 0);
        pGrid->addWidget(pRow->pDirection, nRow, 1);
        pGrid->addWidget(pRow->pGiven, nRow, 2);
        pGrid->addWidget(pRow->pHysteresisSign, nRow, 3);
        pGrid->addWidget(pRow->pHysteresis, nRow, 4);
        pGrid->addWidget(pRow->pCheckpoint, nRow, 5);
        pGrid->addWidget(pRow->pArmCompare, nRow, 6);
        pGrid->addWidget(pRow->pActualBeforeArming, nRow, 7);
        pGrid->addWidget(pRow->pFireCompare, nRow, 8);
        pGrid->addWidget(pRow->pActualArmed, nRow, 9);
    }
    auto* pClose = new QPushButton(QStringLiteral("Close"));
    // The button takes the same path as the window's own close control, so closeEvent tells the
    // parent page in both cases.
    connect(pClose, &QPushButton::clicked, this, &QWidget::close);
    pLayout->addWidget(pClose, 0, Qt::AlignRight);
}

CDlgAroundTriggers::SRowControls CDlgAroundTriggers::MakeRow(const QString& strTitle, const QString& strGivenLabel,
                                                             int nRow)
{
    // layout() returns the outer box layout, whose item 0 is the grid added by the constructor.
    // The cast is unchecked, so putting anything else first there would break it.
    auto* pGrid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    pGrid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(strTitle)), nRow, 0);
    pGrid->addWidget(new QLabel(strGivenLabel), nRow, 2);
    SRowControls row;
    // Each edit is wide enough for the longest text it gets, so the window grows instead of
    // cutting a value off.
    auto edit = [this](const QString& strWidest)
    {
        auto* pEdit = new QLineEdit(this);
        pEdit->setReadOnly(true);
        const QMargins margins = pEdit->textMargins();
        pEdit->setMinimumWidth(pEdit->fontMetrics().horizontalAdvance(strWidest) + margins.left() +
                               margins.right() + 12);
        return pEdit;
    };
    const QString kWidestNumber = QStringLiteral("-000000.000000");
    // Sized for the longest of the four direction texts; a longer one added later has to be used
    // here instead.
    row.pDirection = edit(kBingoDroppedBelow);
    row.pGiven = edit(kWidestNumber);
    row.pHysteresis = edit(kWidestNumber);
    row.pCheckpoint = edit(kWidestNumber);
    row.pActualBeforeArming = edit(kWidestNumber);
    row.pActualArmed = edit(kWidestNumber);
    row.pHysteresisSign = new QLabel(this);
    row.pArmCompare = new QLabel(this);
    row.pFireCompare = new QLabel(this);
    // A placeholder that stays until an update brings a source from 1 to 6.
    row.pSource = new QLabel(QStringLiteral(" - Sensor N"), this);
    return row;
}

SAroundTriggerRow CDlgAroundTriggers::ComposeRow(ETriggerKind eKind, ETriggerDirection eDirection, double dValue,
                                                 char cArmCompare, char cHysteresisSign, double dThreshold,
                                                 double dHysteresis, bool bArmed, int iSource,
                                                 const QString& strCurrentStartDirection)
{
    const bool bExceed = eDirection == ETriggerDirection::Exceed;
    SAroundTriggerRow row;
    // The "BINGO" text has to count as exceeded too: the first stop update replaces "^ exceed"
    // with it, and without that comparison the second one would turn the start row to "dropped
    // below". Any other text, including an empty field, gives "dropped below".
    if (eKind == ETriggerKind::Stop)
    {
        // A stop update means the start has happened.
        const bool bStartExceeded =
            strCurrentStartDirection == kExceed || strCurrentStartDirection == kBingoExceeded;
        row.strStartDirection = bStartExceeded ? kBingoExceeded : kBingoDroppedBelow;
    }
    // The arming comparison and the hysteresis sign are shown as the caller passes them; only the
    // firing comparison is derived from the direction.
    row.strArmCompare = QString(QLatin1Char(cArmCompare)) + QLatin1Char('=');
    row.strFireCompare = bExceed ? QStringLiteral(">=") : QStringLiteral("<=");
    row.strHysteresisSign = QString(QLatin1Char(cHysteresisSign));
    row.strDirection = bExceed ? kExceed : kDropBelow;
    row.bDirectionEnabled = bArmed;
    if (iSource >= 1 && iSource <= 6)
        row.strSource = QStringLiteral("Sensor %1").arg(iSource);
    row.strGiven = QString::asprintf("%.3f", dThreshold);
    row.strHysteresis = QString::asprintf("%.3f", dHysteresis);
    row.strActual = QString::asprintf("%.3f", dValue);
    row.bArmed = bArmed;
    // With a threshold of 10 and a hysteresis of 0.5, '+' gives 10.5, and any other sign character
    // gives 9.5.
    const double dCheckpoint = cHysteresisSign == '+' ? dThreshold + dHysteresis : dThreshold - dHysteresis;
    row.strCheckpoint = QString::asprintf("%3f", dCheckpoint);
    // Compares the unrounded value: with a threshold of 10, 9.9996 is displayed as "10.000" but
    // does not yet count as exceeded. The text is worked out afresh for each value, so it returns
    // to the plain direction when a later stop value no longer meets the threshold.
    if (eKind == ETriggerKind::Stop)
    {
        if (bExceed && dValue >= dThreshold)
            row.strDirection = kBingoExceeded;
        else if (!bExceed && dValue <= dThreshold)
            row.strDirection = kBingoDroppedBelow;
    }
    return row;
}

void CDlgAroundTriggers::UpdateValues(ETriggerKind eKind, ETriggerDirection eDirection, double dValue,
                                      char cArmCompare, char cHysteresisSign, double dThreshold, double dHysteresis,
                                      bool bArmed, int iSource)
{
    // The start row's text is read here, before anything is written, so ComposeRow sees what the
    // previous update left. A start update always writes the plain direction and thereby clears an
    // earlier "BINGO" in that row.
    const SAroundTriggerRow row = ComposeRow(eKind, eDirection, dValue, cArmCompare, cHysteresisSign, dThreshold,
                                             dHysteresis, bArmed, iSource, m_start.pDirection->text());
    const SRowControls& c = Row(eKind);
    if (row.strStartDirection)
        SetWindowTextIfChanged(m_start.pDirection, *row.strStartDirection);
    SetWindowTextIfChanged(c.pArmCompare, row.strArmCompare);
    SetWindowTextIfChanged(c.pFireCompare, row.strFireCompare);
    SetWindowTextIfChanged(c.pHysteresisSign, row.strHysteresisSign);
    SetWindowTextIfChanged(c.pDirection, row.strDirection);
    c.pDirection->setEnabled(row.bDirectionEnabled);
    // An empty source means none from 1 to 6; the label then keeps its previous text.
    if (!row.strSource.isEmpty())
        SetWindowTextIfChanged(c.pSource, row.strSource);
    SetWindowTextIfChanged(c.pGiven, row.strGiven);
    SetWindowTextIfChanged(c.pHysteresis, row.strHysteresis);
    // The value goes to one field only. The other is disabled but keeps its text, so once the
    // trigger is armed, the last value from before arming stays readable in grey.
    QLineEdit* pActual = row.bArmed ? c.pActualArmed : c.pActualBeforeArming;
    QLineEdit* pOther = row.bArmed ? c.pActualBeforeArming : c.pActualArmed;
    pActual->setText(row.strActual);
    pActual->setEnabled(true);
    pOther->setEnabled(false);
    SetWindowTextIfChanged(c.pCheckpoint, row.strCheckpoint);
}

void CDlgAroundTriggers::closeEvent(QCloseEvent* pEvent)
{
    // The measure-and-diagram page is told that the window closes.
    CWindowMessages::Post(parentWidget(), WM_REGISTER_TRIGGER_DIALOG, 0, 0);
    CPageDialog::closeEvent(pEvent);
}
