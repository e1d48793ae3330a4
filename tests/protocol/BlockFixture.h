/*
 * Builds 40-byte frames for the block tests and turns decoded records into text that can be
 * compared. MakeReadReply makes a read reply, and WithRun helps to fill stretches of its content.
 * WriteBlockFrame takes such a reply through the codec's two write steps and gives back a frame of
 * the same layout, so the result can be checked and decoded like a reply. Offsets count from the
 * start of the frame: the block begins at 6 with its id, its content runs from 7 to 33 and its
 * sums lie at 34..37.
 */
#pragma once

#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "tests/protocol/HexBytes.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A 40-byte read-block reply from sensor 1 to the program (0xFF): content bytes 0x00 unless given
// (frame offsets 7..33), sums correct unless bBadSums, frame check bytes in place.
inline std::string MakeReadReply(uint8_t byNumber, const std::vector<std::pair<int, uint8_t>>& bytes,
                                 bool bBadSums = false)
{
    // Bytes that are not listed start as 0x00. The head is in place before the entries are
    // applied, so an entry for offset 6 replaces the id and the sums are then computed over the
    // replaced one.
    uint8_t f[40] = {0x02, 'D', 0xFF, 0x01, 33, byNumber, CTervik_Send::TerSend_BlockId(byNumber)};
    for (const auto& [iAt, by] : bytes)
    {
        // Entries apply in order, so the last one wins when an offset is repeated. Offsets are not
        // checked and must lie within the 40 bytes; values at 34..37 are lost, because the sums
        // are written there next.
        f[iAt] = by;
    }
    // The sums go to block bytes 28..31. For block 0 without content, the id 0x10 alone gives 00
    // 10 01 C0.
    CTervik_Send::TerSend_BlockChecksum(f + 6);
    if (bBadSums)
    {
        // Puts the plain sum off by one and leaves the weighted sum matching. This has to happen
        // before the frame check bytes are computed, so that the frame stays sound and only the
        // block is bad.
        f[35] ^= 0x01;
    }
    CTervik_Send::TerSend_FrameChecksum(f + 1, f + 38, 36);
    // The length is passed because the frame holds 0x00 bytes, at which a conversion from a C
    // string would stop.
    return std::string(reinterpret_cast<const char*>(f), sizeof f);
}

// The given content bytes, then bytes iFirst..iLast all set to by (a run of 0xFF is "no value").
inline std::vector<std::pair<int, uint8_t>> WithRun(std::vector<std::pair<int, uint8_t>> bytes, int iFirst,
                                                    int iLast, uint8_t by)
{
    // Both ends are included, and nothing is added if iFirst is above iLast. The run goes behind
    // the given bytes and so wins over them in MakeReadReply: {{12, 1}} with the run 10..13 of
    // 0xFF gives five entries, and offset 12 ends as 0xFF.
    for (int i = iFirst; i <= iLast; ++i)
    {
        bytes.emplace_back(i, by);
    }
    return bytes;
}

// Builds the write request from the kept reply as the link does, lets fill(text) put the content in
// and returns the frame as the sensor would store it (undoubled).
template <typename Fill>
std::string WriteBlockFrame(CTervik_Send& codec, const std::string& reply, uint8_t byNumber, Fill fill,
                            bool bInvalid = false)
{
    // Works on a copy, so one reply can serve several writes. The new head takes its addresses
    // from codec, which therefore has to have them set beforehand if the test looks at them.
    std::string text = reply;
    codec.TerSend_BuildWriteBlock(text, byNumber);
    // fill gets the whole frame, so it writes at frame offsets from 7 on. It has to run before
    // TerSend_FinishWriteFrame, which computes the sums over what it leaves, and must not shorten
    // the text: below 40 bytes the result is empty.
    fill(text);
    return Unstuff(CTervik_Send::TerSend_FinishWriteFrame(text, bInvalid));
}

// Block dates are local time; the tests read them in Berlin, whoever runs them.
inline void UseBerlinTime()
{
    // The 1 replaces a TZ that is already set, and tzset makes the C library take up the new
    // value. Both act on the whole process, so tests that run later in it also see Berlin time.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

// Every decoded field of a record as text (floats by their bits, so "no limit" patterns compare),
// for comparing two records and showing where they differ. The raw write-back blocks are left out:
// they are the replies as received.
inline std::string DumpRecord(const SSensorRecord& r)
{
    std::ostringstream o;
    // 17 significant digits keep any two different finite doubles apart, so equal text does not
    // hide a rounding difference.
    o << std::setprecision(17);
    const auto t = [&o](const char* pszName, const SLocalTime& l)
    {
        o << pszName << '=' << l.iSecond << ',' << l.iMinute << ',' << l.iHour << ',' << l.iDay << ','
          << l.iMonth << ',' << l.iYear << ',' << l.iWeekDay << ',' << l.iYearDay << ',' << l.iDst << '\n';
    };
    // The unary plus promotes bytes, chars and bools to int. Without it a byte of 0x41 would print
    // as A instead of 65.
    const auto n = [&o](const char* pszName, auto v) { o << pszName << '=' << +v << '\n'; };
    // 1.0f prints as 0x3f800000. The stream is shared by all these helpers, so std::dec has to
    // follow, or later integers would come out in hex.
    const auto f = [&o](const char* pszName, float v)
    { o << pszName << "=0x" << std::hex << std::bit_cast<uint32_t>(v) << std::dec << '\n'; };
    const auto s = [&o](const char* pszName, const std::string& v) { o << pszName << "='" << v << "'\n"; };
    // The field names are the same for both calibration blocks; the heading line tells which block
    // a difference belongs to.
    const auto c = [&](const char* pszName, const SCalibBlockValues& v)
    {
        o << pszName << ":\n";
        n("tTime", v.tTime);
        t("sTime", v.sTime);
        n("iGainARaw", v.iGainARaw);
        n("dGainA", v.dGainA);
        n("iOffsetA", v.iOffsetA);
        n("iGainBRaw", v.iGainBRaw);
        n("dGainB", v.dGainB);
        n("iOffsetB", v.iOffsetB);
        n("iControlARaw", v.iControlARaw);
        n("dControlA", v.dControlA);
        n("iControlBRaw", v.iControlBRaw);
        n("dControlB", v.dControlB);
        n("iValueC", v.iValueC);
        n("iValueD", v.iValueD);
        n("iUncertaintyARaw", v.iUncertaintyARaw);
        n("iUncertaintyBRaw", v.iUncertaintyBRaw);
        n("dUncertaintyA", v.dUncertaintyA);
        n("dUncertaintyB", v.dUncertaintyB);
        n("iVerdict", v.iVerdict);
    };
    // A field without a line here goes unnoticed when two dumps are compared, so a new decoded
    // field of the record needs one too.
    n("m_iSensorType", r.m_iSensorType);
    n("m_iSerialNumber", r.m_iSerialNumber);
    n("m_byHeaderByteA", r.m_byHeaderByteA);
    n("m_byHeaderByteB", r.m_byHeaderByteB);
    n("m_iStatorHeaderVerdict", r.m_iStatorHeaderVerdict);
    n("m_tHardwareTime", r.m_tHardwareTime);
    t("m_sHardwareTime", r.m_sHardwareTime);
    n("m_byHardwareOption", r.m_byHardwareOption);
    n("m_iHardwareOptionClass", r.m_iHardwareOptionClass);
    n("m_byPulsesCode", r.m_byPulsesCode);
    n("m_iPulsesPerRevolution", r.m_iPulsesPerRevolution);
    n("m_iStatorHardwareVerdict", r.m_iStatorHardwareVerdict);
    n("m_tOperationTime", r.m_tOperationTime);
    t("m_sOperationTime", r.m_sOperationTime);
    n("m_byOperationByte12", r.m_byOperationByte12);
    n("m_byOperationByte12Bit0", r.m_byOperationByte12Bit0);
    n("m_byOperationByte13", r.m_byOperationByte13);
    n("m_byOperationFlag", r.m_byOperationFlag);
    n("m_byBaudCode", r.m_byBaudCode);
    n("m_byDigitalFunction", r.m_byDigitalFunction);
    n("m_byOperationByte18", r.m_byOperationByte18);
    n("m_iDigitalFunctionTextId", r.m_iDigitalFunctionTextId);
    n("m_iLowPassA", r.m_iLowPassA);
    n("m_iLowPassB", r.m_iLowPassB);
    n("m_byAngleZeroing", r.m_byAngleZeroing);
    f("m_fLimitLower", r.m_fLimitLower);
    f("m_fLimitUpper", r.m_fLimitUpper);
    n("m_byLimitLowerDecimals", r.m_byLimitLowerDecimals);
    n("m_byLimitUpperDecimals", r.m_byLimitUpperDecimals);
    n("m_byLimitCondition", r.m_byLimitCondition);
    n("m_bLimitOnPower", r.m_bLimitOnPower);
    f("m_fLimitLowerB", r.m_fLimitLowerB);
    f("m_fLimitUpperB", r.m_fLimitUpperB);
    n("m_byLimitLowerDecimalsB", r.m_byLimitLowerDecimalsB);
    n("m_byLimitUpperDecimalsB", r.m_byLimitUpperDecimalsB);
    n("m_iStatorOperationVerdict", r.m_iStatorOperationVerdict);
    n("m_byConfigKind", r.m_byConfigKind);
    n("m_dScaleFactorA", r.m_dScaleFactorA);
    n("m_dScaleFactorB", r.m_dScaleFactorB);
    s("m_strUnitA", r.m_strUnitA);
    s("m_strUnitB", r.m_strUnitB);
    n("m_byUnitIndexA", r.m_byUnitIndexA);
    n("m_byUnitIndexB", r.m_byUnitIndexB);
    n("m_byDecimalsA", r.m_byDecimalsA);
    n("m_byDecimalsB", r.m_byDecimalsB);
    n("m_byAveragingA", r.m_byAveragingA);
    n("m_byAveragingB", r.m_byAveragingB);
    n("m_bySignA", r.m_bySignA);
    n("m_bySignB", r.m_bySignB);
    n("m_iReductionFactor", r.m_iReductionFactor);
    n("m_iRateIndex", r.m_iRateIndex);
    n("m_byChannelKindA", r.m_byChannelKindA);
    n("m_byChannelKindB", r.m_byChannelKindB);
    n("m_bySwConfigValidKind", r.m_bySwConfigValidKind);
    n("m_byScalingActiveA", r.m_byScalingActiveA);
    n("m_byScalingActiveB", r.m_byScalingActiveB);
    n("m_bySwConfigValid", r.m_bySwConfigValid);
    n("m_bySwConfigRead", r.m_bySwConfigRead);
    n("m_iSwConfigVerdict", r.m_iSwConfigVerdict);
    n("m_iRotorSerialNumber", r.m_iRotorSerialNumber);
    n("m_iRotorHeaderNumber", r.m_iRotorHeaderNumber);
    n("m_byRotorHeaderByte", r.m_byRotorHeaderByte);
    n("m_chQuantityA", r.m_chQuantityA);
    n("m_wFullScaleA", r.m_wFullScaleA);
    n("m_dFullScaleA", r.m_dFullScaleA);
    n("m_byAccuracyClassA", r.m_byAccuracyClassA);
    n("m_chQuantityB", r.m_chQuantityB);
    n("m_wFullScaleB", r.m_wFullScaleB);
    n("m_dFullScaleB", r.m_dFullScaleB);
    n("m_byAccuracyClassB", r.m_byAccuracyClassB);
    n("m_iRotorHeaderVerdict", r.m_iRotorHeaderVerdict);
    c("m_sFactoryCalib", r.m_sFactoryCalib);
    c("m_sUserCalib", r.m_sUserCalib);
    n("m_tRotorOperationTime", r.m_tRotorOperationTime);
    t("m_sRotorOperationTime", r.m_sRotorOperationTime);
    s("m_strSerialA", r.m_strSerialA);
    s("m_strSerialB", r.m_strSerialB);
    n("m_byTriggerFlags", r.m_byTriggerFlags);
    n("m_byDisplayFlags", r.m_byDisplayFlags);
    n("m_byPowerSettings", r.m_byPowerSettings);
    n("m_byDisplayFlagsB", r.m_byDisplayFlagsB);
    n("m_uTrigStartData", r.m_uTrigStartData);
    n("m_uTrigStopData", r.m_uTrigStopData);
    n("m_byTrigStartDecimals", r.m_byTrigStartDecimals);
    n("m_byTrigStopDecimals", r.m_byTrigStopDecimals);
    n("m_bTrigStartOnB", r.m_bTrigStartOnB);
    n("m_bTrigStopOnB", r.m_bTrigStopOnB);
    n("m_iRotorOperationVerdict", r.m_iRotorOperationVerdict);
    return o.str();
}
