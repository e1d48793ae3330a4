// tq7-sensorsim: one simulated sensor on a pseudo-terminal, for trying the program without
// hardware. It prints the terminal's path, keeps an optional stable link to it and runs until
// SIGINT or SIGTERM, then removes the link.

#include "tools/sensorsim/SensorSimulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

namespace
{
void PrintUsage()
{
    std::printf("usage: tq7-sensorsim [--link PATH] [--address N]\n"
                "  --link PATH    keep a symbolic link PATH to the pseudo-terminal, e.g. /tmp/tq7-sim0\n"
                "  --address N    bus address of the sensor, 0..254 (default 1)\n"
                "Let the program list the port with\n"
                "  TQ7_EXTRA_PORTS='PATH=Tervik USB sensor interface port'\n");
}

bool ParseAddress(const char* pszText, uint8_t& byAddress)
{
    char* pszEnd = nullptr;
    const long lValue = std::strtol(pszText, &pszEnd, 0);
    if (pszEnd == pszText || *pszEnd != '\0' || lValue < 0 || lValue > 254)
    {
        return false;
    }
    byAddress = static_cast<uint8_t>(lValue);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    SSimSensorSettings settings;
    std::string strLink;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            PrintUsage();
            return 0;
        }
        if (arg == "--link" && i + 1 < argc)
        {
            strLink = argv[++i];
        }
        else if (arg == "--address" && i + 1 < argc)
        {
            if (!ParseAddress(argv[++i], settings.byAddress))
            {
                std::fprintf(stderr, "tq7-sensorsim: address must be a number 0..254, not \"%s\"\n", argv[i]);
                return 2;
            }
        }
        else
        {
            std::fprintf(stderr, "tq7-sensorsim: unknown argument \"%s\"\n", arg.c_str());
            PrintUsage();
            return 2;
        }
    }

    // The signals are taken by sigwait below; blocked before the serving thread starts, they can
    // never interrupt it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CSensorSimulator simulator(settings);
    std::string error;
    if (!simulator.Start(&error, strLink))
    {
        std::fprintf(stderr, "tq7-sensorsim: cannot start: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", simulator.SlavePath().c_str());
    if (!strLink.empty())
    {
        std::printf("link %s -> %s\n", strLink.c_str(), simulator.SlavePath().c_str());
    }
    std::printf("sensor at address %d; stop with Ctrl+C\n", settings.byAddress);
    std::fflush(stdout);

    int iSignal = 0;
    sigwait(&signals, &iSignal);
    simulator.Stop();
    std::printf("stopped (%s)\n", iSignal == SIGINT ? "SIGINT" : "SIGTERM");
    return 0;
}
