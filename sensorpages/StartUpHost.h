#pragma once

class QString;

// The per-port progress cells of the connection list, which the start-up dialog fills while the
// search tests the ports.
class ISearchProgressCells
{
public:
    virtual ~ISearchProgressCells() = default;

    virtual int ProgressRowCount() = 0;
    // Creates the row's progress cell in the status column when it has none; iPercent 0..100.
    virtual void ShowRowProgress(int iRow, int iPercent) = 0;
    virtual void RemoveRowProgress(int iRow) = 0;
};

// What the start-up dialog needs of the main window: the search it starts and restarts, the
// program's end and the connection list's progress cells.
class IStartUpHost
{
public:
    virtual ~IStartUpHost() = default;

    virtual int StartUpLanguageOffset() = 0;
    virtual void SetMainCaption(const QString& strCaption) = 0;
    // The main port is closed so that the search may test it like any other.
    virtual void CloseMainPortForSearch() = 0;
    // The search starts after uDelayMs.
    virtual void ScheduleSearch(unsigned uDelayMs) = 0;
    // Every pending step of the running search is dropped, and the search starts over shortly.
    virtual void RestartRunningSearch() = 0;
    // A new search over every port of the list, all of them enabled again.
    virtual void SearchAgainOverAllPorts() = 0;
    virtual void CloseProgram() = 0;
    // Null while the connection list is not there.
    virtual ISearchProgressCells* SearchProgressCells() = 0;
};
