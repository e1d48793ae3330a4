#pragma once

#include "output/CsvExport.h"
#include "output/CsvRowWriter.h"
#include "output/DocumentationData.h"
#include "output/OutputFile.h"
#include "output/ThreadedConvertFile.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// How an output starts: automatically with a measurement, or by the save command.
enum class EOutputStart : int
{
    Automatic = 0,
    SaveCommand = 1
};

// Where the rows of the measured-value file come from: the recorded curves and the channel layout;
// false when there is no diagram to read.
class ICsvRowSource
{
public:
    virtual ~ICsvRowSource() = default;
    virtual bool RowInput(SCsvRowInput& input) = 0;
};

// What the output of a measurement needs of the main window, given to it at creation.
class IMeasurementOutputHost
{
public:
    virtual ~IMeasurementOutputHost() = default;

    virtual SDocumentationData& DocumentationData() = 0;
    virtual int64_t CalendarNow() = 0;
    // Local date and time texts of a moment, and a duration, in the current language.
    virtual QString DateText(int64_t tTime) = 0;
    virtual QString TimeText(int64_t tTime) = 0;
    virtual QString DurationText(int64_t tSeconds) = 0;
    virtual SCsvHeaderFacts HeaderFacts() = 0;
    virtual bool AreValuesRegistered() = 0;
    virtual bool IsLimitConditionSet() = 0;
    virtual std::array<SIoNioCriterion, 2> IoNioCriteria(int iDecimalOffset) = 0;
    // A message box with an OK button, shown after the current handler has returned.
    virtual void ShowOutputMessage(const QString& strText) = 0;
    virtual void ShowSaveProgress(const SCsvWriteProgress& progress) = 0;
    virtual void ClearSaveProgress() = 0;
    virtual void FreeRecordedValues() = 0;
    virtual void EndBusyCursor() = 0;
    // The files of the measurement are finished: the measure page is told (and a close that waited
    // for the measurement is carried out).
    virtual void OnOutputFinished() = 0;
    // The object on whose thread the writer reports (the main window).
    virtual QObject* ReportContext() = 0;
};

// The life of the measured-value and OK/not-OK files of a measurement: opened with their headers
// when a measurement starts (automatic storage) or by the save command, the rows written when it
// ends, closed with their closing texts. The rows are formatted and written by a worker, with the
// progress in the status bar. A file that cannot be made, opened or written is named in a message,
// closed, and the recording stays in the program, so it can be saved elsewhere.
class CMeasurementOutput
{
public:
    CMeasurementOutput(IMeasurementOutputHost& host, ICsvRowSource& rows, CThreadedConvertFile* pPacing = nullptr);
    ~CMeasurementOutput();

    // Mode 0 at a measurement start; mode 1 for the save command with its path (the file is opened
    // and emptied; the caller writes the last header and starts the pacing). False when the save
    // command's file cannot be had.
    bool StartAutoSave(EOutputStart eMode, const QString& strSavePath = QString());
    // The save command: opens the file, writes the last header and lets the pacing thread's first
    // tick write the rows. False when the file cannot be had or a save runs.
    bool StartSaveCommand(const QString& strPath);
    // The measurement has ended: its stop time, for the stop blocks of its files and of a later
    // save command.
    void NoteMeasurementEnd();
    // Writes the rows of the recording (on the worker) and then finishes the files.
    void WriteCsvChunk();
    // The pacing thread's tick.
    void ConvertNextCsvChunk(bool bRecordingActive);
    void FinishAutoSaveFiles();
    // A new recording is about to overwrite the curves the writer reads: the writer finishes its
    // rows first (the file is completed, not cut short).
    void CompleteWriting() { m_writer.Complete(); }
    // Ends a running writer at once (the program closes); its file is closed as far as written.
    void Abandon();

    bool IsMeasuredValueFileOpen() const { return m_pMeasuredValues != nullptr; }
    bool IsIoNioFileOpen() const { return m_pIoNio != nullptr; }
    bool IsWriting() const { return m_writer.IsBusy(); }
    bool IsConversionPending() const { return m_bCsvConversionPending; }
    bool IsOutputFinished() const { return m_bCsvOutputFinished; }
    const QString& MeasuredValuePath() const { return m_strMeasuredValuesPath; }
    int RowNumber() const { return m_iCsvRowNumber; }

    // Opens an output file for appending (the real file unless replaced); null, with the system
    // error, when it cannot be opened.
    using FileOpener = std::function<std::unique_ptr<IOutputSink>(const QString& strPath, int* piError)>;
    void SetFileOpener(FileOpener fnOpen) { m_fnOpen = std::move(fnOpen); }

    // "Die Datei '<path>' lässt sich nicht öffnen ..." in the current language.
    static QString MakeFileInUseMessage(const QString& strPath, const CsvTextFn& text);
    static QString MakeFolderMessage(const QString& strDirectory, const CsvTextFn& text);

private:
    enum class EKind
    {
        MeasuredValues = 0,
        IoNio = 1
    };
    // True when the file was opened and its header built.
    bool OpenAutoSaveFile(EKind eKind, const QString& strPath);
    QString BuildHeader(EKind eKind);
    QString CloseOutputFile(EKind eKind, bool bLineEndOnly);
    void WriteIoNioResult(IOutputSink& file);
    bool WriteOrReport(std::unique_ptr<IOutputSink>& pFile, const QString& strPath, const QString& strText);
    void OnRowsWritten(std::unique_ptr<IOutputSink> pFile, const SCsvWriteResult& result);
    void StopPacing();
    std::unique_ptr<IOutputSink>& FileOf(EKind eKind)
    {
        return eKind == EKind::MeasuredValues ? m_pMeasuredValues : m_pIoNio;
    }
    QString& PathOf(EKind eKind)
    {
        return eKind == EKind::MeasuredValues ? m_strMeasuredValuesPath : m_strIoNioPath;
    }

    IMeasurementOutputHost& m_host;
    ICsvRowSource& m_rows;
    FileOpener m_fnOpen;
    CThreadedConvertFile* m_pPacing = nullptr;
    CCsvRowWriter m_writer;
    std::unique_ptr<IOutputSink> m_pMeasuredValues;
    std::unique_ptr<IOutputSink> m_pIoNio;
    QString m_strMeasuredValuesPath;
    QString m_strIoNioPath;
    int m_iCsvRowNumber = 0;
    bool m_bCsvConversionPending = false;
    bool m_bCsvOutputFinished = true;
    bool m_bIoNioHeaderDue = false;
    int m_nRowsInFlight = 0;
    long long m_llRowsStart = 0; // the file's length before the rows in flight
    std::string m_strRowLineEnd; // the line end of those rows
};
