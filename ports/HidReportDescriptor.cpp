/*
 * Walks a HID report descriptor item by item and sums up its usages, report lengths and
 * collections. Global items change the current state, local usages gather until the next main
 * item, and main items use both: they add bits to a report or open and close a collection. The
 * bits are counted per kind and report id, and the largest report of a kind gives its length at
 * the end. Everything is built in a local result that reaches the caller only after the last
 * check.
 */
#include "ports/HidReportDescriptor.h"

#include <map>

namespace
{
// Item types and tags of the short items that matter here.
constexpr int kTypeMain = 0;
constexpr int kTypeGlobal = 1;
constexpr int kTypeLocal = 2;

constexpr int kMainInput = 0x8;
constexpr int kMainOutput = 0x9;
constexpr int kMainCollection = 0xA;
constexpr int kMainFeature = 0xB;
constexpr int kMainEndCollection = 0xC;

constexpr int kGlobalUsagePage = 0x0;
constexpr int kGlobalReportSize = 0x7;
constexpr int kGlobalReportId = 0x8;
constexpr int kGlobalReportCount = 0x9;
constexpr int kGlobalPush = 0xA;
constexpr int kGlobalPop = 0xB;

constexpr int kLocalUsage = 0x0;

constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr uint64_t kMaxReportBits = 8ull * 0xFFFE; // a length must fit 16 bits with its id byte

// The part of the global state that is needed here. Push and Pop save and restore it as a whole,
// report id included.
struct SGlobals
{
    uint32_t uUsagePage = 0;
    uint32_t uReportSize = 0;
    uint32_t uReportCount = 0;
    uint32_t uReportId = 0;
};
} // namespace

bool ParseHidReportDescriptor(std::span<const uint8_t> descriptor, SHidCaps& caps)
{
    SHidCaps result;
    SGlobals globals;
    std::vector<SGlobals> stack;
    std::vector<uint32_t> usages; // local usages since the last main item (page in the high half)
    std::vector<int> open;        // indexes of the open collections
    // Bits of each report, by kind (0 input, 1 output, 2 feature) and report id.
    std::map<uint32_t, uint64_t> bits[3];
    bool bTopSeen = false;

    size_t i = 0;
    while (i < descriptor.size())
    {
        const uint8_t prefix = descriptor[i];
        // Has to be tested before the short item decoding, which would read 0xFE as an item with
        // two data bytes. A long item is the prefix, a length byte, a tag byte and then the data,
        // hence 3 + nLength.
        if (prefix == kLongItemPrefix)
        {
            if (i + 2 >= descriptor.size())
                return false;
            const size_t nLength = descriptor[i + 1];
            if (i + 3 + nLength > descriptor.size())
                return false;
            i += 3 + nLength;
            continue;
        }
        // The low two bits give the data size, where 3 stands for 4 bytes; the next two give the
        // type and the high four the tag. The bytes 0x75 0x08 are thus one data byte, type 1, tag
        // 7: a report size of 8 bits.
        const size_t nSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + nSize > descriptor.size())
            return false;
        // Data bytes come lowest first; an item without data has the value 0.
        uint32_t uValue = 0;
        for (size_t b = 0; b < nSize; ++b)
            uValue |= static_cast<uint32_t>(descriptor[i + 1 + b]) << (8 * b);
        const int nType = (prefix >> 2) & 3;
        const int nTag = prefix >> 4;
        i += 1 + nSize;

        if (nType == kTypeGlobal)
        {
            switch (nTag)
            {
            case kGlobalUsagePage:
                globals.uUsagePage = uValue;
                break;
            case kGlobalReportSize:
                globals.uReportSize = uValue;
                break;
            case kGlobalReportCount:
                globals.uReportCount = uValue;
                break;
            case kGlobalReportId:
                if (uValue == 0 || uValue > 255)
                    return false; // id 0 is reserved for "no ids"
                globals.uReportId = uValue;
                result.bNumberedReports = true;
                break;
            case kGlobalPush:
                stack.push_back(globals);
                break;
            case kGlobalPop:
                if (stack.empty())
                    return false;
                globals = stack.back();
                stack.pop_back();
                break;
            default:
                break;
            }
            continue;
        }
        if (nType == kTypeLocal)
        {
            // A 4-byte usage brings its own page in the high half; a shorter one gets the current
            // page. Usage 2 on page 0x8C becomes 0x008C0002.
            if (nTag == kLocalUsage)
                usages.push_back(nSize == 4 ? uValue : (globals.uUsagePage << 16) | (uValue & 0xFFFF));
            continue;
        }
        if (nType != kTypeMain)
            continue;
        switch (nTag)
        {
        case kMainInput:
        case kMainOutput:
        case kMainFeature:
        {
            const int nKind = nTag == kMainInput ? 0 : nTag == kMainOutput ? 1 : 2;
            // Fields of one report may be spread over several main items, so their bits add up
            // under the same id. Reports without ids gather under 0.
            uint64_t& nBits = bits[nKind][globals.uReportId];
            // The product is formed in 64 bits, and the sum before it is at most kMaxReportBits,
            // so the addition cannot wrap before the check.
            nBits += static_cast<uint64_t>(globals.uReportSize) * globals.uReportCount;
            if (nBits > kMaxReportBits)
                return false;
            break;
        }
        case kMainCollection:
        {
            // The first usage names the collection; without one it gets the current page and usage
            // 0.
            const uint32_t uUsage = usages.empty() ? (globals.uUsagePage << 16) : usages.front();
            SHidCollection collection;
            collection.usUsagePage = static_cast<uint16_t>(uUsage >> 16);
            collection.usUsage = static_cast<uint16_t>(uUsage & 0xFFFF);
            collection.byType = static_cast<uint8_t>(uValue);
            collection.nParent = open.empty() ? -1 : open.back();
            // Only the first top-level collection sets the usage of the device; later ones are
            // just listed.
            if (open.empty() && !bTopSeen)
            {
                result.UsagePage = collection.usUsagePage;
                result.Usage = collection.usUsage;
                bTopSeen = true;
            }
            // The size before push_back is the index the new collection is about to get, which its
            // children will store as nParent.
            open.push_back(static_cast<int>(result.collections.size()));
            result.collections.push_back(collection);
            break;
        }
        case kMainEndCollection:
            if (open.empty())
                return false;
            open.pop_back();
            break;
        default:
            break;
        }
        usages.clear(); // local items last until the next main item
    }
    if (!open.empty())
        return false;

    // In the same order as the kinds in bits, since nKind indexes both.
    uint16_t* lengths[3] = {&result.InputReportByteLength, &result.OutputReportByteLength,
                            &result.FeatureReportByteLength};
    for (int nKind = 0; nKind < 3; ++nKind)
    {
        // Rounds the largest report up to whole bytes and adds the id byte: 10 bits give (10 + 7)
        // / 8 + 1 = 3. At the limit of 0xFFFE data bytes the result is 0xFFFF, which still fits.
        uint64_t nLargest = 0;
        for (const auto& [uId, nBits] : bits[nKind])
            nLargest = nBits > nLargest ? nBits : nLargest;
        *lengths[nKind] = nLargest == 0 ? 0 : static_cast<uint16_t>((nLargest + 7) / 8 + 1);
    }
    caps = std::move(result);
    return true;
}
