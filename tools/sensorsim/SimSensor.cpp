/*
 * Acts as one sensor on the protocol level: Answer takes a decoded request, checks address and
 * check bytes, and returns the reply frames. It does no input or output and takes no lock; the
 * caller sends the frames and keeps threads apart. Blocks live in a map that requests and the
 * StoredBlock and StoreBlock calls share. Writing a block changes only the map, while the
 * calibration kind in use is taken at construction and in Restart.
 */
#include "tools/sensorsim/SimSensor.h"

#include "protocol/TervikSend.h"

namespace
{
// High byte first: 0x1234 is appended as 12 34. Signed values are cast by the caller, so -2 goes
// out as FF FE.
void AppendU16(std::string& text, uint16_t u)
{
    text.push_back(static_cast<char>(u >> 8));
    text.push_back(static_cast<char>(u & 0xFF));
}
} // namespace

CSimSensor::CSimSensor(const SSimSensorSettings& settings) : m_settings(settings)
{
    BuildDefaultBlocks();
    TakeCalibrationKind();
    // Held apart from the stored blocks, so writing a block does not change the baud code in force
    // by itself.
    m_byBaudCodeInForce = StoredBaudCode();
}

// Builds start byte, code, destination, source, length, data and check bytes. The frame is not
// stuffed yet; the sender does that. The length is a single byte, so data must stay below 256
// bytes.
std::string CSimSensor::Frame(uint8_t byCode, uint8_t byDest, uint8_t bySrc, const std::string& data)
{
    std::string frame;
    frame.push_back(static_cast<char>(TERSEND_STX));
    frame.push_back(static_cast<char>(byCode));
    frame.push_back(static_cast<char>(byDest));
    frame.push_back(static_cast<char>(bySrc));
    frame.push_back(static_cast<char>(data.size()));
    frame += data;
    // Must come last, because it sees only what the frame holds at this point.
    AppendFrameCheck(frame);
    return frame;
}

// The request's source becomes the destination. The reply carries the sensor's own address even
// when bAnswerEveryAddress let in a request for another one.
std::string CSimSensor::Reply(const SSimRequest& request, uint8_t byCode, const std::string& data) const
{
    return Frame(byCode, request.bySrc, m_settings.byAddress, data);
}

std::string CSimSensor::Ack(const SSimRequest& request) const
{
    return Reply(request, TERSEND_ACK, {});
}

std::string CSimSensor::Nak(const SSimRequest& request, uint8_t byError) const
{
    return Reply(request, TERSEND_NAK, std::string(1, static_cast<char>(byError)));
}

// Goes through Answer, so it gives the same reply as a request from the line, including the NAK
// frame for a block that is not stored. bCheckOk keeps its default of true, so no check bytes are
// needed.
std::string CSimSensor::ReadBlockReply(uint8_t byBlockNr)
{
    SSimRequest request;
    request.byCode = TERSEND_READ_BLOCK;
    request.byDest = Settings().byAddress;
    request.bySrc = 0xFF;
    request.data = std::string(1, static_cast<char>(byBlockNr));
    const SSimAnswer answer = Answer(request);
    return answer.frames.empty() ? std::string() : answer.frames[0];
}

// Returns one frame, or none for foreign addresses, acknowledgements and restarts. The address is
// tested before the check bytes, so a broken request for another sensor draws no NAK.
SSimAnswer CSimSensor::Answer(const SSimRequest& request)
{
    SSimAnswer answer;
    // A request for another bus address is not ours to answer, even a broken one.
    if (request.byDest != m_settings.byAddress && !m_settings.bAnswerEveryAddress)
    {
        return answer;
    }
    if (!request.bCheckOk)
    {
        answer.frames.push_back(Nak(request, SIM_ERROR_CHECK_BYTES));
        return answer;
    }
    const size_t nData = request.data.size();
    switch (request.byCode)
    {
    case TERSEND_ACK:
    case TERSEND_NAK:
        break; // the program's own acknowledgements need no answer
    case TERSEND_STATUS_LONG:
        answer.frames.push_back(nData == 0 ? Reply(request, TERSEND_STATUS_LONG, StatusData())
                                           : Nak(request, SIM_ERROR_PARM_SIZE));
        break;
    case TERSEND_READ_VALUES:
        answer.frames.push_back(nData == 0 ? Reply(request, TERSEND_READ_VALUES, ValueAnswerData())
                                           : Nak(request, SIM_ERROR_PARM_SIZE));
        break;
    case TERSEND_READ_BLOCK:
        answer.frames.push_back(ReadBlock(request));
        break;
    case TERSEND_WRITE_BLOCK:
        answer.frames.push_back(WriteBlock(request));
        break;
    case TERSEND_CONTROL:
        if (nData != 1)
        {
            answer.frames.push_back(Nak(request, SIM_ERROR_PARM_SIZE));
            break;
        }
        // Any nonzero byte switches the signal on; it shows in the next value answer.
        m_bControlSignal = request.data[0] != 0;
        answer.frames.push_back(Ack(request));
        break;
    // The state is unchanged here. The caller has to call Restart and send RestartNotice, as
    // CSimHub does after its delay.
    case TERSEND_RESTART:
        // No acknowledgement: the restart notice after the restart is the only answer.
        answer.bRestart = true;
        break;
    case TERSEND_ANGLE_TO_ZERO:
        ++m_nAngleZero;
        answer.frames.push_back(Ack(request));
        break;
    default:
        answer.frames.push_back(Nak(request, SIM_ERROR_BAD_COMMAND));
        break;
    }
    return answer;
}

std::string CSimSensor::StatusData() const
{
    // Reply bytes 5..18: OK byte (1, all is well), flags, stator ID and REV, rotor ID and REV,
    // seven reserved bytes, watchdog.
    std::string data;
    data.push_back(1);
    // Bits 0 and 1 hold the calibration kind, bit 5 the digital input, bit 6 the device kind and
    // bit 7 the OEM flag. Kind 2 with digital input 1 and the others 0 gives 0x22.
    const auto byFlags =
        static_cast<uint8_t>((m_byCalibrationKind & 0x03) | ((m_settings.byDigitalInput & 1) << 5) |
                             ((m_settings.byDeviceKind & 1) << 6) | ((m_settings.byOem & 1) << 7));
    data.push_back(static_cast<char>(byFlags));
    data.push_back(static_cast<char>(m_settings.byStatorId));
    data.push_back(static_cast<char>(m_settings.byStatorRev));
    // The top bit is masked off, so 0x85 is reported as 05.
    data.push_back(static_cast<char>(m_settings.byRotorId & 0x7F));
    data.push_back(static_cast<char>(m_settings.byRotorRev & 0x7F));
    data.append(7, '\0');
    data.push_back(0);
    return data;
}

std::string CSimSensor::ValuesData() const
{
    // Reply bytes 5..13: raw bridge readings A and B (offset binary), channels A and B (signed),
    // control signal.
    const int iA = m_settings.iChannelA + (m_bControlSignal ? m_settings.iControlStep : 0);
    // A sum beyond 16 bits wraps: 32000 + 1000 becomes -32536.
    const auto iChannelA = static_cast<int16_t>(iA);
    const int16_t iChannelB = m_settings.iChannelB;
    std::string data;
    // Adding 0x8000 moves the signed range to start at zero: -32768 becomes 0000, -1 becomes 7FFF
    // and 0 becomes 8000.
    AppendU16(data, static_cast<uint16_t>(iChannelA + 0x8000));
    AppendU16(data, static_cast<uint16_t>(iChannelB + 0x8000));
    AppendU16(data, static_cast<uint16_t>(iChannelA));
    AppendU16(data, static_cast<uint16_t>(iChannelB));
    data.push_back(m_bControlSignal ? 1 : 0);
    return data;
}

std::string CSimSensor::ReadBlock(const SSimRequest& request) const
{
    if (request.data.size() != 1)
    {
        return Nak(request, SIM_ERROR_PARM_SIZE);
    }
    const auto byNumber = static_cast<uint8_t>(request.data[0]);
    const auto it = m_blocks.find(byNumber);
    if (it == m_blocks.end())
    {
        return Nak(request, SIM_ERROR_NO_BLOCK);
    }
    // The request's single data byte, the block number, is repeated ahead of the block content.
    return Reply(request, TERSEND_READ_BLOCK, request.data + it->second);
}

// Needs the block number plus exactly kBlockLength bytes. A size mismatch is refused before the
// number is looked at.
std::string CSimSensor::WriteBlock(const SSimRequest& request)
{
    if (request.data.size() != 1 + kBlockLength)
    {
        return Nak(request, SIM_ERROR_PARM_SIZE);
    }
    const auto byNumber = static_cast<uint8_t>(request.data[0]);
    // The blocks the program keeps a slot for are the ones a sensor stores.
    if (m_bRefuseBlockWrites || CTervik_Send::TerSend_BlockSlotIndex(byNumber) < 0 ||
        (byNumber == TERSEND_BLOCKNR_STATOR_SW_CONFIG && !m_settings.bHasSoftwareConfig))
    {
        return Nak(request, SIM_ERROR_NO_BLOCK);
    }
    // Kept as sent, sums included: a block written with spoilt sums is how the program switches a
    // calibration off without erasing it.
    m_blocks[byNumber] = request.data.substr(1);
    return Ack(request);
}

// Brings the calibration kind up to date with blocks written since the last start and switches the
// control signal off.
void CSimSensor::Restart()
{
    m_bControlSignal = false;
    TakeCalibrationKind();
    TakeBaudRateAfterRestart();
}

// No request triggers this frame directly, so the caller passes the destination it kept from the
// restart request.
std::string CSimSensor::RestartNotice(uint8_t byDest) const
{
    return Frame(TERSEND_RESTART_NOTICE, byDest, m_settings.byAddress, std::string(1, '\0'));
}

// Hands out a copy; a change to it counts only after StoreBlock puts it back.
std::optional<std::string> CSimSensor::StoredBlock(uint8_t byBlockNumber) const
{
    const auto it = m_blocks.find(byBlockNumber);
    if (it == m_blocks.end())
    {
        return std::nullopt;
    }
    return it->second;
}

// Skips the refusals that WriteBlock applies. Longer content is cut and shorter content padded
// with zeros to kBlockLength, and check sums are left as given.
void CSimSensor::StoreBlock(uint8_t byBlockNumber, const std::string& block)
{
    std::string stored = block.substr(0, kBlockLength);
    stored.resize(kBlockLength, '\0');
    m_blocks[byBlockNumber] = stored;
}

void CSimSensor::SetValues(int16_t iChannelA, int16_t iChannelB)
{
    m_settings.iChannelA = iChannelA;
    m_settings.iChannelB = iChannelB;
}

// The sensor's value answer: the calibration readings while they are switched on, else its plain
// values.
std::string CSimSensor::ValueAnswerData()
{
    if (!m_calibReadings.Enabled())
        return ValuesData();
    // The control step is not added here, as ValuesData does for itself; the signal state is
    // passed along instead.
    return m_calibReadings.NextValuesData(m_settings.iChannelA, m_settings.iChannelB, m_bControlSignal);
}
