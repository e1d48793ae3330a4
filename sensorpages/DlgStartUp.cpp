/*
 * Shows the start-up window of the sensor search and turns the search's progress calls into two
 * displays: the window's own bar and one progress cell per port row, reached through the host.
 * StartSearchProgress sets the step sizes, PortSearchDone names the row under test,
 * StepSearchProgress moves both displays on, and EndSearchProgress removes them. Rows are expected
 * from the last down to 0. Searching again and ending the program are requests to the host, which
 * may be null.
 */
#include "sensorpages/DlgStartUp.h"

#include "base/Environment.h"
#include "base/ImageResources.h"
#include "base/LangStrings.h"
#include "platform/MessageBoxService.h"
#include "sensorpages/StartUpHost.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TEXT_END = 5018;
constexpr int TEXT_VERSION = 5275;
constexpr int TEXT_SEARCHING = 5302;
constexpr int TEXT_NOT_FOUND = 5303;
constexpr int TEXT_SEARCH_AGAIN = 5304;
constexpr int TEXT_DEVICES = 5373;
constexpr int TEXT_DEVICES_MX = 5379;
constexpr int TEXT_ONLY_USB = 5405;
constexpr unsigned SEARCH_DELAY_MS = 200;
const char* const kCaption = "TQ7 Tervik Omnidat GmbH";
const char* const kVersion = "3.03";

// Builds the object name from the control id, so IDC_TEXT (1254) becomes "Control1254".
QString Name(int iId)
{
    return QStringLiteral("Control%1").arg(iId);
}
} // namespace

CDlgStartUp::CDlgStartUp(QWidget* pParent, IStartUpHost* pHost) : QDialog(pParent), m_pHost(pHost)
{
    setObjectName(QStringLiteral("Dialog%1").arg(IDD));
    setModal(false);
    // The dialog's own light blue behind every control.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(190, 210, 250));
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    m_pLogo = new QLabel(this);
    m_pLogo->setObjectName(Name(IDC_LOGO));
    const QPixmap logo(BitmapResourcePath(IDB_LOGO));
    // A missing image leaves the label empty. A logo is only ever scaled down: one 200 pixels high
    // becomes 90, one 60 high stays 60.
    if (!logo.isNull())
        m_pLogo->setPixmap(logo.scaledToHeight(std::min(logo.height(), 90), Qt::SmoothTransformation));
    m_pLogo->setAlignment(Qt::AlignCenter);
    m_pText = new QLabel(this);
    m_pText->setObjectName(Name(IDC_TEXT));
    m_pText->setWordWrap(true);
    m_pText->hide();
    // Enter lands on this button and does nothing.
    m_pDefault = new QPushButton(this);
    m_pDefault->setObjectName(QStringLiteral("Control1255"));
    m_pDefault->setDefault(true);
    // Zero size instead of hide(), because a hidden widget cannot take the keyboard focus that
    // showEvent gives this button.
    m_pDefault->setFixedSize(0, 0);
    m_pSearchAgain = new QPushButton(this);
    m_pSearchAgain->setObjectName(Name(IDC_SEARCH_AGAIN));
    // Push buttons in a QDialog are auto-default, so a focused one would take Enter away from
    // m_pDefault. The End and Info buttons are set the same way.
    m_pSearchAgain->setAutoDefault(false);
    m_pSearchAgain->hide();
    m_pEnd = new QPushButton(this);
    m_pEnd->setObjectName(Name(IDC_END));
    m_pEnd->setAutoDefault(false);
    m_pEnd->hide();
    m_pInfo = new QPushButton(QStringLiteral("Info"), this);
    m_pInfo->setObjectName(Name(IDC_INFO));
    m_pInfo->setAutoDefault(false);
    m_pInfo->hide();
    m_pOnlyUsb = new QCheckBox(this);
    m_pOnlyUsb->setObjectName(Name(IDC_ONLY_USB));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(Name(IDC_PROGRESS));
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);
    m_pProgress->hide();

    auto* pLayout = new QVBoxLayout(this); // owned by this dialog
    pLayout->addWidget(m_pLogo);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pProgress);
    auto* pButtons = new QHBoxLayout(); // owned by the dialog's layout
    pButtons->addWidget(m_pOnlyUsb);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pInfo);
    pButtons->addWidget(m_pSearchAgain);
    pButtons->addWidget(m_pEnd);
    pButtons->addWidget(m_pDefault);
    pLayout->addLayout(pButtons);

    connect(m_pSearchAgain, &QPushButton::clicked, this, &CDlgStartUp::OnSearchAgain);
    connect(m_pEnd, &QPushButton::clicked, this, &CDlgStartUp::OnEnd);
    connect(m_pInfo, &QPushButton::clicked, this, &CDlgStartUp::OnInfo);
    // clicked is sent for the user's clicks but not for setChecked, so SetOnlyUsb can preset the
    // box without restarting a search.
    connect(m_pOnlyUsb, &QCheckBox::clicked, this, &CDlgStartUp::OnOnlyUsb);

    setWindowTitle(QString::fromLatin1(kCaption));
    if (m_pHost != nullptr)
    {
        m_iLanguageOffset = m_pHost->StartUpLanguageOffset();
        m_pHost->SetMainCaption(QString::fromLatin1(kCaption));
    }
    // Must come after all controls exist, as it uses them without null checks. m_iTextId is still
    // 0 here, so the message label stays empty.
    SetLanguageTexts();
    resize(460, 240);
}

void CDlgStartUp::SetLanguageTexts()
{
    // Every text of the dialog, the information box's included, follows a language chosen while
    // it is open.
    if (m_pHost != nullptr)
        m_iLanguageOffset = m_pHost->StartUpLanguageOffset();
    m_pOnlyUsb->setText(LoadLangString(TEXT_ONLY_USB));
    m_pEnd->setText(LoadLangString(TEXT_END));
    m_pSearchAgain->setText(LoadLangString(TEXT_SEARCH_AGAIN));
    if (m_iTextId != 0)
        m_pText->setText(LoadLangString(m_iTextId));
}

void CDlgStartUp::SetMessage(int iTextId)
{
    // The id is kept so that SetLanguageTexts can load the same message again in another language.
    m_iTextId = iTextId;
    m_pText->setText(LoadLangString(iTextId));
}

void CDlgStartUp::SetOnlyUsb(bool bOnlyUsb)
{
    m_bOnlyUsb = bOnlyUsb ? 1 : 0;
    m_pOnlyUsb->setChecked(bOnlyUsb);
}

void CDlgStartUp::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    m_pDefault->setFocus();
    m_pEnd->setText(LoadLangString(TEXT_END));
    m_pEnd->show();
    // Sets the text only; the label itself stays hidden until ShowSensorNotFound shows it.
    SetMessage(TEXT_SEARCHING);
}

void CDlgStartUp::hideEvent(QHideEvent* pEvent)
{
    // Hiding the dialog by whatever route also clears the progress cells in the port list, which
    // are not part of this dialog.
    EndSearchProgress();
    QDialog::hideEvent(pEvent);
}

// Closing the dialog ends the program, as its End button does.
void CDlgStartUp::closeEvent(QCloseEvent* pEvent)
{
    // The dialog stays open until the host closes the program; without a host it just stays open.
    pEvent->ignore();
    OnEnd();
}

// Escape never closes the dialog; Enter goes to the hidden default button.
void CDlgStartUp::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape)
    {
        // Accepted here and kept from QDialog, whose own handling of Escape would reject and hide
        // the dialog.
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CDlgStartUp::StartSearchSoon()
{
    if (m_pHost == nullptr)
        return;
    // The port is closed before the search is scheduled; without a host neither happens.
    m_pHost->CloseMainPortForSearch();
    m_pHost->ScheduleSearch(SEARCH_DELAY_MS);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CDlgStartUp::OnSearchAgain()
{
    SetMessage(TEXT_SEARCHING);
    // Undoes what ShowSensorNotFound showed, leaving the End button in place while the new search
    // runs.
    m_pText->hide();
    m_pSearchAgain->hide();
    m_pInfo->hide();
    if (m_pHost != nullptr)
        m_pHost->SearchAgainOverAllPorts();
}

void CDlgStartUp::OnEnd()
{
    if (m_pHost != nullptr)
        m_pHost->CloseProgram();
}

void CDlgStartUp::OnOnlyUsb(bool bChecked)
{
    m_bOnlyUsb = bChecked ? 1 : 0;
    // A search that runs starts over with the new choice.
    if (m_pProgress->isVisible() && m_pHost != nullptr)
        m_pHost->RestartRunningSearch();
}

QString CDlgStartUp::InfoText(int iLanguageOffset)
{
    const QString strFirst = QStringLiteral("TQ7 (") + LoadLangString(TEXT_VERSION) + QStringLiteral(" ") +
                             QString::fromLatin1(kVersion) + QStringLiteral(")\n");
    // Offsets 0, 2000 and 3000 choose German, French and Spanish; any other value, such as 1000,
    // gives English.
    const QString strSecond =
        iLanguageOffset == 0      ? QStringLiteral("Messprogramm für rotierende Drehmomentsensoren.\n")
        : iLanguageOffset == 2000 ? QStringLiteral("Programme de mesure pour capteurs de couple rotatifs.\n")
        : iLanguageOffset == 3000 ? QStringLiteral("Programa de medición para sensores de par rotativos.\n")
                                  : QStringLiteral("Measuring program for rotating torque sensors.\n");
    return CEnvironment::CleanUpStartUpText(strFirst + strSecond + QStringLiteral("\n") +
                                            LoadLangString(TEXT_DEVICES) + LoadLangString(TEXT_DEVICES_MX));
}

void CDlgStartUp::OnInfo()
{
    CMessageBoxService::Show(this, InfoText(m_iLanguageOffset), EBoxButtons::Ok, EBoxIcon::Information);
}

// ---------------------------------------------------------------------------------------------
// Progress

int CDlgStartUp::EasedPosition(int iPosition, int iRange)
{
    const int p = std::clamp(iPosition, 0, 100);
    if (p <= 50)
        return p;
    // The root equals sqrt(2500 - (100 - p)²), which is real for p from 50 to 100. With range 100,
    // p = 75 gives 43 + 50 = 93 and p = 100 gives 50 + 50 = 100.
    return static_cast<int>(std::sqrt(200.0 * p - static_cast<double>(p) * p - 7500.0)) +
           static_cast<int>(0.5 * iRange);
}

int CDlgStartUp::CellProgress(int nSmallSteps, int iRow, int iRange)
{
    // Steps become a percentage of the 29 expected for a port: 14 steps give 48 and are shown as
    // they are, 15 give 51 and go on to the curve. There, row 0 shows 59 and row 2 shows 62, since
    // each row adds 1.5.
    int e = std::min(100, static_cast<int>(nSmallSteps * 100.0 / kSmallStepsPerPort));
    if (e > 50)
        e = static_cast<int>(std::sqrt(200.0 * e - static_cast<double>(e) * e - 7500.0) + 0.5 * iRange +
                             1.5 * iRow);
    // The row term can push the curve past the end: at e = 100 row 2 would reach 103.
    return std::min(e, 100);
}

bool CDlgStartUp::IsListRowValid(int iRow)
{
    // Covers a missing host, missing cells and a row outside the list. Callers use m_pHost and the
    // cells unchecked after a true result, so this test must come first.
    ISearchProgressCells* pCells = m_pHost != nullptr ? m_pHost->SearchProgressCells() : nullptr;
    return pCells != nullptr && iRow >= 0 && iRow < pCells->ProgressRowCount();
}

void CDlgStartUp::UpdateBar()
{
    m_pProgress->setRange(0, m_iProgressRange);
    // Only the displayed value is eased; m_uProgressPos keeps the plain position that later steps
    // add to.
    m_pProgress->setValue(EasedPosition(static_cast<int>(m_uProgressPos), m_iProgressRange));
}

void CDlgStartUp::StartSearchProgress(int nPorts)
{
    // At least one port, as the step size below divides by the count.
    nPorts = std::max(1, nPorts);
    m_iPortCount = nPorts;
    m_iPortsDone = 0;
    m_iSmallSteps = 0;
    // No cell is drawn until PortSearchDone names a row.
    m_iCurrentRow = -1;
    m_pProgress->show();
    m_uProgressPos = 0;
    m_iProgressRange = 100;
    // The whole search spans 100: with 4 ports a small step is 100 / 116, about 0.86, and a port
    // step about 25.
    m_dSmallStep = 100.0 / (kSmallStepsPerPort * nPorts);
    m_dPortStep = kSmallStepsPerPort * m_dSmallStep;
    UpdateBar();
}

void CDlgStartUp::StepSearchProgress(ESearchProgressStep eStep)
{
    double p = m_uProgressPos;
    if (eStep == ESearchProgressStep::Small)
    {
        ++m_iSmallSteps;
        p += m_dSmallStep;
    }
    else
        p += m_dPortStep;
    // Converting a negative double to unsigned is undefined, hence the lower bound. There is no
    // upper one here, because EasedPosition clamps to 100.
    m_uProgressPos = static_cast<uint32_t>(std::max(0.0, p));
    UpdateBar();
    if (m_bSearchActive != 0 && m_iCurrentRow >= 0 && IsListRowValid(m_iCurrentRow))
        m_pHost->SearchProgressCells()->ShowRowProgress(
            m_iCurrentRow, CellProgress(m_iSmallSteps, m_iCurrentRow, m_iProgressRange));
}

void CDlgStartUp::PortSearchDone(int iRow)
{
    // Counts the ports from the end of the list: with 4 ports, row 3 gives about 25 and row 0
    // about 100. A row at or beyond the count gives no positive value and leaves the bar alone.
    const double x = (m_iPortCount - iRow) * m_dPortStep;
    if (x > 0)
    {
        m_uProgressPos = static_cast<uint32_t>(x);
        UpdateBar();
    }
    if (m_bSearchActive != 0)
    {
        // The port tested before this one is finished.
        if (iRow + 1 < m_iPortCount && IsListRowValid(iRow + 1))
            m_pHost->SearchProgressCells()->ShowRowProgress(
                iRow + 1, static_cast<int>(
                              std::min<uint32_t>(m_uProgressPos * static_cast<uint32_t>(m_iPortCount), 100)));
        if (iRow < m_iPortCount)
        {
            m_iCurrentRow = iRow;
            if (IsListRowValid(iRow))
                m_pHost->SearchProgressCells()->ShowRowProgress(iRow, 0);
        }
    }
    ++m_iPortsDone;
    // Small steps count per port, so the cell of the new row starts from 0.
    m_iSmallSteps = 0;
}

void CDlgStartUp::EndSearchProgress()
{
    m_pProgress->hide();
    // The cells must go before the flag is cleared, since the flag decides whether they are
    // removed. A second call, as from hideEvent after ShowSensorNotFound, therefore finds nothing
    // left to remove.
    if (m_bSearchActive != 0)
        for (int r = 0; r < m_iPortCount; ++r)
            if (IsListRowValid(r))
                m_pHost->SearchProgressCells()->RemoveRowProgress(r);
    SetSearchActive(false);
}

void CDlgStartUp::ShowSensorNotFound()
{
    EndSearchProgress();
    SetMessage(TEXT_NOT_FOUND);
    m_pText->show();
    m_pSearchAgain->setText(LoadLangString(TEXT_SEARCH_AGAIN));
    m_pSearchAgain->show();
    m_pInfo->show();
}
