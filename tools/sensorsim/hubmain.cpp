// tq7-hubsim: a simulated multi-sensor interface with N sub-units, one pseudo-terminal each,
// served until SIGINT or SIGTERM. Prints one pseudo-terminal path per line, sub-unit 0 (the master)
// first.

#include "tools/sensorsim/SimHub.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <pthread.h>

namespace
{
void PrintUsage()
{
    // The text is itself the format string, so a percent sign in it must be doubled. The number
    // ranges it names are enforced in main and have to change together with it.
    std::fprintf(stderr,
                 "usage: tq7-hubsim [--units N] [--serial N] [--encoder-pairs] [--encoder-pulses-code N]\n"
                 "                  [--link-prefix PATH] [--out-of-step N] [--announce-restart]\n"
                 "                  [--user-calib] [--late-first-answer]\n"
                 "  --units N          sub-units, 1..4 (default 2)\n"
                 "  --encoder-pairs    sub-units 2 and 4 are quadrature encoders beside torque sensors\n"
                 "  --encoder-pulses-code N  the encoders' stator pulses code (default 3)\n"
                 "  --serial N         the interface's serial number (default 0x123456; 0 or\n"
                 "                     0xFFFFFFFF: none assigned yet)\n"
                 "  --link-prefix PATH keep symbolic links PATH0, PATH1, ... to the pseudo-terminals\n"
                 "  --out-of-step N    in the first measuring stream, the last sub-unit's record of\n"
                 "                     round N carries a sequence number out of step\n"
                 "  --announce-restart a sub-unit told to restart announces that it is back, as a\n"
                 "                     sensor does (without it the sub-units restart silently)\n"
                 "  --user-calib       the sub-units' user calibration is in force (uncertainty\n"
                 "                     0.040 %%), not the factory one (0.025 %%)\n"
                 "  --late-first-answer each sub-unit's first answer comes late, together with its\n"
                 "                     answer to the next request (as on a busy machine)\n");
}

// Accepts a whole argument only: "3x" and an empty string fail. Base 0 takes the notation from the
// prefix, so 0x10 is 16 and 010 is 8. A number too large for long is clamped by strtol and then
// fails the range check as long as lMax is below that limit. rValue is overwritten even when the
// result is false.
bool ParseNumber(const char* psz, long lMin, long lMax, long& rValue)
{
    char* pszEnd = nullptr;
    rValue = std::strtol(psz, &pszEnd, 0);
    return pszEnd != psz && *pszEnd == '\0' && rValue >= lMin && rValue <= lMax;
}
} // namespace

int main(int argc, char** argv)
{
    SSimHubSettings settings;
    std::string strPrefix;
    long lOutOfStep = -1;
    // A known option with a missing or out-of-range number matches no branch and ends in the usage
    // text, so "--units 5" is treated like an unknown option.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        long lValue = 0;
        if (arg == "--units" && i + 1 < argc && ParseNumber(argv[i + 1], 1, 4, lValue))
        {
            settings.nUnits = static_cast<int>(lValue);
            ++i;
        }
        else if (arg == "--serial" && i + 1 < argc && ParseNumber(argv[i + 1], 0, 0xFFFFFFFFL, lValue))
        {
            // Goes through the unsigned type to keep the 32 bits as given: 0xFFFFFFFF is stored as
            // -1.
            settings.iSerialNumber = static_cast<int32_t>(static_cast<uint32_t>(lValue));
            ++i;
        }
        else if (arg == "--user-calib")
            settings.bUserCalibInForce = true;
        else if (arg == "--late-first-answer")
            settings.bLateFirstAnswer = true;
        else if (arg == "--announce-restart")
            settings.bAnnounceRestart = true;
        else if (arg == "--encoder-pairs")
            settings.bEncoderPairs = true;
        else if (arg == "--encoder-pulses-code" && i + 1 < argc && ParseNumber(argv[i + 1], 0, 255, lValue))
        {
            settings.byEncoderPulsesCode = static_cast<uint8_t>(lValue);
            ++i;
        }
        else if (arg == "--link-prefix" && i + 1 < argc)
            strPrefix = argv[++i];
        else if (arg == "--out-of-step" && i + 1 < argc && ParseNumber(argv[i + 1], 1, 1000000, lValue))
        {
            lOutOfStep = lValue;
            ++i;
        }
        else
        {
            PrintUsage();
            // Asking for help counts as success; a wrong command line exits with 2, which sets it
            // apart from the 1 of a failed start.
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before the hub is created: threads inherit the mask of the thread that starts
    // them, and sigwait below needs both signals blocked. Unblocked, a signal would end the
    // process at once and leave the links behind.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CSimHub hub(settings);
    std::string error;
    if (!hub.Start(&error))
    {
        std::fprintf(stderr, "tq7-hubsim: cannot start: %s\n", error.c_str());
        return 1;
    }
    // Set before the paths are printed, so a program that learns its path from the output cannot
    // start the first stream ahead of it.
    if (lOutOfStep > 0)
        hub.SendOutOfStep(hub.Units() - 1, static_cast<int>(lOutOfStep));
    std::vector<std::string> astrLinks;
    for (int i = 0; i < hub.Units(); ++i)
    {
        std::printf("%s\n", hub.SlavePath(i).c_str());
        if (!strPrefix.empty())
        {
            const std::string strLink = strPrefix + std::to_string(i);
            std::error_code ec;
            // create_symlink fails on an existing name, such as a link left by an earlier run. The
            // result of the removal is not looked at, because the next call sets ec anew.
            std::filesystem::remove(strLink, ec);
            std::filesystem::create_symlink(hub.SlavePath(i), strLink, ec);
            // A failed link is reported but does not stop the simulator; only links made here are
            // remembered for removal at the end.
            if (ec)
                std::fprintf(stderr, "tq7-hubsim: cannot link %s: %s\n", strLink.c_str(),
                             ec.message().c_str());
            else
                astrLinks.push_back(strLink);
        }
    }
    std::printf("%d sub-units at address 1; stop with Ctrl+C\n", hub.Units());
    // Output into a pipe is buffered in full, so without the flush a script reading the paths
    // would wait while this process sleeps in sigwait.
    std::fflush(stdout);

    int iSignal = 0;
    sigwait(&signals, &iSignal);
    hub.Stop();
    for (const std::string& strLink : astrLinks)
    {
        // A link that is already gone or cannot be removed does not change the exit code.
        std::error_code ec;
        std::filesystem::remove(strLink, ec);
    }
    return 0;
}
