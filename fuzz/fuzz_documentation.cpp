// The documentation settings record as stored in the settings: a record is taken whole, only when
// every option is one the page offers, and then gives back exactly its bytes; anything else leaves
// the defaults.

#include "output/DocumentationSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void Fail(const char* pszWhat)
{
    std::fprintf(stderr, "%s\n", pszWhat);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 2)
        return 0;
    const bool bSameVersion = (pData[0] & 1) != 0;
    const int iLanguage = 1000 * ((pData[0] >> 1) % 4);
    ++pData;
    --nSize;
    // The record, then the texts beside it, separated by zero bytes.
    const size_t nRecord = std::min<size_t>(nSize, SDocumentationRecord::BYTES);
    const std::span<const uint8_t> record(pData, nSize == SDocumentationRecord::BYTES + 1 ? nSize : nRecord);
    const char* pText = reinterpret_cast<const char*>(pData + nRecord);
    const char* pEnd = reinterpret_cast<const char*>(pData + nSize);
    const auto readText = [&pText, pEnd](const char*, QString& strValue)
    {
        if (pText >= pEnd)
            return false;
        const char* pStop =
            static_cast<const char*>(std::memchr(pText, 0, static_cast<size_t>(pEnd - pText)));
        if (pStop == nullptr)
            pStop = pEnd;
        strValue = QString::fromUtf8(pText, pStop - pText);
        pText = pStop + (pStop < pEnd ? 1 : 0);
        return true;
    };

    CDocumentationSettings defaults;
    defaults.SetDefaultOptions(iLanguage, {});
    defaults.SetDefaultPaths(QStringLiteral("/d"));
    CDocumentationSettings loaded;
    const bool bTaken = loaded.Load(record, bSameVersion, readText, iLanguage, {}, QStringLiteral("/d"));
    if (bTaken)
    {
        if (!bSameVersion || record.size() != SDocumentationRecord::BYTES || !loaded.Record().IsInRange())
            Fail("a record of another version, size or with options out of range was taken");
        const auto packed = loaded.Record().Pack();
        if (!std::equal(packed.begin(), packed.end(), record.begin()))
            Fail("a record taken does not give back its bytes");
    }
    else
    {
        auto got = loaded.Record().Pack();
        auto wanted = defaults.Record().Pack();
        if (!std::equal(got.begin(), got.end(), wanted.begin()))
            Fail("a record not taken left something other than the defaults");
    }
    // Whatever was loaded, the writers get options they know.
    if (!loaded.Record().IsInRange())
        Fail("the loaded options are out of range");
    loaded.IsOutputComplete();
    loaded.UpdateAutoStorageState();
    return 0;
}
