#include "frame/MainFrame.h"
#include "display/AFormDiagram.h"
#include "output/MeasurementOutput.h"

#include "platform/BusyCursor.h"
#include "platform/MessageIds.h"
#include "platform/ProfileStore.h"
#include "platform/WindowTimers.h"
#include "ports/DeviceEventSource.h"
#include "ports/PortMan.h"
#include "platform/QueuedPortOwner.h"
#include "platform/MessageBoxService.h"
#include "link/ILinkMeasureAdjust.h"
#include "link/ILinkMeasureDiagram.h"
#include "link/ILinkWriteBack.h"
#include "link/SensorWriteBack.h"
#include "sensorpages/DlgSensorConnection.h"
#include "sensorpages/DlgStartUp.h"
#include "base/FramePages.h"
#include "base/PageDialog.h"
#include "frame/Tq7View.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QPointer>

namespace
{

constexpr int OPMODE_MEASURE_DIAGRAM = 138;

// The logo printed on reports when the user has no logo of his own: the maker's name on white.
QImage MakePrintLogo()
{
    QImage image(161, 161, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(QColor(0, 70, 140));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("TERVIK"));
    return image;
}

} // namespace

CMainFrame::CMainFrame()
    : m_pTimers(std::make_unique<CWindowTimers>([this](unsigned int nId) { OnTimer(nId); })),
      m_pLinkTimers(std::make_unique<CWindowTimers>([this](unsigned int nId) { OnLinkPauseTimer(nId); }))
{
    // The link reaches the pages, its timers and the user through this window.
    COM_AttachMainFrame(this);
    COM_AttachMultiPortFrame(this);
    // The measured values go from the link straight to the channel values.
    COM_AttachValueSink(&m_channelValues);
    COM_SetTimerHost(this);
    // The sensors keep some measurement settings; the close writes back what changed.
    m_pWriteBack = std::make_unique<CSensorWriteBack>(*this);
    // Bars 7..11 start as not in use; the settings fill in the rest.
    for (int i = STreeCtrlStruct::FIRST_BAR; i < STreeCtrlStruct::DIAGRAM_BAR; ++i)
        m_sTreeCtrl.ai[static_cast<std::size_t>(i)] = STreeCtrlStruct::BAR_NOT_IN_USE;
}

// The port managers go before the owner they deliver to; the device notifications stop first.
CMainFrame::~CMainFrame()
{
    EndReconnectBusy();
    m_pDeviceEvents.reset();
    m_pTimers->KillAll();
    m_pLinkTimers->KillAll();
    for (auto& [eWindow, pTimers] : m_pageTimers)
        pTimers->KillAll();
    COM_DropPortManagers();
    m_pPortOwner.reset();
}

bool CMainFrame::LoadFrame(const QString& strTitle)
{
    setWindowTitle(strTitle);
    setObjectName(QStringLiteral("MainFrame"));
    return OnCreate() == 0;
}

int CMainFrame::OnCreate()
{
    m_pApp = IFrameApplication::Instance();
    COM_SetInterpolateSamples(1);
    m_bSameAppVersion = Profile().GetProfileString(QStringLiteral("DespiteReset"),
                                                   QStringLiteral("ApplicationVersion")) ==
                        QLatin1String(ProgramVersion::kNumber);
    LoadSettings();

    // The maker folder holds the temporary diagram picture and the logo printed on reports.
    const QString strMakerDir = CreateAppDataSubDir(QStringLiteral("Tervik"));
    m_strTempDiagramBmp = strMakerDir + QLatin1Char('/') + m_strTempDiagramBmp;
    m_strPrintLogoBmp = strMakerDir + QLatin1Char('/') + m_strPrintLogoBmp;
    if (!FileExists(m_strPrintLogoBmp) && !SaveWindowAsBitmap(m_strPrintLogoBmp, MakePrintLogo()))
        qWarning("The print logo %s could not be written.", qPrintable(m_strPrintLogoBmp));
    // A logo of the user's own replaces the maker's.
    const QString strCustomLogo = strMakerDir + QStringLiteral("/Custom_Print_Logo.bmp");
    if (FileExists(strCustomLogo))
        m_strPrintLogoBmp = strCustomLogo;

    m_pView = new CTq7View(this); // owned by this window
    m_pView->SetPageHosts(PageHosts());
    setCentralWidget(m_pView);
    resize(1024, 768);
    CreateBars();
    CreateMeasurementOutput();

    m_tNow = std::time(nullptr);
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_CLOCK, 1000);
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_DATE, 1000);
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_PANE3, 1000);
    ApplyMinimumTrackSize();
    return 0;
}

SPageHosts CMainFrame::PageHosts()
{
    SPageHosts hosts;
    hosts.pView = m_pViewHost.get();
    hosts.pPageFrame = m_pPageFrameHost.get();
    hosts.pSensorConnection = m_pSensorConnectionHost.get();
    hosts.pDocumentation = m_pDocumentationHost.get();
    hosts.pDiagnostic = m_pDiagnosticHost.get();
    hosts.pSensorInformation = m_pSensorInformationHost.get();
    hosts.pSensorCalibration = m_pSensorCalibrationHost.get();
    hosts.pMeasureAdjust = m_pMeasureAdjustHost.get();
    hosts.pMeasureDiagram = m_pMeasureDiagramHost.get();
    return hosts;
}

// ---------------------------------------------------------------------------------------------
// Registration and start-up

ERegisterKind CMainFrame::KindOfMessage(unsigned int nMessage)
{
    if (nMessage >= WM_REGISTER_CHANNEL_VIEW && nMessage < WM_REGISTER_CHANNEL_VIEW + 6)
        return static_cast<ERegisterKind>(nMessage - WM_REGISTER_CHANNEL_VIEW);
    if (nMessage == WM_REGISTER_LIGHT_VIEW)
        return ERegisterKind::LightView;
    switch (nMessage)
    {
    case WM_REGISTER_MAIN_VIEW:
    case WM_REGISTER_DIAGRAM_VIEW:
    case WM_REGISTER_TRIGGER_DIALOG:
    case WM_REGISTER_START_UP_DIALOG:
        return static_cast<ERegisterKind>(nMessage);
    default:
        break;
    }
    if ((nMessage >= WM_REGISTER_MODE_PAGE && nMessage < WM_REGISTER_MODE_PAGE + 8) ||
        (nMessage >= WM_REGISTER_CALIB_DO_CALIB && nMessage <= WM_REGISTER_CALIB_DELETE_CALIB))
        return static_cast<ERegisterKind>(nMessage);
    return ERegisterKind::None;
}

int CMainFrame::SlotOfKind(ERegisterKind eKind)
{
    const auto nKind = static_cast<unsigned int>(eKind);
    if (nKind <= static_cast<unsigned int>(ERegisterKind::ChannelP2))
        return static_cast<int>(nKind);
    if (nKind >= WM_REGISTER_MODE_PAGE && nKind < WM_REGISTER_MODE_PAGE + 8)
        return VT_PAGE_BACKDROP + static_cast<int>(nKind - WM_REGISTER_MODE_PAGE);
    if (nKind >= WM_REGISTER_CALIB_DO_CALIB && nKind <= WM_REGISTER_CALIB_DELETE_CALIB)
        return VT_CALIB_DO_CALIB + static_cast<int>(nKind - WM_REGISTER_CALIB_DO_CALIB);
    switch (eKind)
    {
    case ERegisterKind::LightView:
        return VT_LIGHT_VIEW;
    case ERegisterKind::DiagramView:
        return VT_DIAGRAM_VIEW;
    case ERegisterKind::TriggerDialog:
        return VT_TRIGGER_DIALOG;
    case ERegisterKind::StartUpDialog:
        return VT_START_UP_DIALOG;
    default:
        return -1;
    }
}

int CMainFrame::OnRegisterView(QObject* pWindow, qintptr nSecond, ERegisterKind eKind)
{
    if (eKind == ERegisterKind::MainView)
    {
        if (!m_pMainView)
            m_pMainView = pWindow;
    }
    else if (eKind == ERegisterKind::TriggerDialog && nSecond == 0)
    {
        // The trigger window sends this number to its own parent without parameters.
    }
    else
    {
        // The channel views also take their slot in the channel table, which hands them the values.
        if (eKind <= ERegisterKind::ChannelP2)
            m_channelViews.OnRegisterMessage(WM_REGISTER_CHANNEL_VIEW + static_cast<unsigned int>(eKind), pWindow);
        const int nSlot = SlotOfKind(eKind);
        // A slot keeps the first window that registered for it.
        if (nSlot >= 0 && nSlot != VT_WRITE_BACK && !m_apView[static_cast<std::size_t>(nSlot)])
        {
            m_apView[static_cast<std::size_t>(nSlot)] = pWindow;
            // The diagram view takes the channel values' samples from the recorder; the channel
            // values' host asks the measure pages and the trigger window.
            if (nSlot == VT_DIAGRAM_VIEW)
                m_valueRecorder.AttachDiagram(ViewAs<CAFormDiagram>(VT_DIAGRAM_VIEW));
            else if (nSlot == VT_PAGE_MEASURE_DIAGRAM)
                m_channelValueHost.AttachMeasurePage(pWindow);
            else if (nSlot == VT_PAGE_MEASURE_ADJUST)
                m_channelValueHost.AttachMeasureAdjustPage(pWindow);
            else if (nSlot == VT_TRIGGER_DIALOG)
                m_channelValueHost.AttachTriggerDialog(pWindow);
        }
    }
    if (!StartUpReady())
        return 0;
    CompleteStartUp();
    return 1;
}

int CMainFrame::RegisterViewDirect(QObject* pWindow, qintptr nSecond, ERegisterKind eKind)
{
    return OnRegisterView(pWindow, nSecond, eKind);
}

QObject* CMainFrame::RegisteredView(int nSlot) const
{
    if (nSlot < 0 || nSlot >= VT_COUNT)
        return nullptr;
    return m_apView[static_cast<std::size_t>(nSlot)].data();
}

// Everything start-up needs, in the order it is tested.
bool CMainFrame::StartUpReady() const
{
    if (m_bInitPending == 0 || m_pApp == nullptr)
        return false;
    static constexpr int anRequired[] = {VT_CHANNEL_A,
                                         VT_CHANNEL_B,
                                         VT_CHANNEL_C,
                                         VT_CHANNEL_D,
                                         VT_CHANNEL_P1,
                                         VT_CHANNEL_P2,
                                         VT_LIGHT_VIEW,
                                         VT_DIAGRAM_VIEW};
    for (int nSlot : anRequired)
    {
        if (!m_apView[static_cast<std::size_t>(nSlot)])
            return false;
    }
    if (!m_pMainView)
        return false;
    for (int nSlot = VT_PAGE_BACKDROP; nSlot <= VT_PAGE_MEASURE_DIAGRAM; ++nSlot)
    {
        if (!m_apView[static_cast<std::size_t>(nSlot)])
            return false;
    }
    return m_apView[VT_TRIGGER_DIALOG] && m_apView[VT_PAGE_DIAGNOSTIC];
}

void CMainFrame::CompleteStartUp()
{
    ++m_nStartUpCompletions;
    SetChannelViewLabels();
    // A stored layout that names a bar this window does not have is never loaded; the program
    // still starts, with the bars where creation put them.
    m_bStoredBarStateValid = VerifyBarState(QStringLiteral("AllViewState\\BarState\\ViewBar")) != 0;
    LoadPersistentSettings();
    LocalizeMenu(1);
    SwitchOperatingMode(0);
    UpdateAllPages();
    ConnectDiagramToMeasurePage();
    if (m_pTree != nullptr)
        m_pTree->SetPromptTarget(this);
    if (auto* pDiagramBar = dynamic_cast<CSizingControlBarCF*>(m_pDiagramBar))
        pDiagramBar->SetDragFlag(true);
    m_bInitPending = 0;
    ShowStatusMessage(IDS_SENSOR_DISCONNECTED);
    m_bStartUpDone = 1;
    CreateMainPortManager();
    if (EnvReg().bFirstTimeOfApp == 0)
        VerifyDocumentationRecord();
    if (LinkView().m_bFirstSearch != 0)
        ShowStartUpDialog();
}

void CMainFrame::CreateMainPortManager()
{
    m_pPortOwner = MakeMainPortOwner();
    COM_CreatePortManager(m_pPortOwner.get());
    StartDeviceNotifications();
}

void CMainFrame::VerifyDocumentationRecord()
{
    auto* pPage = ViewAs<IFrameDocumentationPage>(VT_PAGE_DOCUMENTATION);
    if (pPage == nullptr)
        return;
    if (!RecordChecksum(pPage->Record(), IFrameDocumentationPage::RECORD_BYTES,
                        IFrameDocumentationPage::CHECK_LENGTH_OFFSET, IFrameDocumentationPage::CHECK_SUM_OFFSET,
                        IFrameDocumentationPage::CHECK_WEIGHTED_OFFSET, CHECKSUM_VERIFY))
        pPage->ResetToDefaults();
}

void CMainFrame::ShowStartUpDialog()
{
    if (m_pDlgStartUp == nullptr)
    {
        m_pDlgStartUp = new CDlgStartUp(this, m_pStartUpHost.get()); // owned by this window
        m_pDlgStartUp->SetOnlyUsb(m_connectionChoices.bSearchForOnlyUsbPorts);
        RegisterViewDirect(m_pDlgStartUp, 0, ERegisterKind::StartUpDialog);
    }
    m_pDlgStartUp->show();
    m_pDlgStartUp->StartSearchSoon();
}

// ---------------------------------------------------------------------------------------------
// Operations of the other parts

void CMainFrame::BeginBusyCursor()
{
    if (m_bBusyCursor != 0)
        return;
    CBusyCursor::Begin();
    m_bBusyCursor = 1;
    if (auto* pPage = ViewAs<IFrameMeasureDiagramPage>(VT_PAGE_MEASURE_DIAGRAM))
        pPage->OnBusyCursorChanged();
}

bool CMainFrame::IsWaitingForSensorWrite()
{
    if (m_bBusyCursor != 0)
        return true;
    auto* pAdjust = ViewAs<IFrameMeasureAdjustPage>(VT_PAGE_MEASURE_ADJUST);
    return pAdjust != nullptr && pAdjust->IsWritingRateToSensors();
}

void CMainFrame::EndBusyCursor()
{
    if (m_bBusyCursor != 1)
        return;
    CBusyCursor::End();
    m_bBusyCursor = 0;
    if (auto* pPage = ViewAs<IFrameMeasureDiagramPage>(VT_PAGE_MEASURE_DIAGRAM))
        pPage->OnBusyCursorChanged();
}

bool CMainFrame::UpdateAllPages()
{
    if (m_pView != nullptr)
        m_pView->OnSize(m_pView->width(), m_pView->height());
    bool bResult = true;
    for (int nSlot : {VT_PAGE_SENSOR_CONNECTION, VT_PAGE_SENSOR_INFORMATION, VT_PAGE_MEASURE_ADJUST,
                      VT_PAGE_DOCUMENTATION, VT_PAGE_SENSOR_CALIBRATION, VT_PAGE_MEASURE_DIAGRAM,
                      VT_PAGE_DIAGNOSTIC})
    {
        if (auto* pPage = ViewAs<CPageDialog>(nSlot))
            bResult = pPage->SetLanguageTexts() && bResult;
    }
    if (m_pView != nullptr && m_pView->SensorConnectionPage() != nullptr)
        m_pView->SensorConnectionPage()->RecalcLayout();
    return bResult;
}

void CMainFrame::CheckSensorRecordVersions()
{
    const int nSensors = std::max(1, std::min(LinkView().m_nCountActivePorts, static_cast<int>(SENSORS)));
    for (int i = 0; i < nSensors; ++i)
    {
        // The kind byte itself: the valid-and-kind flag beside it is only 0 or 1.
        if (LinkView().m_aSensor[static_cast<std::size_t>(i)].m_byConfigKind == 4)
            continue;
        if (auto* pPage = ViewAs<IFrameMeasureAdjustPage>(VT_PAGE_MEASURE_ADJUST))
            pPage->MarkOldSettings();
        SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_OLD_CONFIG_NOTICE, 876);
        return;
    }
}

void CMainFrame::ReconnectSensor(bool bStop)
{
    // The user waits for the sensor under the wait cursor until the search is over.
    if (m_bReconnectBusy == 0)
    {
        CBusyCursor::Begin();
        m_bReconnectBusy = 1;
    }
    m_nReconnectBusyTicks = 0;
    m_nReconnectIdleTicks = 0;
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_RECONNECT_BUSY, kReconnectBusyTickMs);

    auto* pList = ViewAs<IFrameSensorConnectionPage>(VT_PAGE_SENSOR_CONNECTION);
    if (pList != nullptr && COM_MainPortManager() != nullptr)
    {
        const std::string strStatus = COM_MainPortStatus();
        for (int iRow = 0; iRow < pList->RowCount(); ++iRow)
        {
            if (PortNameOfRow(pList->RowText(iRow)) != strStatus)
                continue;
            COM_SetScanRecordState(iRow, PORT_REC_NOT_AVAILABLE);
            break;
        }
    }
    if (m_pDlgStartUp != nullptr)
        m_pDlgStartUp->SetSearchActive(true);
    LinkUpdateConnection(0);
    if (!bStop)
        return;
    // The run ends once the stop has been answered or its wait has run out; that end saves the
    // diagram's picture as the documentation settings ask, as at every other end of a run.
    PressMeasureStop();
    if (auto* pPage = ViewAs<IFrameMeasureDiagramPage>(VT_PAGE_MEASURE_DIAGRAM))
        pPage->FocusStart();
}

void CMainFrame::ReconnectSensorAfterNotice(const std::string& strNotice)
{
    SBoxRequest request;
    request.strText = QString::fromStdString(strNotice);
    request.eIcon = EBoxIcon::Error;
    // The box waits for the user, who may switch the sensor off and on meanwhile, as the notice of
    // a sensor on an RS-485 line asks: a search while it shows would find nothing.
    CMessageBoxService::ShowLater(this, request,
                                  [pFrame = QPointer<CMainFrame>(this)](int)
                                  {
                                      if (pFrame != nullptr)
                                          pFrame->ReconnectSensor(true);
                                  });
}

void CMainFrame::OnReconnectBusyTick()
{
    if (m_bReconnectBusy == 0)
        return;
    // The search shows its own wait cursor while it works, and lets it go between some of its
    // steps, for as long as a busy machine holds the next one up: the search is over once none of
    // its steps is pending and its wait cursor has been off for two looks in a row.
    const bool bSearchIdle = m_bBusyCursor == 0 && !IsSearchUnderWay();
    m_nReconnectIdleTicks = bSearchIdle ? m_nReconnectIdleTicks + 1 : 0;
    if (m_nReconnectIdleTicks >= kReconnectIdleTicks || ++m_nReconnectBusyTicks >= kReconnectMaxTicks)
    {
        EndReconnectBusy();
        return;
    }
    SetTimer(TIMER_WND_MAIN_FRAME, TMR_MF_RECONNECT_BUSY, kReconnectBusyTickMs);
}

void CMainFrame::EndReconnectBusy()
{
    if (m_pTimers != nullptr)
        KillTimer(TIMER_WND_MAIN_FRAME, TMR_MF_RECONNECT_BUSY);
    if (m_bReconnectBusy == 0)
        return;
    m_bReconnectBusy = 0;
    CBusyCursor::End();
}

QSize CMainFrame::MinimumTrackSize(int iWorkWidth, int iWorkHeight) const
{
    // The measure-and-diagram mode asks for 30 rows more. A window lower than that keeps its
    // height when the mode is entered or the program starts in it (a mode never moves the
    // window's edges); the larger minimum holds once the user has made the shown window that
    // high. A window not yet shown has not been placed: its size says nothing.
    int iHeight = 705;
    if (m_iActivDisplayMenu == OPMODE_MEASURE_DIAGRAM && isVisible())
        iHeight = std::clamp(height(), 705, 735);
    return {std::min(iWorkWidth, 800), std::min(iWorkHeight, iHeight)};
}

void CMainFrame::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    if (m_iActivDisplayMenu != OPMODE_MEASURE_DIAGRAM)
        return;
    if (height() > minimumHeight() && minimumHeight() < 735)
        ApplyMinimumTrackSize();
    FitDiagramBarToPage();
}

void CMainFrame::ApplyMinimumTrackSize()
{
    const SRect area = GetWorkArea();
    setMinimumSize(MinimumTrackSize(area.Width(), area.Height()));
}

SRect CMainFrame::ShiftIntoArea(const SRect& rect, const SRect& area)
{
    int x = rect.left;
    int y = rect.top;
    if (rect.right > area.right)
        x -= rect.right - area.right;
    if (x < area.left)
        x = area.left;
    if (rect.bottom > area.bottom)
        y -= rect.bottom - area.bottom;
    if (y < area.top)
        y = area.top;
    return SRect::FromSize(x, y, rect.Width(), rect.Height());
}

// Until start-up has completed, a window that is only moved stays on the monitor it mostly lies on.
void CMainFrame::moveEvent(QMoveEvent* pEvent)
{
    QMainWindow::moveEvent(pEvent);
    if (m_bStartUpDone != 0 || !isVisible())
        return;
    const QRect frame = frameGeometry();
    const SRect rect = SRect::FromSize(frame.x(), frame.y(), frame.width(), frame.height());
    const int iMonitor = MonitorOfRect(rect);
    const SRect monitor = GetMonitorRect(iMonitor < 0 ? 0 : iMonitor);
    if (monitor.IsEmpty())
        return;
    const SRect shifted = ShiftIntoArea(rect, monitor);
    if (shifted.left != rect.left || shifted.top != rect.top)
        move(shifted.left, shifted.top);
}

void CMainFrame::FocusAndSelectEdit(QWidget* pEdit)
{
    auto* pLineEdit = qobject_cast<QLineEdit*>(pEdit);
    if (pLineEdit == nullptr)
        return;
    pLineEdit->setFocus();
    pLineEdit->selectAll();
}

void CMainFrame::SetWriteBack(std::unique_ptr<ILinkWriteBack> pWriteBack)
{
    m_pWriteBack = std::move(pWriteBack);
}

// ---------------------------------------------------------------------------------------------
// Close

bool CMainFrame::IsMeasureStopState()
{
    ILinkMeasureDiagram* pPage = GetMeasureDiagramPage();
    if (pPage == nullptr)
        return false;
    const SMsureDgrm& rState = pPage->RunState();
    const auto& rVisible = rState.sIsVisible;
    return (rVisible.BtnMeasureStart != 0 && rVisible.BtnMeasureStop == 0 && rVisible.BtnTrigger != 0 &&
            rVisible.BtnSingleShot == 0) ||
           rState.bMeasuring != 0;
}

void CMainFrame::PressMeasureStop()
{
    if (auto* pPage = ViewAs<IFrameMeasureDiagramPage>(VT_PAGE_MEASURE_DIAGRAM))
        pPage->PressStop();
}

bool CMainFrame::OnClose()
{
    auto* pAdjust = ViewAs<IFrameMeasureAdjustPage>(VT_PAGE_MEASURE_ADJUST);
    if (pAdjust != nullptr)
        pAdjust->ShowCloseButton();
    BeginBusyCursor();

    // The sensor must not be left half initialised: the close waits until the user repeats it.
    const int iState = COM_GetState();
    if (iState == ZM_START_INIT || iState == ZM_RESTART_SENSOR || iState == ZM_RESTART_SENSOR_AFTER_INIT)
        return false;

    if (IsMeasureStopState())
    {
        if (LinkView().m_nCountActivePorts > 1)
        {
            EndBusyCursor();
            return false;
        }
        m_bCloseWhileActive = 1;
    }

    if (m_bCloseAfterStreamStop == 0)
    {
        const bool bStreams = LinkRederiveRateStreams();
        if (IsMeasurementRunning())
        {
            // The measurement ends first; the page closes again once it has stopped.
            if (bStreams)
                m_bCloseAfterStreamStop = 1;
            else
                m_bCloseAfterPollStop = 1;
            PressMeasureStop();
            return false;
        }
    }

    if (LinkView().m_bWriteBackDone != 0)
        COM_SetState(ZM_SAVE_SW_CONFIG2_DONE);

    switch (COM_GetState())
    {
    case ZM_CHECK_IF_PXA_USB_TQ6_CHECK_ADDRESSES:
    case ZM_SAVE_SW_CONFIG2_START:
    case ZM_SAVE_SW_CONFIG2_CONTINUE_1:
    case ZM_SAVE_SW_CONFIG2_CONTINUE_2:
        break;
    case ZM_SAVE_SW_CONFIG2_DONE:
        if (ILinkMeasureAdjust* pPage = GetMeasureAdjustPage())
            pPage->ToggleCloseButton();
        break;
    default:
    {
        const bool bStartUpShown = m_pDlgStartUp != nullptr && m_pDlgStartUp->isVisible();
        if (!bStartUpShown && m_pWriteBack != nullptr)
        {
            // The write-back sends what changed and closes the window again when it is done.
            COM_SetState(ZM_SAVE_SW_CONFIG2_START);
            m_pWriteBack->Start();
            return false;
        }
        break;
    }
    }

    EndMeasurementOutput();
    FreeRecording();
    m_bRecordingAvailable = 0;
    m_bCloseLogPending = 1;
    EndBusyCursor();
    WriteCloseLogEntries();
    return true;
}

void CMainFrame::WriteCloseLogEntries()
{
    const int nSensors = std::max(1, std::min(LinkView().m_nCountActivePorts, static_cast<int>(SENSORS)));
    if (LinkView().m_nCountActivePorts <= 0)
        return;
    // The first closing entry carries the end banner.
    m_sensorLog.SetEndBannerDue();
    for (int i = 0; i < nSensors; ++i)
        WriteSensorLog(LinkView().m_aSensor[static_cast<std::size_t>(i)], "OnCloseApp()", "");
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    if (m_bDestroyed != 0)
    {
        pEvent->accept();
        return;
    }
    if (!OnClose())
    {
        pEvent->ignore();
        return;
    }
    DestroyWindow();
    QMainWindow::closeEvent(pEvent);
    // A box that a step opened while the write-back ran goes with the window, as a box owned by
    // it would; otherwise it would hold the ended program open.
    for (int i = 0; i < 16; ++i)
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr)
            break;
        pModal->close();
    }
}

void CMainFrame::DestroyWindow()
{
    if (m_bDestroyed != 0)
        return;
    SaveSettings();
    m_bDestroyed = 1;
    m_pTimers->KillAll();
    m_pLinkTimers->KillAll();
    for (auto& [eWindow, pTimers] : m_pageTimers)
        pTimers->KillAll();
}

// ---------------------------------------------------------------------------------------------
// Window messages

qintptr CMainFrame::OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam)
{
    const ERegisterKind eKind = KindOfMessage(nMessage);
    if (eKind != ERegisterKind::None)
        return OnRegisterView(CWindowMessages::ObjectOf<QObject>(wParam), lParam, eKind);
    switch (nMessage)
    {
    case WM_PORT_DATA:
        return COM_OnMainPortData(static_cast<int>(wParam), reinterpret_cast<const uint8_t*>(lParam));
    case WM_PORT_EVENT:
        OnMainPortEvent(static_cast<uint32_t>(wParam));
        return 0;
    case WM_CONVERT_FILE_EVENT:
        OnConvertFileEvent(static_cast<EConvertFileEvent>(wParam));
        return 1;
    default:
        return 0;
    }
}

CMainFrame::SCloseState CMainFrame::CloseState() const
{
    SCloseState state;
    state.bAfterStreamStop = m_bCloseAfterStreamStop != 0;
    state.bAfterPollStop = m_bCloseAfterPollStop != 0;
    state.bWhileActive = m_bCloseWhileActive != 0;
    state.bLogPending = m_bCloseLogPending != 0;
    return state;
}
