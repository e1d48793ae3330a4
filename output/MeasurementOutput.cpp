#include "output/MeasurementOutput.h"

#include "base/LangStrings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString Text(int iId)
{
    return LoadLangString(iId);
}

const CsvTextFn kText = [](int iId) { return Text(iId); };

constexpr int IDS_FILE_HOLDS_FIRST_ROWS = 5970;
constexpr int IDS_FOLDER_IS_A_FILE = 5996;

// The file that stands where the folder (or a folder on its way) should be, or empty: the nearest
// existing part of the path decides.
QString FileInTheWay(const QString& strDirectory)
{
    QString strPath = QDir::cleanPath(strDirectory);
    while (!strPath.isEmpty())
    {
        const QFileInfo info(strPath);
        if (info.exists())
            return info.isDir() ? QString() : strPath;
        const QString strParent = info.path();
        if (strParent == strPath)
            break;
        strPath = strParent;
    }
    return {};
}
} // namespace

CMeasurementOutput::CMeasurementOutput(IMeasurementOutputHost& host, ICsvRowSource& rows,
                                       CThreadedConvertFile* pPacing)
    : m_host(host), m_rows(rows), m_pPacing(pPacing)
{
    m_fnOpen = [](const QString& strPath, int* piError) -> std::unique_ptr<IOutputSink>
    { return COutputFile::OpenForAppend(strPath, piError); };
}

CMeasurementOutput::~CMeasurementOutput()
{
    Abandon();
}

QString CMeasurementOutput::MakeFileInUseMessage(const QString& strPath, const CsvTextFn& text)
{
    return text(5259) + QStringLiteral(" '") + strPath + QStringLiteral("' ") + text(5260);
}

QString CMeasurementOutput::MakeFolderMessage(const QString& strDirectory, const CsvTextFn& text)
{
    return text(5257) + QStringLiteral(" '") + strDirectory + QStringLiteral("' ") + text(5258);
}

QString CMeasurementOutput::BuildHeader(EKind eKind)
{
    SDocumentationData& data = m_host.DocumentationData();
    if (eKind == EKind::IoNio && data.settings.IoNioStorage() == EAutoStorage::OneFile && !m_bIoNioHeaderDue)
        return {};
    SCsvHeaderFacts facts = m_host.HeaderFacts();
    if (data.settings.Record().bDateTime == 1)
    {
        data.tMeasureStart = m_host.CalendarNow();
        facts.strStartDate = m_host.DateText(data.tMeasureStart);
        facts.strStartTime = m_host.TimeText(data.tMeasureStart);
    }
    const QString strHeader = BuildInfoHeader(static_cast<int>(eKind), data.settings, facts, kText);
    if (eKind == EKind::MeasuredValues)
        data.strLastInfoHeader = strHeader;
    return strHeader;
}

bool CMeasurementOutput::StartAutoSave(EOutputStart eMode, const QString& strSavePath)
{
    SDocumentationData& data = m_host.DocumentationData();
    if (eMode == EOutputStart::SaveCommand)
    {
        m_iCsvRowNumber = 0;
        if (QFileInfo::exists(strSavePath) && ::unlink(strSavePath.toLocal8Bit().constData()) != 0)
        {
            m_host.ShowOutputMessage(MakeFileInUseMessage(strSavePath, kText));
            return false;
        }
        int iError = 0;
        auto pFile = m_fnOpen(strSavePath, &iError);
        if (pFile == nullptr)
        {
            // The user asked for this file: a failure is said, never passed over.
            m_host.ShowOutputMessage(MakeFileInUseMessage(strSavePath, kText));
            return false;
        }
        m_pMeasuredValues = std::move(pFile);
        m_strMeasuredValuesPath = strSavePath;
        return true;
    }

    m_host.FreeRecordedValues();
    m_iCsvRowNumber = 0;
    m_bCsvOutputFinished = false;
    // The stop of the run before is no stop of this one: the end of this run stamps its own.
    data.tMeasureStop = 0;
    data.names.Prepare(0, data.settings, m_host.CalendarNow());
    bool bHeaderBuilt = false;
    switch (data.settings.MeasuredValueStorage())
    {
    case EAutoStorage::None:
        break;
    case EAutoStorage::OneFile:
        bHeaderBuilt = OpenAutoSaveFile(EKind::MeasuredValues,
                                        data.names.MeasuredValuesBaseName() + QStringLiteral(".csv"));
        break;
    case EAutoStorage::AutoIndexed:
        bHeaderBuilt = OpenAutoSaveFile(EKind::MeasuredValues,
                                        data.names.MeasuredValuesFileName() + QStringLiteral(".csv"));
        break;
    }
    // Without a file (storage off, or its folder or file could not be had) the header is built all
    // the same: the save command writes it later, with this run's start and not the last one's.
    if (!bHeaderBuilt)
        BuildHeader(EKind::MeasuredValues);
    switch (data.settings.IoNioStorage())
    {
    case EAutoStorage::None:
        break;
    case EAutoStorage::OneFile:
        OpenAutoSaveFile(EKind::IoNio, data.names.IoNioBaseName() + QStringLiteral(".csv"));
        break;
    case EAutoStorage::AutoIndexed:
        OpenAutoSaveFile(EKind::IoNio, data.names.IoNioFileName() + QStringLiteral(".csv"));
        break;
    }
    return true;
}

bool CMeasurementOutput::OpenAutoSaveFile(EKind eKind, const QString& strPath)
{
    const SDocumentationPaths& paths = m_host.DocumentationData().settings.Paths();
    const QString strDirectory =
        eKind == EKind::MeasuredValues ? paths.strMwTargetDirectory : paths.strIoNioTargetDirectory;
    // A folder the user chose gets only its last level: one whose parent is missing is most likely
    // mistyped. The program's own folder below the documents folder is made whole, as a fresh home
    // may have no documents folder yet.
    const bool bMade = m_host.DocumentationData().settings.IsDefaultDirectory(strDirectory)
                           ? QDir().mkpath(strDirectory)
                           : ::mkdir(strDirectory.toLocal8Bit().constData(), 0777) == 0 || errno == EEXIST;
    // A file of the folder's name is no folder: the files cannot be opened there, and the user is
    // told so, not that a file might be in use.
    const QString strFile = FileInTheWay(strDirectory);
    if (!bMade || !strFile.isEmpty())
    {
        QString strMessage = MakeFolderMessage(strDirectory, kText);
        if (!strFile.isEmpty())
            strMessage += QLatin1Char('\n') + Text(IDS_FOLDER_IS_A_FILE).arg(strFile);
        m_host.ShowOutputMessage(strMessage);
        return false;
    }
    std::unique_ptr<IOutputSink>& pFile = FileOf(eKind);
    if (pFile != nullptr)
        pFile->Close();
    int iError = 0;
    auto pOpened = m_fnOpen(strPath, &iError);
    if (pOpened == nullptr)
    {
        pFile.reset();
        m_host.ShowOutputMessage(MakeFileInUseMessage(strPath, kText));
        return false;
    }
    if (eKind == EKind::IoNio)
        m_bIoNioHeaderDue = pOpened->Length() == 0;
    pFile = std::move(pOpened);
    PathOf(eKind) = strPath;
    WriteOrReport(pFile, strPath, BuildHeader(eKind));
    return true;
}

bool CMeasurementOutput::WriteOrReport(std::unique_ptr<IOutputSink>& pFile, const QString& strPath,
                                       const QString& strText)
{
    if (pFile == nullptr)
        return false;
    const QByteArray bytes = OutputFileBytes(strText);
    if (bytes.isEmpty() || pFile->Write(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        return true;
    pFile->Close();
    pFile.reset();
    m_host.ShowOutputMessage(MakeFileInUseMessage(strPath, kText));
    return false;
}

bool CMeasurementOutput::StartSaveCommand(const QString& strPath)
{
    if (m_writer.IsBusy() || (m_pPacing != nullptr && m_pPacing->IsActive()))
        return false;
    if (!StartAutoSave(EOutputStart::SaveCommand, strPath))
        return false;
    if (!WriteOrReport(m_pMeasuredValues, strPath, m_host.DocumentationData().strLastInfoHeader))
        return false;
    m_bCsvConversionPending = true;
    // Without its pacing the rows follow at once.
    if (m_pPacing == nullptr || m_pPacing->Start() != 0)
        WriteCsvChunk();
    return true;
}

void CMeasurementOutput::ConvertNextCsvChunk(bool bRecordingActive)
{
    if (m_writer.IsBusy())
        return;
    if (m_pMeasuredValues != nullptr || !bRecordingActive)
    {
        if (m_pPacing != nullptr)
            m_pPacing->SetPause(true);
        WriteCsvChunk();
    }
}

void CMeasurementOutput::WriteCsvChunk()
{
    if (m_writer.IsBusy())
        return;
    if (m_pMeasuredValues == nullptr)
    {
        FinishAutoSaveFiles();
        return;
    }
    if (!m_host.AreValuesRegistered())
    {
        WriteOrReport(m_pMeasuredValues, m_strMeasuredValuesPath, QLatin1String(kNoValuesRegistered));
        FinishAutoSaveFiles();
        return;
    }
    SCsvRowInput input;
    if (!m_rows.RowInput(input))
    {
        FinishAutoSaveFiles();
        return;
    }
    input.iFirstRowNumber = m_iCsvRowNumber;
    SCsvRowPlan plan = MakeCsvRowPlan(input);
    m_nRowsInFlight = plan.nRows;
    m_llRowsStart = m_pMeasuredValues->Length();
    m_strRowLineEnd = plan.strLineEnd;
    std::unique_ptr<IOutputSink> pFile = std::move(m_pMeasuredValues);
    m_writer.Start(
        std::move(plan), std::move(pFile), m_host.ReportContext(),
        [this](const SCsvWriteProgress& progress) { m_host.ShowSaveProgress(progress); },
        [this](std::unique_ptr<IOutputSink> pBack, const SCsvWriteResult& result)
        { OnRowsWritten(std::move(pBack), result); });
}

void CMeasurementOutput::OnRowsWritten(std::unique_ptr<IOutputSink> pFile, const SCsvWriteResult& result)
{
    m_pMeasuredValues = std::move(pFile);
    const int nRowsHeld = m_iCsvRowNumber + result.nRows;
    m_iCsvRowNumber += m_nRowsInFlight;
    m_nRowsInFlight = 0;
    if (!result.bOk && m_pMeasuredValues != nullptr)
    {
        // The rows could not all be stored (a full disk, a vanished medium): the failed write may
        // have left a part of a row, so the file is cut back to its last whole row and closed, the
        // user is told which file and how many rows it holds, and the recording stays for another
        // save.
        long long llKeep = m_llRowsStart + result.nBytes;
        int nRowsKept = nRowsHeld;
        // The failed piece may have left whole rows before the cut one: they are kept too.
        std::string strTail;
        if (!m_strRowLineEnd.empty() && m_pMeasuredValues->ReadBack(llKeep, strTail))
        {
            const std::size_t uEnd = strTail.rfind(m_strRowLineEnd);
            if (uEnd != std::string::npos)
            {
                const std::size_t uKeep = uEnd + m_strRowLineEnd.size();
                for (std::size_t u = strTail.find(m_strRowLineEnd); u < uKeep;
                     u = strTail.find(m_strRowLineEnd, u + m_strRowLineEnd.size()))
                    ++nRowsKept;
                llKeep += static_cast<long long>(uKeep);
            }
        }
        const bool bCut = m_pMeasuredValues->Truncate(llKeep);
        m_pMeasuredValues->Close();
        m_pMeasuredValues.reset();
        if (m_bCsvConversionPending)
            m_host.EndBusyCursor();
        m_bCsvConversionPending = false;
        QString strText = MakeFileInUseMessage(m_strMeasuredValuesPath, kText);
        if (bCut)
            strText += QStringLiteral("\n") + Text(IDS_FILE_HOLDS_FIRST_ROWS).arg(nRowsKept);
        m_host.ShowOutputMessage(strText);
    }
    FinishAutoSaveFiles();
    m_host.ClearSaveProgress();
}

void CMeasurementOutput::NoteMeasurementEnd()
{
    // A stream broken off has stamped its moment already; every other end is now.
    SDocumentationData& data = m_host.DocumentationData();
    if (data.tMeasureStop <= 0 || data.tMeasureStop < data.tMeasureStart)
        data.tMeasureStop = m_host.CalendarNow();
}

void CMeasurementOutput::StopPacing()
{
    if (m_pPacing != nullptr)
    {
        // Not waited for: the pacing thread runs at the lowest priority.
        m_pPacing->RequestStop();
        m_pPacing->SetPause(false);
    }
}

QString CMeasurementOutput::CloseOutputFile(EKind eKind, bool bLineEndOnly)
{
    QString strResult = QStringLiteral("n.a.");
    bool bIoNioDue = false;
    if (m_bCsvConversionPending)
    {
        m_bCsvConversionPending = false;
        bIoNioDue = m_host.IsLimitConditionSet();
    }
    std::unique_ptr<IOutputSink>& pFile = FileOf(eKind);
    if (pFile == nullptr)
        return strResult;
    SDocumentationData& data = m_host.DocumentationData();
    QString strClosing;
    if (bLineEndOnly)
    {
        strClosing = QStringLiteral("\n");
    }
    else
    {
        const int64_t tStop = data.tMeasureStop;
        data.strLastStopBlock = BuildStopBlock(data.settings, m_host.DateText(tStop), m_host.TimeText(tStop),
                                               m_host.DurationText(tStop - data.tMeasureStart), kText);
        strClosing = data.strLastStopBlock;
    }
    const QString strPath = PathOf(eKind);
    if (!WriteOrReport(pFile, strPath, strClosing))
        return strResult;
    if (bIoNioDue)
    {
        if (!WriteOrReport(pFile, strPath, BuildIoNioHeader(data.settings, kText)))
            return strResult;
        WriteIoNioResult(*pFile);
    }
    if (!pFile->Close())
        m_host.ShowOutputMessage(MakeFileInUseMessage(strPath, kText));
    pFile.reset();
    return strPath;
}

void CMeasurementOutput::WriteIoNioResult(IOutputSink& file)
{
    SDocumentationData& data = m_host.DocumentationData();
    const int64_t tStop = data.tMeasureStop;
    const QString strRow = BuildIoNioResultRow(
        data.settings, m_host.AreValuesRegistered(), m_host.DateText(tStop), m_host.TimeText(tStop),
        m_host.IoNioCriteria(data.settings.GetDecimalLanguageOffset()), kText);
    const QByteArray bytes = OutputFileBytes(strRow);
    file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void CMeasurementOutput::FinishAutoSaveFiles()
{
    if (m_pMeasuredValues != nullptr)
    {
        const bool bPending = m_bCsvConversionPending;
        CloseOutputFile(EKind::MeasuredValues, false);
        StopPacing();
        m_bCsvOutputFinished = true;
        if (bPending)
        {
            m_host.EndBusyCursor();
            return;
        }
    }
    if (m_pIoNio != nullptr)
    {
        const bool bPending = m_bCsvConversionPending;
        WriteIoNioResult(*m_pIoNio);
        CloseOutputFile(EKind::IoNio,
                        m_host.DocumentationData().settings.IoNioStorage() == EAutoStorage::OneFile);
        StopPacing();
        m_bCsvOutputFinished = true;
        if (bPending)
        {
            m_host.EndBusyCursor();
            return;
        }
    }
    else
    {
        StopPacing();
        m_bCsvOutputFinished = true;
    }
    m_host.OnOutputFinished();
}

void CMeasurementOutput::Abandon()
{
    if (std::unique_ptr<IOutputSink> pFile = m_writer.Abandon())
        pFile->Close();
    if (m_pMeasuredValues != nullptr)
        m_pMeasuredValues->Close();
    m_pMeasuredValues.reset();
    if (m_pIoNio != nullptr)
        m_pIoNio->Close();
    m_pIoNio.reset();
    StopPacing();
}
