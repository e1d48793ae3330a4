/*
 * Lets the user look up the address of an XPico Ethernet interface, restore its defaults and wait
 * for its restart without blocking the window. Each job runs on a single worker thread; a polling
 * timer notices its end, joins the thread and runs the job's completion on the dialog's thread.
 * The completion of a successful restore starts the restart wait as the next job, with the
 * controls held throughout. Busy cursors are counted, so that the destructor can end those still
 * open.
 */
#include "sensorpages/ConfigEthernetInterfaceDlg.h"

#include "base/LangStrings.h"
#include "platform/BusyCursor.h"
#include "platform/MessageBoxService.h"
#include "sensorpages/XpicoAddress.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace
{
SBoxRequest TextBox(const QString& strText)
{
    SBoxRequest request;
    request.strText = strText;
    return request;
}

constexpr int TEXT_IP_ADDRESS = 5801;
constexpr int TEXT_SET_DEFAULTS = 5802;
constexpr int TEXT_SEARCH = 5803;
constexpr int TEXT_RESTORING = 5806;
constexpr int TEXT_RESTARTING = 5807;
constexpr int TEXT_CLOSE = 5810;
constexpr int TEXT_FOOTNOTE = 5812;
constexpr int IP_MAX_LENGTH = 15;
constexpr int NOTICE_CLEAR_MS = 1250;
constexpr int RESTART_CURSOR_MS = 2000;

QString Name(int iId)
{
    return QStringLiteral("Control%1").arg(iId);
}
} // namespace

CConfigEthernetInterfaceDlg::CConfigEthernetInterfaceDlg(int iLanguageOffset, const QString& strComPort,
                                                         QWidget* pParent)
    : QDialog(pParent), m_iLanguageOffset(iLanguageOffset), m_strComPort(strComPort)
{
    setObjectName(QStringLiteral("Dialog%1").arg(IDD));
    setWindowTitle(QStringLiteral("Config XPico Ethernet Interface"));
    m_pIpLabel = new QLabel(this);
    m_pIpLabel->setObjectName(Name(IDC_IP_LABEL));
    m_pIpAddress = new QLineEdit(this);
    m_pIpAddress->setObjectName(Name(IDC_IP_ADDRESS));
    m_pSearch = new QPushButton(this);
    m_pSearch->setObjectName(Name(IDC_SEARCH));
    m_pSetDefaults = new QPushButton(this);
    m_pSetDefaults->setObjectName(Name(IDC_SET_DEFAULTS));
    // The address field starts empty; OnChangeIpAddress enables the button once there is text.
    m_pSetDefaults->setEnabled(false);
    m_pClose = new QPushButton(this);
    m_pClose->setObjectName(Name(IDC_CLOSE));
    m_pNotice = new QLabel(this);
    m_pNotice->setObjectName(Name(IDC_NOTICE));
    m_pFootnote = new QLabel(this);
    m_pFootnote->setObjectName(Name(IDC_FOOTNOTE));
    m_pFootnote->setWordWrap(true);
    for (QPushButton* pButton : {m_pSearch, m_pSetDefaults, m_pClose})
        pButton->setAutoDefault(false);

    auto* pLayout = new QGridLayout(this); // owned by this dialog
    pLayout->addWidget(m_pIpLabel, 0, 0);
    pLayout->addWidget(m_pIpAddress, 0, 1);
    pLayout->addWidget(m_pSearch, 0, 2);
    pLayout->addWidget(m_pSetDefaults, 1, 2);
    pLayout->addWidget(m_pNotice, 1, 0, 1, 2);
    pLayout->addWidget(m_pFootnote, 2, 0, 1, 3);
    pLayout->addWidget(m_pClose, 3, 2);
    pLayout->setColumnStretch(1, 1);

    connect(m_pSearch, &QPushButton::clicked, this, &CConfigEthernetInterfaceDlg::OnSearch);
    connect(m_pSetDefaults, &QPushButton::clicked, this, &CConfigEthernetInterfaceDlg::OnSetDefaults);
    connect(m_pClose, &QPushButton::clicked, this, &CConfigEthernetInterfaceDlg::OnExit);
    connect(m_pIpAddress, &QLineEdit::textChanged, this, &CConfigEthernetInterfaceDlg::OnChangeIpAddress);
    // The timer runs only while a job is out: RunOnWorker starts it and OnWorkerPoll stops it.
    m_pWorkerPoll = new QTimer(this);
    m_pWorkerPoll->setInterval(20);
    connect(m_pWorkerPoll, &QTimer::timeout, this, &CConfigEthernetInterfaceDlg::OnWorkerPoll);
    SetLanguageTexts();
    resize(420, 200);
}

// The worker uses members of this object, so it is joined before they go; destroying a joinable
// std::thread would also terminate the program. The stop flag is set first to shorten the wait. A
// search is not given the flag, so there the join lasts until Lookup returns. A pending completion
// is not run.
CConfigEthernetInterfaceDlg::~CConfigEthernetInterfaceDlg()
{
    m_bStop = true;
    if (m_worker.joinable())
        m_worker.join();
    // The timers that would have ended these cursors die with the dialog, so the open ones are
    // ended here.
    while (m_nBusyCursors > 0)
    {
        CBusyCursor::End();
        --m_nBusyCursors;
    }
}

void CConfigEthernetInterfaceDlg::SetLanguageTexts()
{
    m_pIpLabel->setText(LoadLangString(TEXT_IP_ADDRESS));
    m_pSearch->setText(LoadLangString(TEXT_SEARCH));
    m_pSetDefaults->setText(LoadLangString(TEXT_SET_DEFAULTS));
    m_pClose->setText(LoadLangString(TEXT_CLOSE));
    m_pFootnote->setText(LoadLangString(TEXT_FOOTNOTE));
    m_pNotice->clear();
}

// ---------------------------------------------------------------------------------------------
// The address field

void CConfigEthernetInterfaceDlg::OnChangeIpAddress(const QString& strText)
{
    // The setText below emits textChanged again, and this flag turns that nested call away.
    if (m_bIpFilterBusy != 0)
        return;
    const QString strFiltered = XpicoAddress::FilterIpAddressText(strText, m_strLastIpText, IP_MAX_LENGTH);
    if (strFiltered != strText)
    {
        m_bIpFilterBusy = 1;
        // Read before setText, which moves the cursor to the end.
        const int iCursor = m_pIpAddress->cursorPosition();
        m_pIpAddress->setText(strFiltered);
        // Selects from the old cursor position to the end: with the cursor at 5 in a text of 9
        // characters, the last 4 are selected. The minimum keeps the start inside a text the
        // filter has shortened.
        m_pIpAddress->setSelection(std::min(iCursor, static_cast<int>(strFiltered.size())),
                                   static_cast<int>(strFiltered.size()) -
                                       std::min(iCursor, static_cast<int>(strFiltered.size())));
        m_bIpFilterBusy = 0;
    }
    m_strLastIpText = m_pIpAddress->text();
    m_pSetDefaults->setEnabled(!m_pIpAddress->text().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Work on the worker thread

// The worker hands its end over through an atomic flag that a short timer of this dialog looks
// at: the worker never touches the dialog, and joining it makes all it wrote visible here.
void CConfigEthernetInterfaceDlg::RunOnWorker(std::function<void(std::vector<std::string>&)> work,
                                              std::function<void()> done)
{
    // Assigning to a thread that is still joinable would call std::terminate.
    if (m_worker.joinable())
        m_worker.join();
    CBusyCursor::Begin();
    ++m_nBusyCursors;
    m_workerMessages.clear();
    m_workerDone = std::move(done);
    // The flag is cleared before the thread starts. Clearing it afterwards could wipe out the end
    // of a quick job, and the timer would then wait for it forever.
    m_bWorkEnded.store(false);
    m_worker = std::thread(
        [this, work = std::move(work)]
        {
            work(m_workerMessages);
            m_bWorkEnded.store(true, std::memory_order_release);
        });
    m_pWorkerPoll->start();
}

void CConfigEthernetInterfaceDlg::OnWorkerPoll()
{
    if (!m_bWorkEnded.load(std::memory_order_acquire))
        return;
    // Stopped before the completion runs, because the completion may start the next job, which
    // starts the timer again.
    m_pWorkerPoll->stop();
    if (m_worker.joinable())
        m_worker.join();
    if (m_nBusyCursors > 0)
    {
        CBusyCursor::End();
        --m_nBusyCursors;
    }
    // Messages and completion are moved into locals first, since a completion that calls
    // RunOnWorker, as the restore's does, resets both members for the new job.
    const std::vector<std::string> astrMessages = std::move(m_workerMessages);
    m_workerMessages.clear();
    std::function<void()> done = std::move(m_workerDone);
    m_workerDone = nullptr;
    if (done)
        done();
    // The messages follow the completion, so those of a successful restore are handed over when
    // the restart wait is already running.
    ShowMessages(astrMessages);
}

void CConfigEthernetInterfaceDlg::ShowMessages(const std::vector<std::string>& astrMessages)
{
    for (const std::string& strMessage : astrMessages)
        CMessageBoxService::ShowLater(this, TextBox(QString::fromStdString(strMessage)));
}

void CConfigEthernetInterfaceDlg::HoldControls()
{
    m_pIpAddress->setEnabled(false);
    m_pSearch->setEnabled(false);
    m_pSetDefaults->setEnabled(false);
    m_pClose->setEnabled(false);
}

// Set Defaults follows the address text as it does in OnChangeIpAddress, so an empty field leaves
// it disabled. The notice stays readable for 1250 ms more; the timer is bound to this dialog and
// does not fire after its end.
void CConfigEthernetInterfaceDlg::RestoreControls()
{
    m_pIpAddress->setEnabled(true);
    m_pSearch->setEnabled(true);
    m_pClose->setEnabled(true);
    m_pSetDefaults->setEnabled(!m_pIpAddress->text().isEmpty());
    QTimer::singleShot(NOTICE_CLEAR_MS, this, [this] { m_pNotice->clear(); });
}

void CConfigEthernetInterfaceDlg::OnSearch()
{
    if (IsBusy())
        return;
    m_pIpAddress->clear();
    HoldControls();
    // Shared by both lambdas: the worker writes the address and the completion reads it only after
    // the join, so no lock is needed.
    auto pAddress = std::make_shared<QString>();
    const QString strCom = m_strComPort;
    RunOnWorker(
        [pAddress, strCom](std::vector<std::string>& rMessages)
        {
            *pAddress = XpicoAddress::Lookup(strCom, [&rMessages](const QString& strText)
                                             { rMessages.push_back(strText.toStdString()); });
        },
        [this, pAddress]
        {
            // This passes through OnChangeIpAddress, so a found address is filtered like a typed
            // one.
            m_pIpAddress->setText(*pAddress);
            RestoreControls();
        });
}

void CConfigEthernetInterfaceDlg::OnSetDefaults()
{
    if (IsBusy())
        return;
    const QString strAddress = m_pIpAddress->text().trimmed();
    if (strAddress == QString::fromLatin1(XpicoAddress::kFactoryAddress))
    {
        CMessageBoxService::ShowLater(
            this, TextBox(QStringLiteral("This target ist unacceptable for this application.\nSorry.")));
        return;
    }
    if (!XpicoAddress::IsValidIpAddress(strAddress))
    {
        CMessageBoxService::ShowLater(this, TextBox(QStringLiteral("Invalid input")));
        return;
    }
    m_pNotice->setText(LoadLangString(TEXT_RESTORING));
    m_bDefaultsAttempted = 1;
    HoldControls();
    // The values are copied on the dialog's thread, so the job reads no widget or setting while it
    // runs. The stop flag is the one member its work function uses through this.
    const std::string strHost = strAddress.toStdString();
    const std::string strCom = m_strComPort.toStdString();
    const uint16_t uPort = m_uSetupPort;
    const SXpicoTiming timing = m_timing;
    const std::string strCommunity = XpicoAddress::CommunityName().toStdString();
    auto pOk = std::make_shared<bool>(false);
    RunOnWorker(
        [this, strHost, strCom, uPort, timing, strCommunity, pOk](std::vector<std::string>& rMessages)
        {
            CSetDefaults client;
            client.SetPort(uPort);
            client.SetCommunityName(strCommunity);
            client.SetTiming(timing);
            client.SetStopFlag(&m_bStop);
            client.SetMessageSink([&rMessages](const std::string& strText) { rMessages.push_back(strText); });
            // The pause is slept in steps of about 20 ms, so that a stop cuts it short. Execute is
            // called even then, with the stop flag already handed to the client.
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.iRestoreStartPauseMs);
            while (!m_bStop && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            *pOk = client.Execute(strHost, strCom);
        },
        [this, strHost, pOk]
        {
            m_bLastRestoreOk = *pOk;
            if (!*pOk)
            {
                // A failed restore keeps its notice; the user may try again or close.
                m_pIpAddress->setEnabled(true);
                m_pSearch->setEnabled(true);
                m_pClose->setEnabled(true);
                m_pSetDefaults->setEnabled(true);
                return;
            }
            m_strRestoredAddress = strHost;
            m_pNotice->setText(LoadLangString(TEXT_RESTARTING));
            // The controls stay held from the restore into this wait, whose completion gives them
            // back.
            WaitForRestart();
        });
}

// Started from the restore's completion, once m_strRestoredAddress is set. The restore's client
// ended with its job, so this one is set up anew and has to be given the address before it can
// watch for the reboot.
void CConfigEthernetInterfaceDlg::WaitForRestart()
{
    const std::string strHost = m_strRestoredAddress;
    const uint16_t uPort = m_uSetupPort;
    const SXpicoTiming timing = m_timing;
    auto pOk = std::make_shared<bool>(false);
    RunOnWorker(
        [this, strHost, uPort, timing, pOk](std::vector<std::string>& rMessages)
        {
            CSetDefaults client;
            client.SetPort(uPort);
            client.SetTiming(timing);
            client.SetStopFlag(&m_bStop);
            client.SetMessageSink([&rMessages](const std::string& strText) { rMessages.push_back(strText); });
            client.CheckConnectionOnce(strHost, std::string()); // remembers the address
            *pOk = client.CheckForReboot(strHost);
        },
        [this, pOk]
        {
            // The controls come back whether or not the restart was seen; the outcome is only
            // recorded here.
            m_bLastRestartOk = *pOk;
            RestoreControls();
            m_pSearch->setFocus();
            // OnWorkerPoll has already ended the job's own cursor. This further one stays for 2
            // seconds and is counted too, so that the destructor ends it if the dialog goes first.
            CBusyCursor::Begin();
            ++m_nBusyCursors;
            QTimer::singleShot(RESTART_CURSOR_MS, this,
                               [this]
                               {
                                   if (m_nBusyCursors > 0)
                                   {
                                       CBusyCursor::End();
                                       --m_nBusyCursors;
                                   }
                               });
        });
}

// ---------------------------------------------------------------------------------------------
// Closing

// Close reports a restore that was started, whether or not it succeeded: the connection list
// must be renewed then.
void CConfigEthernetInterfaceDlg::OnExit()
{
    if (IsBusy())
        return;
    done(m_bDefaultsAttempted != 0 ? QDialog::Accepted : QDialog::Rejected);
}

// Enter never closes the dialog.
void CConfigEthernetInterfaceDlg::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)
    {
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

// While a job runs, this only asks it to stop. The dialog stays open and has to be closed again
// once the job has ended.
void CConfigEthernetInterfaceDlg::reject()
{
    if (IsBusy())
    {
        m_bStop = true;
        return;
    }
    done(m_bDefaultsAttempted != 0 ? QDialog::Accepted : QDialog::Rejected);
}

// Ignoring the event leaves the decision to reject(), so a running job keeps the window open and
// an idle dialog ends with the same result code as through the Close button.
void CConfigEthernetInterfaceDlg::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
    reject();
}
