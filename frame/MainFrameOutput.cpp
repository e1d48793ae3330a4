// Recorded measurements kept as files: the recording list, the export parameters taken at the
// first value, the measured-value and OK/not-OK files of a measurement, the save command's file and
// the printed page.

#include "frame/MainFrame.h"

#include "base/DateTimeFormatter.h"
#include "base/FrameModePages.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "chart/XGraphDataSerie.h"
#include "display/AFormDiagram.h"
#include "display/DisplayHelper.h"
#include "display/GraphicDisplayWnd.h"
#include "frame/OperatingModes.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "measure/MeasureSettingsRules.h"
#include "output/DlgDocumentation.h"
#include "output/MeasurementOutput.h"
#include "output/MeasurementPrint.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageIds.h"
#include "sensorpages/SensorInformationTexts.h"

#include <QDateTime>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <ctime>

namespace
{
// The measurement's output as the main window serves it.
class CFrameOutputHost final : public IMeasurementOutputHost
{
public:
    explicit CFrameOutputHost(CMainFrame& frame) : m_frame(frame) {}

    SDocumentationData& DocumentationData() override { return m_frame.DocumentationData(); }
    int64_t CalendarNow() override { return QDateTime::currentSecsSinceEpoch(); }
    QString DateText(int64_t tTime) override
    {
        const std::time_t t = static_cast<std::time_t>(tTime);
        std::tm tmLocal{};
        if (localtime_r(&t, &tmLocal) == nullptr)
            return m_frame.FormatDate(0, 0, 0);
        return m_frame.FormatDate(tmLocal.tm_mday, tmLocal.tm_mon + 1, tmLocal.tm_year + 1900);
    }
    QString TimeText(int64_t tTime) override
    {
        return MeasurementTimeText(m_frame.GetLanguageOffset(), tTime);
    }
    QString DurationText(int64_t tSeconds) override { return m_frame.FormatTime(tSeconds); }
    SCsvHeaderFacts HeaderFacts() override { return m_frame.CsvHeaderFacts(); }
    bool AreValuesRegistered() override { return m_frame.AreValuesRegistered(); }
    bool IsLimitConditionSet() override
    {
        auto* pPage = m_frame.ViewAs<IFrameLimitConditionPage>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
        return pPage != nullptr && pPage->HasLimitCondition();
    }
    std::array<SIoNioCriterion, 2> IoNioCriteria(int iDecimalOffset) override
    {
        return m_frame.IoNioCriteria(iDecimalOffset);
    }
    void ShowOutputMessage(const QString& strText) override
    {
        SBoxRequest request;
        request.strText = strText;
        CMessageBoxService::ShowLater(&m_frame, request);
    }
    void ShowSaveProgress(const SCsvWriteProgress& progress) override { m_frame.ShowCsvProgress(progress); }
    void ClearSaveProgress() override { m_frame.ClearCsvProgress(); }
    void FreeRecordedValues() override { m_frame.FreeRecording(); }
    void EndBusyCursor() override { m_frame.EndBusyCursor(); }
    void OnOutputFinished() override { m_frame.OnRecordingOutputFinished(); }
    QObject* ReportContext() override { return &m_frame; }

private:
    CMainFrame& m_frame;
};

QString StdText(const std::string& strText)
{
    return QString::fromStdString(strText).trimmed();
}

QString CalibDate(const SLocalTime& sTime, const CMainFrame& frame)
{
    return frame.FormatDate(sTime.iDay, sTime.iMonth, sTime.iYear).trimmed();
}
} // namespace

void CMainFrame::CreateMeasurementOutput()
{
    m_pThreadedConvertFile = std::make_unique<CThreadedConvertFile>(
        [this](EConvertFileEvent eEvent)
        { CWindowMessages::Post(this, WM_CONVERT_FILE_EVENT, static_cast<quintptr>(eEvent), 0); });
    m_pOutputHost = std::make_unique<CFrameOutputHost>(*this);
    m_pOutput =
        std::make_unique<CMeasurementOutput>(*m_pOutputHost, m_valueRecorder, m_pThreadedConvertFile.get());
}

void CMainFrame::EndMeasurementOutput()
{
    if (m_pOutput != nullptr)
        m_pOutput->Abandon();
    if (m_pThreadedConvertFile != nullptr)
        m_pThreadedConvertFile->Stop();
}

SDocumentationData& CMainFrame::DocumentationData()
{
    if (auto* pPage = ViewAs<IDocumentationDataPage>(VT_PAGE_DOCUMENTATION))
        return pPage->DocumentationData();
    return m_ownDocumentationData;
}

CMeasurementOutput& CMainFrame::MeasurementOutput()
{
    return *m_pOutput;
}

CThreadedConvertFile& CMainFrame::ConvertPacing()
{
    return *m_pThreadedConvertFile;
}

// ---------------------------------------------------------------------------------------------
// The recording list

bool CMainFrame::IsOutputFinished() const
{
    return m_channelValueHost.IsOutputFinished();
}

bool CMainFrame::IsRecordingStarted() const
{
    return m_valueRecorder.IsRecordingStarted();
}

// The recorder took the first vector of a run: the files are written with the documentation
// page's number format and the diagram's axes, and the run counts as recorded.
void CMainFrame::OnRecordingStarted(SCsvExportSnapshot& rSnapshot)
{
    const CDocumentationSettings& settings = DocumentationData().settings;
    rSnapshot.iDecimalOffset = settings.GetDecimalLanguageOffset();
    rSnapshot.strLineEnd = settings.GetLineEnd();
    rSnapshot.strSeparator = settings.GetColumnSeparator();
    rSnapshot.nActivePorts = std::max(1, LinkView().m_nCountActivePorts);
    m_bRecordingActive = 1;
    m_bValuesRegistered = 1;
    if (m_pThreadedConvertFile != nullptr)
        m_pThreadedConvertFile->SetSlow(true);
    const SDiagramSettings diagram = DiagramSettingsForOutput();
    for (std::size_t i = 0; i < rSnapshot.aiAxisMeasurand.size(); ++i)
        rSnapshot.aiAxisMeasurand[i] = diagram.sAxis[i].bShown ? diagram.sAxis[i].iMeasurand : 0;
}

void CMainFrame::OnRecordingFull()
{
    SBoxRequest request;
    request.strText =
        QStringLiteral("Hallo der Speicher ist voll!!!\n\nAus Funktion CONVERTTOCSV_FirstCall( ... )");
    CMessageBoxService::ShowLater(this, request);
}

SDiagramSettings CMainFrame::DiagramSettingsForOutput() const
{
    if (auto* pSource = ViewAs<IDiagramSettingsSource>(VT_PAGE_MEASURE_ADJUST))
        if (pSource->HasDiagramSettings())
            return pSource->DiagramSettings();
    SDiagramSettings settings;
    settings.sAxis[0] = {AXIS_MEASURAND_TIME, true};
    for (int k = 0; k < kChannelCount; ++k)
        settings.sAxis[static_cast<std::size_t>(k + 1)] = {
            k + AXIS_MEASURAND_CHANNEL_A, m_channelValues.m_abChannelUsed[static_cast<std::size_t>(k)] != 0};
    return settings;
}

void CMainFrame::FreeRecording()
{
    BeginBusyCursor();
    if (m_bRecordingAvailable != 0)
    {
        m_valueRecorder.Recording().Free();
        m_bRecordingAvailable = 0;
    }
    // A list left by a measurement whose end never came is freed with it.
    if (!m_valueRecorder.Recording().IsEmpty() && m_bRecordingActive == 0)
        m_valueRecorder.Recording().Free();
    EndBusyCursor();
}

// ---------------------------------------------------------------------------------------------
// A measurement's files

bool CMainFrame::StartAutoSave(EOutputStart eMode)
{
    if (eMode != EOutputStart::Automatic)
        return true;
    if (m_pOutput == nullptr)
        return false;
    // The rows of the last recording are still being written from the diagram's curves, which
    // the new recording is about to overwrite: those rows are written to the end first.
    if (m_pOutput->IsWriting())
        m_pOutput->CompleteWriting();
    m_valueRecorder.Recording().Free();
    m_bRecordingAvailable = 0;
    m_bRecordingActive = 0;
    m_bValuesRegistered = 0;
    m_adCriterionMax.fill(kCriterionMaxInitial);
    const bool bResult = m_pOutput->StartAutoSave(EOutputStart::Automatic);
    m_channelValueHost.SetOutputFinished(false);
    return bResult;
}

void CMainFrame::ShowCsvProgress(const SCsvWriteProgress& progress)
{
    m_sCsvProgress.dPercent = progress.iPercent;
    m_sCsvProgress.dRateKBytesPerSecond = progress.dRateKBytesPerSecond;
    m_sCsvProgress.bRateValid = progress.bRateValid;
    ShowStatusMessage(STATUS_CSV_PROGRESS);
}

void CMainFrame::ClearCsvProgress()
{
    m_sCsvProgress = SCsvProgress{};
    if (m_iLastStatusId == STATUS_CSV_PROGRESS)
        ShowStatusMessage(0);
}

void CMainFrame::FinishRecordingOutput()
{
    if (m_pOutput != nullptr)
        m_pOutput->NoteMeasurementEnd();
    m_bRecordingActive = 0;
    if (m_pThreadedConvertFile != nullptr)
        m_pThreadedConvertFile->SetSlow(false);
    if (m_bRecordingAvailable != 0 || IsTriggerArming())
        FreeRecording();
    else
        m_bRecordingAvailable = 1;
    m_valueRecorder.Recording().MarkFinished();
    UpdateNavTreeItems();
    if (m_pOutput != nullptr && !m_pOutput->IsOutputFinished())
        m_pOutput->WriteCsvChunk();
}

void CMainFrame::OnRecordingOutputFinished()
{
    m_channelValueHost.SetOutputFinished(true);
    UpdateNavTreeItems();
}

void CMainFrame::OnConvertFileEvent(EConvertFileEvent eEvent)
{
    switch (eEvent)
    {
    case EConvertFileEvent::Count:
        if (m_pOutput != nullptr &&
            (DocumentationData().settings.AutoStorageState() != 0 || m_pOutput->IsConversionPending()))
            m_pOutput->ConvertNextCsvChunk(m_bRecordingActive != 0);
        return;
    case EConvertFileEvent::ConvertFileFinished:
        if (DocumentationData().settings.DiagramStorage() == EAutoStorageDiagram::None)
            if (auto* pPage = ViewAs<IDiagramSeriesPage>(VT_PAGE_MEASURE_DIAGRAM))
                pPage->RestartSeries(0);
        return;
    default:
        return;
    }
}

bool CMainFrame::IsCsvWriterBusy() const
{
    return (m_pOutput != nullptr && m_pOutput->IsWriting()) ||
           (m_pThreadedConvertFile != nullptr && m_pThreadedConvertFile->IsActive());
}

bool CMainFrame::StartManualCsvSave(const QString& strPath)
{
    if (m_pOutput == nullptr || m_bRecordingAvailable == 0 || IsCsvWriterBusy())
        return false;
    if (!m_pOutput->StartSaveCommand(strPath))
        return false;
    BeginBusyCursor();
    return true;
}

// ---------------------------------------------------------------------------------------------
// What the files are made of

SCsvHeaderFacts CMainFrame::CsvHeaderFacts()
{
    SCsvHeaderFacts f;
    const int n = std::clamp(LinkView().m_nCountActivePorts, 1, static_cast<int>(SENSORS));
    for (int i = 0; i < n; ++i)
    {
        const int iSensor = std::clamp(m_channelValues.m_aiChannelSensor[static_cast<std::size_t>(i)], 0,
                                       static_cast<int>(SENSORS) - 1);
        const SSensorRecord& r = LinkView().m_aSensor[static_cast<std::size_t>(iSensor)];
        SCsvSensorFacts s;
        s.iSerialNumber = r.m_iSerialNumber;
        s.strRotorSerial = StdText(r.m_strSerialA);
        // The measuring range as the channel views show it, whatever unit the channel measures in.
        s.strFullScale = CDisplayHelper::FullScaleText(r.m_wFullScaleA, static_cast<char>(r.m_chQuantityA));
        std::string strText;
        TerSend_AccuracyClassText(strText, r.m_byAccuracyClassA, nullptr, nullptr);
        s.strAccuracy = QString::fromStdString(strText).trimmed();
        // The type and quantity as the sensor-information page names them.
        const SChannelRange range =
            FormatChannelRange(r, false, r.m_iSensorType, r.m_chQuantityA, GetLanguageOffset());
        s.strRange = range.strResult;
        s.strType = range.strInterface;
        s.strQuantity = range.strQuantity;
        // The uncertainty of the calibration in force, as the information page shows it.
        uint8_t byValid = 0;
        s.dUncertainty = COM_GetInaccuracy(iSensor, &byValid, nullptr, nullptr, true);
        s.bUncertaintyValid = byValid != 0;
        // The averaging of the sensor's own channel record (with several sensors the record of the
        // sensor's row, not of twice its number).
        const int iAveraging = m_channelSettings[std::min(iSensor, kChannelCount - 1)].m_iAveraging;
        s.iAveragingFactor = iAveraging >= 1 && iAveraging <= 9 ? 1 << iAveraging : 1;
        s.strFactoryDate = CalibDate(r.m_sFactoryCalib.sTime, *this);
        s.strUserDate = CalibDate(r.m_sUserCalib.sTime, *this);
        s.iCalibKind = r.ucUsedCalib;
        s.bUserSameAsFactory = COM_IsUserCalibSameAsFactory(0);
        f.aSensor.push_back(s);
    }
    f.iStatorId0 = LinkView().m_aSensor[0].m_byStatorId;
    f.iDeviceKind0 = LinkView().m_aSensor[0].m_byDeviceKind;
    f.strPortDeviceText = QString::fromStdString(LinkView().m_strInterfaceDescription);
    // The rate table has texts out of numerical order (185/s and 33/s were added later).
    f.strMeasureRate = LoadLangString(
        MeasureRules::GetMeasureRateTextId(std::clamp(m_channelSettings.m_iMeasureRateIndex, 0, 19)));
    const int nLowPass = std::max(n, CountCurvesInUse());
    // With several sensors every row of the measurement settings has its own filter: the line
    // shows what each row's choice shows (nothing for a row without one). One sensor keeps its
    // channels' filters A and B, also where its revision offers no choice of them.
    const auto* pAdjust = n > 1 ? ViewAs<IFrameMeasureAdjustPage>(VT_PAGE_MEASURE_ADJUST) : nullptr;
    for (int k = 0; k < nLowPass; ++k)
    {
        if (pAdjust != nullptr)
        {
            f.astrLowPass.push_back(pAdjust->LowPassText(k));
            continue;
        }
        const SSensorRecord& r =
            LinkView().m_aSensor[static_cast<std::size_t>(std::min(k / 2, static_cast<int>(SENSORS) - 1))];
        const int iHz = k % 2 == 0 ? r.m_iLowPassA : r.m_iLowPassB;
        f.astrLowPass.push_back(iHz > 0 ? QStringLiteral("%1 Hz").arg(iHz) : LoadLangString(5158));
    }
    f.iReductionFactor = m_channelSettings.m_iReductionFactor;
    f.bTriggerArmed = IsTriggerArmed();
    f.strStartSource = LoadLangString(MeasureRules::GetStartSourceTextId(m_channelValues.m_iTrigStartSource));
    f.strStopSource = LoadLangString(MeasureRules::GetStopSourceTextId(m_channelValues.m_iTrigStopSource));
    const SDiagramSettings diagram = DiagramSettingsForOutput();
    f.iXMeasurand = diagram.sAxis[0].bShown ? diagram.sAxis[0].iMeasurand : 0;
    f.nChannelsInUse = CountCurvesInUse();
    f.iChannelSelection = m_channelValues.m_iChannelSelection;
    for (int c = 0; c < kChannelCount; ++c)
    {
        const auto uc = static_cast<std::size_t>(c);
        f.abChannelUsed[uc] = m_channelValues.m_abChannelUsed[uc] != 0;
        const int iRecord = m_channelValues.m_aiChannelSensor[uc];
        f.astrUnitName[uc] =
            m_channelSettings[iRecord >= 0 && iRecord < kChannelCount ? iRecord : c].SelectedUnitText();
    }
    // The channel each Y column holds, as the recording about to start maps its curves: the header
    // is built before the diagram maps them, and must not name the last run's channels.
    f.aiCurveChannel = DiagramChannelAxes(diagram).aiAxisChannel;
    f.nAvailablePowerChannels = CountAvailablePowerChannels();
    return f;
}

int CMainFrame::CountCurvesInUse() const
{
    return ::CountCurvesInUse(m_channelValues);
}

std::array<SIoNioCriterion, 2> CMainFrame::IoNioCriteria(int iDecimalOffset)
{
    std::array<SIoNioCriterion, 2> aCriterion{};
    auto* pAdjust = ViewAs<CDlgMeasureAdjust>(VT_PAGE_MEASURE_ADJUST);
    const CDlgMeasureDiagram* pDiagramPage = MeasurePage();
    if (pAdjust == nullptr)
        return aCriterion;
    for (int k = 0; k < 2; ++k)
    {
        SIoNioCriterion& c = aCriterion[static_cast<std::size_t>(k)];
        const int iChannel = pAdjust->LimitMeasurand(k);
        c.bOff = pAdjust->IsLimitConditionOff(k + 1) || iChannel < 0;
        if (c.bOff)
            continue;
        // The maximum with the decimals of the channel record that shows the tested channel.
        const int iRecord = iChannel < kChannelCount
                                ? m_channelValues.m_aiChannelSensor[static_cast<std::size_t>(iChannel)]
                                : -1;
        const int iSource =
            iRecord >= 0 && iRecord < kChannelCount ? iRecord : std::min(iChannel, kChannelCount - 1);
        c.strMaximum = FormatNumber(m_adCriterionMax[static_cast<std::size_t>(k)],
                                    m_channelSettings[iSource].m_iDecimals, iDecimalOffset);
        c.strUnit = pAdjust->LimitUnitText(k);
        c.bOk = pDiagramPage == nullptr || pDiagramPage->CriterionOk(k) != 0;
    }
    return aCriterion;
}

void CMainFrame::FillRowFacts(SCsvRowInput& in)
{
    in.bPhysicalUnit = DocumentationData().settings.Record().bPhysicalUnit == 1;
    in.dNumberOfMeasurements = TriggerSettings().dNumberOfMeasurements;
}

// ---------------------------------------------------------------------------------------------
// The printed measurement page

void CMainFrame::PrintMeasurement()
{
    QPrinter printer(QPrinter::HighResolution);
    PrepareMeasurementPrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("MeasurementPrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (CMessageBoxService::RunModal(dialog) != IDOK)
        return;
    PrintMeasurementTo(printer);
}

void CMainFrame::PrepareMeasurementPrinter(QPrinter& printer)
{
    // Without an installed printer the page can only go to a file: it is proposed in the
    // documentation page's diagram folder, not in the program's working folder.
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFileName(
            QDir(OutputDialogFolder(DocumentationData().settings.Paths().strDmTargetDirectory))
                .filePath(QStringLiteral("print.pdf")));
}

bool CMainFrame::PrintMeasurementTo(QPrinter& printer)
{
    const SDocumentationPaths& paths = DocumentationData().settings.Paths();
    CFrameOutputHost host(*this);
    const int64_t tNow = QDateTime::currentSecsSinceEpoch();
    SMeasurementPrintTexts texts;
    texts.strHeadline = paths.strHeadline;
    texts.strComment = paths.strComment;
    texts.strAddress = paths.strAddress;
    texts.strDate = host.DateText(tNow);
    texts.strTime = host.TimeText(tNow);
    return PrintMeasurementPage(printer, texts, m_strPrintLogoBmp, m_strTempDiagramBmp);
}
