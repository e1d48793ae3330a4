/*
 * Converts lending messages to and from their byte form: four magic bytes, version, type, sender
 * length, sender, an eight-byte parameter, a two-byte port name length and the port name. Numbers
 * go low byte first whatever the machine's own order. Both directions check the sender name and
 * the port name's length, and a message that fails yields an empty result.
 */
#include "ports/LendingMessage.h"

#include <algorithm>

namespace
{
constexpr uint8_t kMagic[4] = {'T', 'Q', '7', 'L'};
constexpr uint8_t kVersion = 1;

// The sender names an endpoint file of the lending folder that a reply is sent to: a plain file
// name, never a path.
bool IsEndpointName(const std::string& strName)
{
    // The length must fit the single byte it is sent in. Refusing a leading dot also rules out "."
    // and "..".
    if (strName.empty() || strName.size() > 255 || strName[0] == '.')
        return false;
    for (const char c : strName)
    {
        const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '-' || c == '_' || c == '.';
        if (!bOk)
            return false;
    }
    return true;
}
} // namespace

std::vector<uint8_t> EncodeLendingMessage(const SLendingMessage& message)
{
    if (!IsEndpointName(message.strSender) || message.strPortName.size() > LENDING_MAX_NAME)
        return {};
    // Sized once: the head, the sender's name, the parameter, the port name's length and the name.
    std::vector<uint8_t> bytes;
    bytes.reserve(7 + message.strSender.size() + 8 + 2 + message.strPortName.size());
    bytes.insert(bytes.end(), kMagic, kMagic + 4);
    bytes.push_back(kVersion);
    bytes.push_back(static_cast<uint8_t>(message.eType));
    bytes.push_back(static_cast<uint8_t>(message.strSender.size()));
    bytes.insert(bytes.end(), message.strSender.begin(), message.strSender.end());
    // As unsigned, a negative parameter keeps its bit pattern through the shifts. 258 is sent as
    // 2, 1 and six zeros.
    const auto uParam = static_cast<uint64_t>(message.nParam);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(uParam >> (8 * i)));
    bytes.push_back(static_cast<uint8_t>(message.strPortName.size() & 0xFF));
    bytes.push_back(static_cast<uint8_t>(message.strPortName.size() >> 8));
    bytes.insert(bytes.end(), message.strPortName.begin(), message.strPortName.end());
    return bytes;
}

std::optional<SLendingMessage> DecodeLendingMessage(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 7 || !std::equal(kMagic, kMagic + 4, bytes.begin()) || bytes[4] != kVersion ||
        bytes[5] < 1 || bytes[5] > 3)
        return std::nullopt;
    SLendingMessage message;
    message.eType = static_cast<ELendingMessage>(bytes[5]);
    const size_t nSender = bytes[6];
    // 17 is the seven-byte head, the parameter and the name length, so the fixed-position reads
    // below stay inside the data.
    if (nSender == 0 || bytes.size() < 17 + nSender)
        return std::nullopt;
    message.strSender.assign(bytes.begin() + 7, bytes.begin() + 7 + static_cast<std::ptrdiff_t>(nSender));
    uint64_t uParam = 0;
    for (int i = 0; i < 8; ++i)
        uParam |= static_cast<uint64_t>(bytes[7 + nSender + i]) << (8 * i);
    message.nParam = static_cast<int64_t>(uParam);
    const size_t nName = bytes[15 + nSender] | (static_cast<size_t>(bytes[16 + nSender]) << 8);
    // The size must match exactly, so cut-off messages and trailing bytes are refused: sender
    // "4321-1.lend" with port "COM3" needs 17 + 11 + 4 = 32 bytes.
    if (nName > LENDING_MAX_NAME || bytes.size() != 17 + nSender + nName ||
        !IsEndpointName(message.strSender))
        return std::nullopt;
    message.strPortName.assign(bytes.begin() + 17 + static_cast<std::ptrdiff_t>(nSender), bytes.end());
    return message;
}
