/*
 * Carries a termination signal out of signal context into the event loop through a pipe.
 * OnTerminationSignal writes one byte for a signal; the notifier on the read end then wakes
 * ReadPendingSignals, which calls the owner's handler once per byte. The pipe ends and the saved
 * signal actions are shared by the whole process, so an instance made while another listens stays
 * inactive.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, read by the event loop; -1 while no instance listens.
volatile std::sig_atomic_t g_nWriteFd = -1;
int g_nReadFd = -1;
std::array<struct sigaction, kSignals.size()> g_previous{};

extern "C" void OnTerminationSignal(int nSignal)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int nSavedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(nSignal);
    if (g_nWriteFd >= 0)
    {
        // A full pipe already holds a request to end; losing this one changes nothing.
        [[maybe_unused]] const ssize_t n = ::write(g_nWriteFd, &byte, 1);
    }
    errno = nSavedErrno;
}

bool OpenPipe(int (&fds)[2])
{
    // Non-blocking at both ends: a full pipe cannot hang the signal handler, and the reading loop
    // ends once the pipe is empty.
    return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
}

void ClosePipe()
{
    if (g_nWriteFd >= 0)
        ::close(g_nWriteFd);
    if (g_nReadFd >= 0)
        ::close(g_nReadFd);
    g_nWriteFd = -1;
    g_nReadFd = -1;
}

} // namespace

CTerminationSignals::CTerminationSignals(Handler handler, QObject* pParent)
    : QObject(pParent), m_handler(std::move(handler))
{
    int fds[2];
    if (g_nReadFd >= 0 || !OpenPipe(fds))
        return;
    // Both ends are stored before the handlers go in, so the first signal already finds the pipe.
    g_nReadFd = fds[0];
    g_nWriteFd = fds[1];

    struct sigaction action
    {
    };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);

    m_pNotifier = std::make_unique<QSocketNotifier>(g_nReadFd, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadPendingSignals(); });
    m_bActive = true;
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_bActive)
        return;
    // The old actions go back before the pipe is closed, so a later signal no longer leads to a
    // write into it.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    m_pNotifier.reset();
    ClosePipe();
}

void CTerminationSignals::ReadPendingSignals()
{
    unsigned char buffer[16];
    ssize_t n;
    while ((n = ::read(g_nReadFd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    {
        // After an interrupted read n is -1, so this loop does nothing and the read is tried
        // again.
        for (ssize_t i = 0; i < n; ++i)
        {
            if (m_handler)
                m_handler(buffer[i]);
        }
    }
}
