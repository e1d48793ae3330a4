#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns the signals that ask the program to end (SIGTERM at log-out or shut-down, SIGINT from a
// terminal, SIGHUP when the terminal goes away) into a call on the user-interface thread, so the
// program closes its main window as if the user had done it: settings are saved and recorded data
// are written instead of being lost to a killed process.
//
// The signal handler only writes the signal number into a pipe; the handler given here runs later,
// from the event loop and must not destroy this object. One instance at a time; destruction
// restores the previous signal handling.
class CTerminationSignals : public QObject
{
public:
    using Handler = std::function<void(int nSignal)>;

    explicit CTerminationSignals(Handler handler, QObject* pParent = nullptr);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up; the signals then keep their
    // previous handling (the program ends at once).
    bool IsActive() const { return m_bActive; }

private:
    void ReadPendingSignals();

    Handler m_handler;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    bool m_bActive = false;
};
