// tq7-modulepeer: the Ethernet module's set-up port on 127.0.0.1, for trying the module dialog
// without a module. Usage: tq7-modulepeer [--port N] [--brackets] [--restart-ms N]
#include "tools/modulepeer/ModulePeer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
// A signal handler may portably write only a type like this one, so OnSignal just sets it and main
// does the stopping.
volatile std::sig_atomic_t g_bStop = 0;
void OnSignal(int)
{
    g_bStop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    SModulePeerSettings settings;
    unsigned long uPort = 9999;
    for (int i = 1; i < argc; ++i)
    {
        // An option given last without its value fails this test and ends in the usage message.
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            uPort = std::strtoul(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--brackets") == 0)
            settings.bBracketPrompts = true;
        else if (std::strcmp(argv[i], "--restart-ms") == 0 && i + 1 < argc)
            settings.restart = std::chrono::milliseconds(std::strtol(argv[++i], nullptr, 10));
        else
        {
            std::fprintf(stderr, "usage: %s [--port N] [--brackets] [--restart-ms N]\n", argv[0]);
            return 2;
        }
    }
    // Checked before the cast, which would turn 65536 into 0 and so into a port the system picks.
    if (uPort > 65535)
    {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    CModulePeer peer(settings);
    std::string strError;
    if (!peer.Start(&strError, static_cast<uint16_t>(uPort)))
    {
        std::fprintf(stderr, "tq7-modulepeer: %s\n", strError.c_str());
        return 1;
    }
    // Prints the port in use, which differs from the argument when that was 0. The flush gets the
    // line out at once even when stdout is a pipe.
    std::printf("tq7-modulepeer: set-up port on 127.0.0.1:%u\n", static_cast<unsigned>(peer.Port()));
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (g_bStop == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.Stop();
    return 0;
}
