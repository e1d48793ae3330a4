#pragma once

#include "protocol/Float32.h"
#include "protocol/LocalTime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A request or reply on the wire: start byte, code, destination and source address, data length
// (0..33), the data and two check bytes; every later 0x02 goes out twice. Held as bytes with an
// explicit length, never as a C string.
using SensorFrame = std::string;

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

// Block numbers of the read-block and write-block requests, and the slots of m_aBlock.
enum : uint8_t
{
    TERSEND_BLOCKNR_STATOR_HEADER = 0,
    TERSEND_BLOCKNR_STATOR_HARDWARE = 1,
    TERSEND_BLOCKNR_STATOR_OPERATION = 2,
    TERSEND_BLOCKNR_STATOR_SW_CONFIG = 3,
    TERSEND_BLOCKNR_SPARE = 4, // has an id, but no content and no slot
    TERSEND_BLOCKNR_ROTOR_HEADER = 0x80,
    TERSEND_BLOCKNR_ROTOR_CALIB_FACTORY = 0x81,
    TERSEND_BLOCKNR_ROTOR_CALIB_USER = 0x82,
    TERSEND_BLOCKNR_ROTOR_OPERATION = 0x83
};
enum : int
{
    TERSEND_SLOT_STATOR_HEADER = 0,
    TERSEND_SLOT_STATOR_HARDWARE,
    TERSEND_SLOT_STATOR_OPERATION,
    TERSEND_SLOT_STATOR_SW_CONFIG,
    TERSEND_SLOT_ROTOR_HEADER,
    TERSEND_SLOT_ROTOR_CALIB_FACTORY,
    TERSEND_SLOT_ROTOR_CALIB_USER,
    TERSEND_SLOT_ROTOR_OPERATION
};

// Verdicts of TerSend_CheckBlock: 0 good, 255 empty, else the sum of the failure bits.
enum : int
{
    TERSEND_BLOCK_OK = 0,
    TERSEND_BLOCK_ID_NOT_SET = 1,
    TERSEND_BLOCK_ID_UNKNOWN = 2,
    TERSEND_BLOCK_SUM_WRONG = 4,
    TERSEND_BLOCK_WEIGHTED_SUM_WRONG = 8,
    // Fewer than 40 bytes: no block to check, nothing of it is trusted.
    TERSEND_BLOCK_TOO_SHORT = 16,
    TERSEND_BLOCK_EMPTY = 255
};

constexpr int TERSEND_BLOCK_FRAME_LEN = 40; // read-block reply and write-block request, undoubled

struct SSensorRecord;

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
    // A block travels as frame bytes 6..37 of a 40-byte read-block reply or write-block request:
    // block id, 27 content bytes, sum and weighted sum (most significant byte first).

    // Block id of a block number; 0xFF for a number without one.
    static uint8_t TerSend_BlockId(int iBlockNumber);
    // Slot index in m_aBlock of a block number; -1 for a number without a slot.
    static int TerSend_BlockSlotIndex(int iBlockNumber);
    const BlockSlot& TerSend_GetBlockSlot(int iSlot) const { return m_aBlock.at(iSlot); }

    // Writes the sum and the weighted sum of block bytes 0..27 into block bytes 28..31.
    static void TerSend_BlockChecksum(uint8_t* pbyBlock);
    // Verdict of the block at reply bytes 6..37 (see the TERSEND_BLOCK_ constants); the optional
    // description receives the verdict texts. A reply shorter than 40 bytes is not read.
    static int TerSend_CheckBlock(std::string_view reply, std::string* pDescription = nullptr);
    // Turns the last read reply of a block into the head of its write-block request and expects
    // the acknowledgement. A text shorter than 40 bytes is padded first.
    void TerSend_BuildWriteBlock(std::string& text, uint8_t byBlockNumber);
    static std::string TerSend_PadTo40(std::string_view text);
    // Wire text of a write-block request from its first 40 bytes, with fresh sums (each sum byte
    // 51 too small when bInvalid, so the sensor keeps the block but treats it as unusable) and
    // check bytes. An empty text when fewer than 40 bytes are given.
    static std::string TerSend_FinishWriteFrame(std::string_view text, bool bInvalid);

    // Stator blocks. Each parser keeps the reply in its slot, checks a copy padded to 40 bytes,
    // keeps and returns the verdict, and decodes the fields whose pointers are given.
    int TerSend_ReadBlockGetContentStatorHeader(std::string_view reply, int32_t* piSensorType,
                                                int32_t* piSerial, uint8_t* pbyA, uint8_t* pbyB,
                                                std::string* pDescription = nullptr);
    int TerSend_ReadBlockGetContentStatorHardware(std::string_view reply, int64_t* pTime, SLocalTime* pLocal,
                                                  uint8_t* pbyOption, uint8_t* pbyPulseCode,
                                                  std::string* pDateText,
                                                  std::string* pDescription = nullptr);
    int TerSend_ReadBlockGetContentStatorOperation(std::string_view reply, int64_t* pTime, SLocalTime* pLocal,
                                                   uint8_t* pbyByte12, uint8_t* pbyByte12Bit0,
                                                   uint8_t* pbyByte13, uint8_t* pbyFlag, uint8_t* pbyBaudCode,
                                                   uint8_t* pbyMode, uint8_t* pbyByte18, int32_t* piFilterA,
                                                   int32_t* piFilterB, std::string* pDateText,
                                                   std::string* pDescription = nullptr);
    int TerSend_ReadBlockGetContentStatorSoftwareConfiguration(
        std::string_view reply, uint8_t* pbyKind, double* pdFactorA, double* pdFactorB,
        std::string* pstrUnitA, std::string* pstrUnitB, uint8_t* pbyUnitIndexA, uint8_t* pbyUnitIndexB,
        uint8_t* pbyDecimalsA, uint8_t* pbyDecimalsB, uint8_t* pbyAveragingA, uint8_t* pbyAveragingB,
        uint8_t* pbySignA, uint8_t* pbySignB, uint8_t* pbyScalingA, uint8_t* pbyScalingB,
        int32_t* piReduction, int32_t* piRateIndex, uint8_t* pbyChannelKindA, uint8_t* pbyChannelKindB,
        std::string* pDescription = nullptr);

    // Stator fillers: pad the text to 40 bytes, write the fields whose pointers are given (the other
    // bytes stay as read) and keep the result in the slot.
    void TerSend_WriteBlockSetContentStatorHardware(std::string& text, const int64_t* pTime,
                                                    const uint8_t* pbyOption, const uint8_t* pbyPulseCode);
    void TerSend_WriteBlockSetContentStatorOperation(std::string& text, const int64_t* pTime,
                                                     const uint8_t* pbyByte12, const uint8_t* pbyByte13,
                                                     const uint8_t* pbyFlag, const uint8_t* pbyBaudCode,
                                                     const uint8_t* pbyMode, const uint8_t* pbyByte18,
                                                     const int32_t* piFilterA, const int32_t* piFilterB);
    // Unit texts are trimmed of trailing white space in place before they are written.
    void TerSend_WriteBlockSetContentStatorSoftwareConfiguration(
        std::string& text, const uint8_t* pbyKind, const double* pdFactorA, const double* pdFactorB,
        std::string* pstrUnitA, std::string* pstrUnitB, const uint8_t* pbyUnitIndexA,
        const uint8_t* pbyUnitIndexB, const uint8_t* pbyDecimalsA, const uint8_t* pbyDecimalsB,
        const uint8_t* pbyAveragingA, const uint8_t* pbyAveragingB, const uint8_t* pbySignA,
        const uint8_t* pbySignB, const uint8_t* pbyScalingA, const uint8_t* pbyScalingB,
        const uint8_t* pbyChannelKindA, const uint8_t* pbyChannelKindB, const int32_t* piReduction,
        const int32_t* piRateIndex);

    // Rotor blocks, in the same manner.
    int TerSend_ReadBlockGetContentRotorHeader(std::string_view reply, int32_t* piSerial,
                                               int32_t* piHeaderNumber, uint8_t* pbyHeaderByte,
                                               uint8_t* pchLetterA, int32_t* piWordA, double* pdValueA,
                                               uint8_t* pbyAccuracyA, uint8_t* pchLetterB, int32_t* piWordB,
                                               double* pdValueB, uint8_t* pbyAccuracyB,
                                               std::string* pDescription = nullptr);
    // With bPrepared the reply has already been kept and checked by the user-calibration parser.
    int TerSend_ReadBlockGetContentRotorCalibFactory(
        std::string_view reply, int64_t* pTime, SLocalTime* pLocal, int32_t* piGainARaw, double* pdGainA,
        int32_t* piOffsetA, int32_t* piGainBRaw, double* pdGainB, int32_t* piOffsetB, int32_t* piControlARaw,
        double* pdControlA, int32_t* piControlBRaw, double* pdControlB, int32_t* piValueC, int32_t* piValueD,
        int32_t* piUncertaintyARaw, double* pdUncertaintyA, int32_t* piUncertaintyBRaw,
        double* pdUncertaintyB, std::string* pDateText, std::string* pDescription = nullptr,
        bool bPrepared = false, uint32_t* puRawTime = nullptr);
    int TerSend_ReadBlockGetContentRotorCalibUser(
        std::string_view reply, int64_t* pTime, SLocalTime* pLocal, int32_t* piGainARaw, double* pdGainA,
        int32_t* piOffsetA, int32_t* piGainBRaw, double* pdGainB, int32_t* piOffsetB, int32_t* piControlARaw,
        double* pdControlA, int32_t* piControlBRaw, double* pdControlB, int32_t* piValueC, int32_t* piValueD,
        int32_t* piUncertaintyARaw, double* pdUncertaintyA, int32_t* piUncertaintyBRaw,
        double* pdUncertaintyB, std::string* pDateText, std::string* pDescription = nullptr,
        uint32_t* puRawTime = nullptr);
    int TerSend_ReadBlockGetContentRotorOperation(std::string_view reply, int64_t* pTime, SLocalTime* pLocal,
                                                  std::string* pDateText, std::string* pstrTextA,
                                                  std::string* pstrTextB,
                                                  std::string* pDescription = nullptr);

    // Calibration values are the raw integers of the block. bUser selects the user slot.
    void TerSend_WriteBlockSetContentRotorCalibFactory(std::string& text, const int64_t* pTime,
                                                       const int32_t* piGainA, const int32_t* piOffsetA,
                                                       const int32_t* piGainB, const int32_t* piOffsetB,
                                                       const int32_t* piControlA, const int32_t* piControlB,
                                                       const int32_t* piValueC, const int32_t* piValueD,
                                                       const int32_t* piUncertaintyA,
                                                       const int32_t* piUncertaintyB, bool bUser);
    void TerSend_WriteBlockSetContentRotorCalibUser(std::string& text, const int64_t* pTime,
                                                    const int32_t* piGainA, const int32_t* piOffsetA,
                                                    const int32_t* piGainB, const int32_t* piOffsetB,
                                                    const int32_t* piControlA, const int32_t* piControlB,
                                                    const int32_t* piValueC, const int32_t* piValueD,
                                                    const int32_t* piUncertaintyA,
                                                    const int32_t* piUncertaintyB);
    void TerSend_WriteBlockSetContentRotorOperation(std::string& text, const int64_t* pTime,
                                                    const std::string* pstrTextA,
                                                    const std::string* pstrTextB);

    // Whole-record forms for the link's block handlers: parse a reply into the record with the values
    // derived from it (verdict, limit bytes kept in spare block bytes, mode text, pulses, software
    // configuration flags, raw blocks for the write-back), or fill a write text from the record.
    // Each returns the block verdict.
    int TerSend_TakeStatorHeader(std::string_view reply, SSensorRecord& rec);
    int TerSend_TakeStatorHardware(std::string_view reply, SSensorRecord& rec);
    int TerSend_TakeStatorOperation(std::string_view reply, SSensorRecord& rec);
    int TerSend_TakeStatorSoftwareConfiguration(std::string_view reply, SSensorRecord& rec);
    int TerSend_TakeRotorHeader(std::string_view reply, SSensorRecord& rec);
    int TerSend_TakeRotorCalibFactory(std::string_view reply, SSensorRecord& rec);
    int TerSend_TakeRotorCalibUser(std::string_view reply, SSensorRecord& rec);
    int TerSend_TakeRotorOperation(std::string_view reply, SSensorRecord& rec);

    void TerSend_FillStatorHardware(std::string& text, const SSensorRecord& rec);
    void TerSend_FillStatorOperation(std::string& text, const SSensorRecord& rec);
    void TerSend_FillStatorSoftwareConfiguration(std::string& text, const SSensorRecord& rec);
    void TerSend_FillRotorCalibUser(std::string& text, const SSensorRecord& rec);
    void TerSend_FillRotorOperation(std::string& text, const SSensorRecord& rec);

protected:
    // Keeps the reply in the slot, checks a copy padded to 40 bytes and keeps the verdict; returns
    // the padded copy, which the parsers read.
    std::string ReceiveBlockReply(int iSlot, std::string_view reply, std::string* pDescription,
                                  int& iVerdict);

public:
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

    // A measured number with the unit its size calls for, by TypeClass letter, with fixed unit
    // texts and the decimal separator of the language offset given (1000 a point, any other a
    // comma). A comma in the number text counts as its decimal point. Outputs are left alone for
    // "n.a." and for an unknown letter.
    struct STypeClassFormat
    {
        std::string strNumber;
        std::string strUnit;
        int iUnitCode = 0;     // 0 for the quantity's smallest unit, counting up
        double dScale = 1.0;   // from the base unit to the shown unit
        int iDecimals = 0;
    };
    static std::string TerSend_FormatTypeClassValue(const std::string& strNumber, char chLetter,
                                                    int iLanguageOffset, STypeClassFormat* pOut = nullptr);
    static std::string TerSend_FormatValueVoltage(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueCurrent(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueBridgeRatio(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueForce(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueAdu(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueSpeed(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueTemperature(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueTorque(double dValue, STypeClassFormat* pOut);
    static std::string TerSend_FormatValueMass(double dValue, STypeClassFormat* pOut);
    static void TerSend_ApplyDecimalSeparator(std::string& text, int iLanguageOffset);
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
