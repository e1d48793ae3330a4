// The lending message decoder: any bytes are either refused or one well-formed message that encodes
// back to exactly those bytes.

#include "ports/LendingMessage.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::optional<SLendingMessage> message = DecodeLendingMessage({pData, nSize});
    if (!message)
        return 0;
    const std::vector<uint8_t> encoded = EncodeLendingMessage(*message);
    if (encoded != std::vector<uint8_t>(pData, pData + nSize))
    {
        std::fprintf(stderr, "a decoded message does not encode back to its bytes\n");
        std::abort();
    }
    if (message->strSender.empty() || message->strSender[0] == '.' ||
        message->strSender.find('/') != std::string::npos || message->strPortName.size() > LENDING_MAX_NAME)
    {
        std::fprintf(stderr, "a message with a sender or name it must not have was taken\n");
        std::abort();
    }
    return 0;
}
