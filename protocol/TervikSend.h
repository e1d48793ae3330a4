#pragma once

#include "protocol/Float32.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A request or reply on the wire: start byte, code, destination and source address, data length
// (0..33), the data and two check bytes; every later 0x02 goes out twice. Held as bytes with an
// explicit length, never as a C string.
using SensorFrame = std::string;

// Broken-down local time of a block time stamp: month 1..12 and the full year, unlike std::tm.
struct SLocalTime
{
    int iSecond = 0;
    int iMinute = 0;
    int iHour = 0;
    int iDay = 1;
    int iMonth = 1;
    int iYear = 1970;
    int iWeekDay = 0;
    int iYearDay = 0;
    int iDst = 0;
};

// The fields of the long-status reply ('B', 21 bytes).
struct SStatusLong
{
    uint8_t byAddress = 0;         // reply byte 3, the sensor's address
    uint8_t byOk = 0;              // reply byte 5
    uint8_t byCalibrationKind = 0; // 0 undefined, 1 none, 2 factory, 3 user
    uint8_t byUserCalibration = 0; // 1 when the calibration kind is 3
    uint8_t byDigitalInput = 0;    // 0 with a digital input, 1 without
    uint8_t byDeviceKind = 0;      // 0 sensor interface, 1 measuring amplifier of the PXA family
    uint8_t byVersion = 0;         // 0 the maker's, 1 OEM
    uint8_t bySupportInfo = 0;     // 0..3
    uint8_t byStatorId = 0;
    uint8_t byStatorRev = 0;
    uint8_t byRotorId = 0;  // 7 bits
    uint8_t byRotorRev = 0; // 7 bits
    uint8_t byWatchdog = 0; // reply byte 18; only written when the reply holds it
    bool bWatchdogPresent = false;
};

// One configuration block as the codec last saw it.
struct BlockSlot
{
    std::string strRead = "leer READ";   // last read-block reply of this block
    int32_t nReadVerdict = -2;           // block check verdict of that reply; -2 never read
    std::string strWrite = "leer WRITE"; // last filled write-block text
    int iSpareA = -3;                    // nothing changes these two
    std::string strName;
    int iSpareB = -1;
};

// Request and reply codes of the sensor protocol.
enum : uint8_t
{
    TERSEND_STX = 0x02,
    TERSEND_ACK = 0x06,
    TERSEND_NAK = 0x15,
    TERSEND_RESTART_NOTICE = 0x40,
    TERSEND_READ_VALUES = 'A',
    TERSEND_STATUS_LONG = 'B',
    TERSEND_READ_BLOCK = 'D',
    TERSEND_CONTROL = 'E',
    TERSEND_WRITE_BLOCK = 'F',
    TERSEND_RESTART = 'K',
    TERSEND_ANGLE_TO_ZERO = 'M',
    TERSEND_START_MEASURE = 'Z'
};

// Verdicts of TerSend_CheckFrame.
enum : int
{
    TERSEND_FRAME_OK = 0,
    TERSEND_FRAME_CHECK1_WRONG = 4,
    TERSEND_FRAME_CHECK2_WRONG = 8,
    // A reply longer than 41 bytes, or one whose length byte (above 33) or size (fewer than LEN + 7
    // bytes) cannot belong to a frame: nothing of it is trusted.
    TERSEND_FRAME_BAD_LENGTH = 16
};

constexpr int TERSEND_MAX_DATA = 33;
constexpr int TERSEND_MAX_REPLY = 41;
constexpr int TERSEND_BLOCK_COUNT = 8;

// The sensor protocol codec: builds request frames with their check bytes and doubled start bytes,
// remembers what reply each request expects, checks reply frames, converts the configuration blocks
// and carries the protocol's small code tables. It owns no port and no timer.
//
// Frames are byte strings with an explicit length; they hold 0x00 and doubled 0x02 freely.
class CTervik_Send
{
public:
    CTervik_Send();
    ~CTervik_Send();
    CTervik_Send(const CTervik_Send&) = delete;
    CTervik_Send& operator=(const CTervik_Send&) = delete;

    // ---- Frames and requests ---------------------------------------------------------------

    int TerSend_SetAddresses(uint8_t byDest, uint8_t bySrc);
    uint8_t TerSend_GetDestAddr() const { return m_byDestAddr; }
    uint8_t TerSend_GetSrcAddr() const { return m_bySrcAddr; }
    uint8_t TerSend_GetAckCheck1() const { return m_abyAckCheck[0]; }
    uint8_t TerSend_GetAckCheck2() const { return m_abyAckCheck[1]; }
    uint8_t TerSend_GetRequestedBlock() const { return m_byRequestedBlock; }
    uint8_t TerSend_GetExpectedCmd() const { return m_byExpectedCmd; }
    int TerSend_GetExpectedLen() const { return m_iExpectedLen; }
    void TerSend_SetExpectedCmd(uint8_t byCmd) { m_byExpectedCmd = byCmd; }
    void TerSend_SetExpectedLen(int iLen) { m_iExpectedLen = iLen; }
    uint8_t TerSend_GetRateCode() const { return m_byRateCode; }

    // With bStore the frame is the acknowledgement the sensor sends back (addresses swapped), and
    // its check bytes are kept for recognising it later.
    void TerSend_BuildAck(std::string& text, bool bStore = false);
    void TerSend_BuildNak(std::string& text);
    void TerSend_BuildReadValues(std::string& text);
    void TerSend_BuildStatusLong(std::string& text);
    // A null text only sets the requested block and the expectation.
    void TerSend_BuildReadBlock(std::string* pText, uint8_t byBlock);
    void TerSend_BuildControlOn(std::string& text);
    void TerSend_BuildControlOff(std::string& text);
    void TerSend_BuildRestart(std::string& text);
    void TerSend_BuildAngleToZero(std::string& text);
    void TerSend_BuildStartMeasureBoth(std::string& text);
    void TerSend_BuildStartMeasureA(std::string& text);
    void TerSend_BuildStartMeasureB(std::string& text);

    // Check bytes over n + 1 bytes from pbyFrom (callers pass frame byte 1 and n = LEN + 3);
    // n = -1 yields 00 00.
    static void TerSend_FrameChecksum(const uint8_t* pbyFrom, uint8_t abyOut[2], int n);
    // Wire text of an undoubled frame whose check bytes are in place. Returns false, text empty,
    // when the frame is shorter than its length byte says or that byte exceeds 33.
    static bool TerSend_FrameToString(std::string& text, std::string_view frame);
    // Verdict of a received, undoubled reply; see the TERSEND_FRAME_ constants. Mode 0 takes the
    // received check bytes from the end of the text, mode 1 from behind the data.
    static int TerSend_CheckFrame(std::string_view reply, int iMode = 0);

    // ---- Configuration blocks (block codecs and fillers) ------------------------------------
    // Block checks, write-block assembly and the per-block parsers and fillers go here.

    // ---- End of configuration blocks ---------------------------------------------------------

    // ---- Code tables and texts ---------------------------------------------------------------

    static uint8_t TerSend_TextCharToCode(char c);
    static char TerSend_TextCodeToChar(unsigned uCode);
    static void TerSend_PutU32(uint64_t uValue, uint8_t abyOut[4]);
    static int16_t TerSend_GetS16(uint8_t byHigh, uint8_t byLow);
    static uint16_t TerSend_GetU16(uint8_t byHigh, uint8_t byLow);
    static bool TerSend_PutS16(int iValue, uint8_t* pbyHigh, uint8_t* pbyLow);
    static bool TerSend_PutU16(int64_t iValue, uint8_t* pbyHigh, uint8_t* pbyLow);
    // Returns false, target untouched, for a bit number outside 0..7.
    bool TerSend_CopyBit(uint8_t* pbyTarget, int iTargetBit, const uint8_t* pbySource, int iSourceBit) const;

    static int TerSend_VersionText(std::string& text, uint32_t uWord);
    // The full-scale value of a nominal-range word: its version text read as a decimal number.
    // Only the leading digits and point count, so a text with hexadecimal letters reads up to the
    // first letter, and one that starts with a letter (or is empty) reads as 0.
    static double TerSend_FullScaleValue(uint32_t uWord);

    static void TerSend_AccuracyClassText(std::string& text, int iCode, int* piIndex, double* pdValue);
    static void TerSend_PulseCount(std::string& text, int iCode, int* piIndex, int* piPulses);
    static int TerSend_FilterToCode(int64_t iHz);
    static int TerSend_CodeToFilter(int iCode);
    void TerSend_SetRateIndex(int iIndex);
    static int TerSend_QuantityIndex(char cLetter);
    static void TerSend_ErrorName(std::string& text, int iCode);

    static void TerSend_StatorTypeName(std::string& text, int iStatorId, int iRev, int iDeviceKind,
                                       bool bHasDigitalInput, int iLanguageOffset);
    static void TerSend_StatorTypeNameDE(std::string& text, int iStatorId, int iRev, int iDeviceKind,
                                         bool bHasDigitalInput);
    static void TerSend_StatorTypeNameEN(std::string& text, int iStatorId, int iRev, int iDeviceKind,
                                         bool bHasDigitalInput);

    // From a time (converted to local time, also written to *pLocal) when pTime is given, otherwise
    // from *pLocal. Language 6 gives year/month/day, 1000 the English month/day/year with AM or PM,
    // any other value day.month.year with "Uhr". Returns false for a time out of range, the text
    // then being "ERROR DATE TIME".
    static bool TerSend_DateTimeText(std::string& text, int iLanguage, std::string* pDateText,
                                     const int64_t* pTime, SLocalTime* pLocal);
    // Reads frame bytes 7..10 as the block's time stamp. False, nothing written, when the reply is
    // too short to hold it.
    static bool TerSend_BlockDateText(std::string_view reply, int64_t* pTime, SLocalTime* pLocal,
                                      std::string* pDateText, uint32_t* puRaw);

    // True when the reply holds at least 18 bytes; the watchdog byte is read only when present.
    static bool TerSend_DecodeStatusLong(std::string_view reply, SStatusLong& status,
                                         std::string* pDescription);

protected:
    void BuildRequest(std::string* pText, uint8_t byCode, std::string_view data, uint8_t byExpectedCmd,
                      int iExpectedLen);
    void BuildRequestKeepLen(std::string& text, uint8_t byCode, std::string_view data, uint8_t byExpectedCmd);
    void BuildStartMeasure(std::string& text, char cChannel);

    std::array<BlockSlot, TERSEND_BLOCK_COUNT> m_aBlock;
    uint8_t m_byExpectedCmd = 0;
    uint8_t m_byRequestedBlock = 0;
    int32_t m_iExpectedLen = 0;
    uint8_t m_byDestAddr = 0;
    uint8_t m_bySrcAddr = 0;
    std::array<uint8_t, 2> m_abyAckCheck{};
    uint8_t m_byAddressesSet = 0;
    uint8_t m_byRateCode = 25;
    std::array<uint8_t, 2> m_abyMeasureCfg{}; // sent second byte first after the rate code
    std::array<uint8_t, 16> m_abyBitMask{};   // single-bit set masks, then their clear masks
    std::unique_ptr<CFloat32> m_pFloat32;
};

// Stuffing and check bytes for a frame text assembled by hand: first AppendFrameCheck, then StuffStx.
void StuffStx(std::string& text);
void AppendFrameCheck(std::string& text);

// Returns the text and copies it into the process-wide trace buffer, which only serves a look at a
// memory dump.
std::string SetTraceText(const char* pszText);
std::string SetTraceTextStr(std::string_view text);
void CopyToTraceBuffer(std::string_view text);
