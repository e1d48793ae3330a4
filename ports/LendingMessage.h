#pragma once
// The messages two running instances exchange to lend a port (see CInterProcCommPortBorrow): the
// borrower asks (Query), the lender answers (Reply), the borrower gives the port back (Return).
// Each carries the sender's endpoint, so an answer can go back to it and an instance can tell its
// own broadcasts, a free parameter that a reply returns unchanged, and the port name.
//
// Wire layout (one datagram), multi-byte values little-endian:
//   @0 "TQ7L"  @4 version 1  @5 type 1..3  @6 sender length s (1..255)  @7 sender (s bytes)
//   @7+s parameter (8 bytes, signed)  @15+s name length n (2 bytes, 0..1023)  @17+s name (n bytes)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class ELendingMessage : uint8_t
{
    Query = 1,
    Reply = 2,
    Return = 3
};

struct SLendingMessage
{
    ELendingMessage eType = ELendingMessage::Query;
    std::string strSender; // the sender's endpoint name
    int64_t nParam = 0;
    std::string strPortName;

    bool operator==(const SLendingMessage&) const = default;
};

// The longest port name a message carries (the name block of the original exchange held 1024
// bytes with its terminating zero).
inline constexpr size_t LENDING_MAX_NAME = 1023;
inline constexpr size_t LENDING_MAX_MESSAGE = 17 + 255 + LENDING_MAX_NAME;

// Empty when the sender is no plain endpoint name (letters, digits, "-", "_", "." not first) or the
// name is too long.
std::vector<uint8_t> EncodeLendingMessage(const SLendingMessage& message);
// None for anything that is not exactly one well-formed message.
std::optional<SLendingMessage> DecodeLendingMessage(std::span<const uint8_t> bytes);
