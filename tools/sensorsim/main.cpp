// tq7-sensorsim: one simulated sensor on a pseudo-terminal, for trying the program without
// hardware. It prints the terminal's path, keeps an optional stable link to it and runs until
// SIGINT or SIGTERM, then removes the link.

#include "tools/sensorsim/SensorSimulator.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <string>

namespace
{
void PrintUsage()
{
    // The text is a printf format, so a literal percent sign has to be doubled: "0.040 %%" prints
    // as "0.040 %". A single one in a new option's help would be read as a conversion with no
    // argument behind it.
    std::printf(
        "usage: tq7-sensorsim [--link PATH] [--address N] [--baud N] [--stator-id N]\n"
        "                     [--stator-rev N] [--pulses-code N] [--oem] [--mismatch] [--legacy-settings]\n"
        "                     [--multi-sensor] [--any-address] [--user-calib] [--channel-b-on-x]\n"
        "                     [--steady] [--stream-gap N] [--stream-repeat N] [--stream-lag N]\n"
        "                     [--refuse-start N] [--corrupt-answer N] [--rate-index N] [--serial N]\n"
        "                     [--stop-duration N | --stop-count N | --stop-over-a X] [--restart-delay MS]\n"
        "  --link PATH     keep a symbolic link PATH to the pseudo-terminal, e.g. /tmp/tq7-sim0\n"
        "  --address N     bus address of the sensor, 0..254 (default 1)\n"
        "  --baud N        answer only at this line rate, e.g. 230400 (default: any rate)\n"
        "  --stator-id N   stator ID of the status answer (default 5; 4, 5, 9 are compatible)\n"
        "  --stator-rev N  stator revision (default 6; below 6 is not compatible)\n"
        "  --pulses-code N the stator hardware's pulses code (default 3; 20 with --stator-id 9: an\n"
        "                  encoder that cannot zero its angle)\n"
        "  --oem           an OEM device (not compatible)\n"
        "  --mismatch      stator and rotor disagree (rotor 'Y' without a quadrature encoder)\n"
        "  --legacy-settings  measurement settings of an older program version (kind 1, bars\n"
        "                  hidden, no curve in the diagram) instead of current ones\n"
        "  --multi-sensor  a multi-sensor interface (stator header byte A 1)\n"
        "  --any-address   answer every destination address\n"
        "  --user-calib    the user calibration is in force (uncertainty 0.040 %%), not the factory\n"
        "                  one (0.025 %%)\n"
        "  --channel-b-on-x  the diagram settings the sensor keeps: channel B on the X axis, channel A\n"
        "                  on no axis\n"
        "  --steady        value answers keep their values (default: a load that rises and falls)\n"
        "  --stream-gap N  the measuring stream skips a sequence number at record N\n"
        "  --stream-repeat N  record N of the measuring stream is sent twice\n"
        "  --stream-lag N  record N carries the sequence number before its own\n"
        "  --refuse-start N  the first start of a measuring stream is refused with error N\n"
        "  --corrupt-answer N  answer N (counted from 1) goes out with a spoilt check byte\n"
        "  --rate-index N  the measure-rate index its software configuration keeps, 0..19\n"
        "                  (default 9: 50/s; 8 is 100/s, 13 is 10/s)\n"
        "  --serial N      the serial number of its stator header, 1..2147483647 (default 123456)\n"
        "  --stop-duration N  the measurement settings it keeps end a run after N seconds\n"
        "                  (default: no stop condition)\n"
        "  --stop-count N  the measurement settings it keeps end a run after N values\n"
        "  --stop-over-a X the measurement settings it keeps end a run where channel A rises over X\n"
        "                  (in channel A's unit); one stop condition at most\n"
        "  --restart-delay MS  a restart it is told to make (after a filter or calibration write)\n"
        "                  takes MS milliseconds before it announces it; it hears nothing meanwhile\n"
        "                  (default 200)\n"
        "Let the program list the port with\n"
        "  TQ7_EXTRA_PORTS='PATH=Tervik USB sensor interface port'\n");
}

// Writes byAddress only when the whole text is a number 0..254; on failure the caller's value
// stays as it was.
bool ParseAddress(const char* pszText, uint8_t& byAddress)
{
    char* pszEnd = nullptr;
    // Base 0 lets the prefix choose the notation: "16" and "0x10" both give 16, while "010" is
    // octal and gives 8.
    const long lValue = std::strtol(pszText, &pszEnd, 0);
    // pszEnd still at the start means no digits were found, as with "" or "abc"; a character left
    // at pszEnd means trailing text, as in "12x". The range test runs on the long, before the cast
    // to a byte could wrap 256 to 0.
    if (pszEnd == pszText || *pszEnd != '\0' || lValue < 0 || lValue > 254)
    {
        return false;
    }
    byAddress = static_cast<uint8_t>(lValue);
    return true;
}
} // namespace

// Reads all options before anything starts, then serves until a signal comes. The exit code is 0
// after help or a normal stop, 1 when the simulator cannot start and 2 for bad arguments.
int main(int argc, char** argv)
{
    SSimSensorSettings settings;
    std::string strLink;
    bool bRisingLoad = true;
    SSimStreamFaults faults;
    int iCorruptAnswer = 0;
    // Optional because 0 ms is a valid request: only an option that was given replaces the
    // simulator's own delay.
    std::optional<std::chrono::milliseconds> optRestartDelay;
    // Arguments are handled from left to right. A repeated value option overwrites the earlier
    // one, and --help counts only if no bad argument came before it.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            PrintUsage();
            return 0;
        }
        // An option that takes a value matches only if another argument follows. "--link" as the
        // last word therefore falls through every branch and is reported as an unknown argument.
        if (arg == "--link" && i + 1 < argc)
        {
            // The pre-increment consumes the value, so the loop goes on behind it. Whatever
            // follows is taken, even a word that starts with dashes.
            strLink = argv[++i];
        }
        else if (arg == "--address" && i + 1 < argc)
        {
            if (!ParseAddress(argv[++i], settings.byAddress))
            {
                // i already points at the value here, so the message quotes the rejected text and
                // not the option.
                std::fprintf(stderr, "tq7-sensorsim: address must be a number 0..254, not \"%s\"\n", argv[i]);
                return 2;
            }
        }
        else if ((arg == "--baud" || arg == "--stator-id" || arg == "--stator-rev" ||
                  arg == "--pulses-code" || arg == "--rate-index" || arg == "--stop-duration" ||
                  arg == "--stop-count") &&
                 i + 1 < argc)
        {
            char* pszEnd = nullptr;
            const long lValue = std::strtol(argv[++i], &pszEnd, 0);
            // Each limit keeps the later cast lossless. The final 255 serves the options stored in
            // a byte, and an option newly added to this branch gets it too unless it has its own
            // case.
            const long lMax = arg == "--baud"            ? 4000000
                              : arg == "--rate-index"    ? 19
                              : arg == "--stop-duration" ? 1000000000
                              : arg == "--stop-count"    ? 1000000000
                                                         : 255;
            // A number too large for a long comes back from strtol as LONG_MAX, which is above
            // every limit here and so is refused as well.
            if (pszEnd == argv[i] || *pszEnd != '\0' || lValue < 0 || lValue > lMax)
            {
                std::fprintf(stderr, "tq7-sensorsim: %s needs a number 0..%ld, not \"%s\"\n", arg.c_str(),
                             lMax, argv[i]);
                return 2;
            }
            // The last else stands for --stator-rev. A name added to the condition above without
            // its own case here would silently change the stator revision.
            if (arg == "--baud")
                settings.iBaudRate = static_cast<int>(lValue);
            else if (arg == "--stator-id")
                settings.byStatorId = static_cast<uint8_t>(lValue);
            else if (arg == "--pulses-code")
                settings.byPulsesCode = static_cast<uint8_t>(lValue);
            else if (arg == "--rate-index")
                settings.iRateIndex = static_cast<int32_t>(lValue);
            else if (arg == "--stop-duration")
                settings.uStopSeconds = static_cast<uint32_t>(lValue);
            else if (arg == "--stop-count")
                settings.uStopCount = static_cast<uint32_t>(lValue);
            else
                settings.byStatorRev = static_cast<uint8_t>(lValue);
        }
        else if (arg == "--stop-over-a" && i + 1 < argc)
        {
            char* pszEnd = nullptr;
            const double dValue = std::strtod(argv[++i], &pszEnd);
            // The comparison is negated so that "nan" is refused too: any comparison with NaN is
            // false. "inf" fails it as well, and the bound of 1e30 lies well inside the range of
            // float, so the cast below stays finite.
            if (pszEnd == argv[i] || *pszEnd != '\0' || !(std::fabs(dValue) < 1e30))
            {
                std::fprintf(stderr, "tq7-sensorsim: --stop-over-a needs a number, not \"%s\"\n", argv[i]);
                return 2;
            }
            // Held as an optional, so a threshold of 0 is a real stop condition, unlike a 0 for
            // --stop-duration or --stop-count.
            settings.optStopOverA = static_cast<float>(dValue);
        }
        else if (arg == "--serial" && i + 1 < argc)
        {
            char* pszEnd = nullptr;
            const long lValue = std::strtol(argv[++i], &pszEnd, 0);
            if (pszEnd == argv[i] || *pszEnd != '\0' || lValue < 1 || lValue > 0x7FFFFFFF)
            {
                std::fprintf(stderr, "tq7-sensorsim: --serial needs a number 1..2147483647, not \"%s\"\n",
                             argv[i]);
                return 2;
            }
            settings.iSerialNumber = static_cast<int32_t>(lValue);
        }
        else if (arg == "--oem")
            settings.byOem = 1;
        else if (arg == "--mismatch")
            settings.bStatorRotorMismatch = true;
        else if (arg == "--legacy-settings")
            settings.bLegacySettings = true;
        else if (arg == "--multi-sensor")
            settings.bMultiSensorInterface = true;
        else if (arg == "--any-address")
            settings.bAnswerEveryAddress = true;
        else if (arg == "--user-calib")
            settings.bUserCalibInForce = true;
        else if (arg == "--channel-b-on-x")
            settings.bChannelBOnX = true;
        else if (arg == "--steady")
            bRisingLoad = false;
        else if ((arg == "--stream-gap" || arg == "--stream-repeat" || arg == "--stream-lag" ||
                  arg == "--refuse-start" || arg == "--corrupt-answer" || arg == "--restart-delay") &&
                 i + 1 < argc)
        {
            char* pszEnd = nullptr;
            const long lValue = std::strtol(argv[++i], &pszEnd, 0);
            // 255 because the refusal code is stored in a byte; 600000 ms allows a delay of up to
            // ten minutes; the remaining limit fits an int.
            const long lMax = arg == "--refuse-start" ? 255 : arg == "--restart-delay" ? 600000 : 1000000000;
            if (pszEnd == argv[i] || *pszEnd != '\0' || lValue < 0 || lValue > lMax)
            {
                std::fprintf(stderr, "tq7-sensorsim: %s needs a number 0..%ld, not \"%s\"\n", arg.c_str(),
                             lMax, argv[i]);
                return 2;
            }
            // As above, the last else belongs to one option, here --refuse-start, so every other
            // name in the condition needs its own case.
            if (arg == "--stream-gap")
                faults.iGapAt = static_cast<int>(lValue);
            else if (arg == "--stream-repeat")
                faults.iRepeatAt = static_cast<int>(lValue);
            else if (arg == "--stream-lag")
                faults.iLagAt = static_cast<int>(lValue);
            else if (arg == "--corrupt-answer")
                iCorruptAnswer = static_cast<int>(lValue);
            else if (arg == "--restart-delay")
                optRestartDelay = std::chrono::milliseconds(lValue);
            else
                faults.byRefuse = static_cast<uint8_t>(lValue);
        }
        else
        {
            // The message goes to stderr, while the usage text after it goes to stdout.
            std::fprintf(stderr, "tq7-sensorsim: unknown argument \"%s\"\n", arg.c_str());
            PrintUsage();
            return 2;
        }
    }

    // Each test counts as 0 or 1, so the sum is the number of stop conditions in force.
    // "--stop-duration 10 --stop-count 5" gives 2 and is refused; "--stop-duration 0 --stop-count
    // 5" gives 1 and passes, since 0 means no condition.
    if ((settings.uStopSeconds != 0) + (settings.uStopCount != 0) + settings.optStopOverA.has_value() > 1)
    {
        std::fprintf(stderr, "tq7-sensorsim: give one of --stop-duration, --stop-count and --stop-over-a\n");
        return 2;
    }

    // The signals are taken by sigwait below; blocked before the serving thread starts, they can
    // never interrupt it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits this mask. A signal that arrives while the simulator is starting stays
    // pending until sigwait takes it, so the orderly stop below still runs.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CSensorSimulator simulator(settings);
    simulator.SetRisingLoad(bRisingLoad);
    simulator.SetStreamFaults(faults);
    // Answers are counted from 1, so the default 0 names none of them.
    simulator.CorruptReplyAt(iCorruptAnswer);
    if (optRestartDelay)
        simulator.SetRestartDelay(*optRestartDelay);
    std::string error;
    if (!simulator.Start(&error, strLink))
    {
        std::fprintf(stderr, "tq7-sensorsim: cannot start: %s\n", error.c_str());
        return 1;
    }
    // The path stands alone on the first line, so a script can read it without parsing.
    std::printf("%s\n", simulator.SlavePath().c_str());
    if (!strLink.empty())
    {
        std::printf("link %s -> %s\n", strLink.c_str(), simulator.SlavePath().c_str());
    }
    std::printf("sensor at address %d; stop with Ctrl+C\n", settings.byAddress);
    // Output to a pipe or file is buffered in full, and the program now blocks; without the flush
    // a waiting script would not see the path until the exit.
    std::fflush(stdout);

    int iSignal = 0;
    // Sleeps until one of the two signals is pending and takes it without a handler, so the code
    // below runs as ordinary code on the main thread.
    sigwait(&signals, &iSignal);
    simulator.Stop();
    // The set holds only two signals, so one that is not SIGINT is SIGTERM.
    std::printf("stopped (%s)\n", iSignal == SIGINT ? "SIGINT" : "SIGTERM");
    return 0;
}
