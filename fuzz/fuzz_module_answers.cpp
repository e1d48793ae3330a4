// The Ethernet module's answers on its set-up port: the greeting and each menu step read from
// whatever the module sends, in chunks as the network delivers them. Every step ends (answered,
// given up or failed) and nothing the module sends is read out of bounds.
//
// Input: chunks, each a length byte and that many bytes; they arrive one per read, then the module
// closes the connection.

#include "sensorpages/SetDefaults.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    int aiSocket[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, aiSocket) != 0)
        return 0;
    // The chunks wait in the socket's queue; a larger input than it holds is cut.
    size_t nQueued = 0;
    for (size_t i = 0; i < nSize && nQueued < 48 * 1024;)
    {
        const size_t nChunk = std::min<size_t>(pData[i], nSize - i - 1);
        if (::send(aiSocket[0], pData + i + 1, nChunk, MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
            break;
        nQueued += nChunk + 64;
        i += 1 + nChunk;
    }
    ::shutdown(aiSocket[0], SHUT_WR);

    SXpicoTiming timing;
    timing.iConnectTimeoutMs = 0;
    timing.iReadTimeoutMs = 0;
    timing.iBannerRetryMs = 0;
    timing.iCommandPauseMs = 0;
    timing.iEmptyReadPauseMs = 0;
    timing.iAnswerPauseMs = 0;
    timing.iSection5PauseMs = 0;
    timing.iRebootRetryMs = 0;
    timing.iRebootAttempts = 1;
    CSetDefaults client;
    client.SetTiming(timing);
    std::string strMessages;
    client.SetMessageSink([&strMessages](const std::string& strText) { strMessages += strText; });
    client.AdoptSocket(aiSocket[1]);
    client.ReadGreeting();
    for (int iList = CSetDefaults::XPICO_LIST_MENU; iList < CSetDefaults::XPICO_LIST_COUNT; ++iList)
    {
        const int iResult = client.ReadAnswers(iList);
        if (iResult != 0 && iResult != CSetDefaults::READ_GAVE_UP && iResult != CSetDefaults::READ_FAILED)
        {
            std::fprintf(stderr, "a step ended with %d\n", iResult);
            std::abort();
        }
        CSetDefaults::FormatSetupErrorText(iResult);
    }
    client.CloseXpicoSocket();
    ::close(aiSocket[0]);
    return 0;
}
