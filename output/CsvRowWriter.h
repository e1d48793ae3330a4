#pragma once

#include "output/CsvExport.h"
#include "output/OutputFile.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The saving progress: percent done and the rate since the previous report.
struct SCsvWriteProgress
{
    int iPercent = 0;
    double dRateKBytesPerSecond = 0.0;
    bool bRateValid = false;
};

// The outcome of writing the rows.
struct SCsvWriteResult
{
    bool bOk = true;
    int iError = 0; // the system error of a failed write
    long long nBytes = 0;
    int nRows = 0; // the rows in those bytes: all whole rows, even when a write failed
};

// Formats the rows of a recording and appends them to the file on a worker thread, so a recording
// of millions of values never holds up the window. Progress and the end are reported on the thread
// of the context object (the user-interface thread). The plan's point arrays must stay unchanged
// until the end is reported.
class CCsvRowWriter
{
public:
    using ProgressFn = std::function<void(const SCsvWriteProgress&)>;
    using DoneFn = std::function<void(std::unique_ptr<IOutputSink>, const SCsvWriteResult&)>;

    CCsvRowWriter() = default;
    ~CCsvRowWriter();
    CCsvRowWriter(const CCsvRowWriter&) = delete;
    CCsvRowWriter& operator=(const CCsvRowWriter&) = delete;

    // Starts the worker; false when one is running. The sink comes back with the end report.
    bool Start(SCsvRowPlan plan, std::unique_ptr<IOutputSink> pSink, QObject* pContext, ProgressFn fnProgress,
               DoneFn fnDone);
    bool IsBusy() const { return m_bBusy.load(); }
    // Lets the worker write its last rows and reports its end at once (not later on the context's
    // thread); the file is never cut short. Returns false when no worker ran.
    bool Complete();
    // Ends the worker at the next chunk and waits for it; the end is then not reported and the sink
    // comes back here (null when none was lent).
    std::unique_ptr<IOutputSink> Abandon();

    // The same work on the calling thread (the benchmark and the tests use it to compare).
    static SCsvWriteResult WriteRows(const SCsvRowPlan& plan, IOutputSink& sink,
                                     const std::function<void(const SCsvWriteProgress&)>& fnProgress,
                                     const std::atomic<bool>* pAbandon = nullptr);

private:
    std::unique_ptr<IOutputSink> m_pSink; // lent to the worker while it runs
    std::thread m_thread;
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bAbandon{false};
    std::atomic<bool> m_bCompleted{false}; // the end was reported by Complete()
    unsigned m_nRun = 0;                   // user-interface thread only: which run a report is of
    DoneFn m_fnDone;
    SCsvWriteResult m_result;
};
