#pragma once

#include "tools/sensorsim/SimCalibReadings.h"
#include "tools/sensorsim/SimFrameReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CTervik_Send;

// Error codes the simulated sensor puts into a negative acknowledgement (the sensor's own codes).
enum : uint8_t
{
    SIM_ERROR_CHECK_BYTES = 17, // the request's check bytes are wrong
    SIM_ERROR_NO_BLOCK = 18,    // the block number names no block this sensor keeps
    SIM_ERROR_PARM_SIZE = 40,   // the request carries the wrong number of data bytes
    SIM_ERROR_BAD_COMMAND = 41  // a command the sensor does not know
};

// What the simulated sensor is: its bus address, the fields of its status answer, its values and
// whether it keeps a software-configuration block.
struct SSimSensorSettings
{
    uint8_t byAddress = 1;
    uint8_t byStatorId = 5; // a sensor interface of the maker, compatible from REV 6
    uint8_t byStatorRev = 6;
    uint8_t byRotorId = 3;
    uint8_t byRotorRev = 2;
    uint8_t byDeviceKind = 0;   // 0 sensor interface, 1 measuring amplifier
    uint8_t byDigitalInput = 1; // 0 with a digital input, 1 without
    uint8_t byOem = 0;
    // The serial number its stator header carries.
    int32_t iSerialNumber = 123456;
    // The serial number its rotor header carries (three bytes).
    int32_t iRotorSerialNumber = 654321;
    bool bHasSoftwareConfig = true;
    // The measurement settings an older program version left in the sensor: a software
    // configuration of kind 1 with both channel bars hidden, and the rotor operation's diagram
    // bytes 0 (both channels on X, no curve shown). Without it the sensor holds current-kind
    // settings with channel A on Y1 over time, channel B on Y2, both bars and curves shown.
    bool bLegacySettings = false;
    // A multi-sensor interface (stator header byte A 1) instead of a plain single sensor (0).
    bool bMultiSensorInterface = false;
    // The rotor says it measures speed or angle ('Y') although the stator is no quadrature encoder:
    // an inconsistent device.
    bool bStatorRotorMismatch = false;
    // The user calibration is in force from the start (its block sound), not the factory one.
    bool bUserCalibInForce = false;
    // The diagram settings kept in the rotor operation block: channel B on the X axis and channel
    // A on no axis (instead of A on Y1 and B on Y2 over time).
    bool bChannelBOnX = false;
    // Answers every destination address, as a lone sensor on its own line may (the reply still
    // carries the sensor's own address).
    bool bAnswerEveryAddress = false;
    // The line rate the sensor listens at; 0 answers at any rate. A request sent at another rate
    // arrives as noise and gets no answer.
    int iBaudRate = 0;
    // The stator hardware's pulses code (3: 60 pulses per revolution).
    uint8_t byPulsesCode = 3;
    // The measure-rate index its software configuration keeps (9: 50 values a second).
    int32_t iRateIndex = 9;
    // The stop condition its measurement settings keep: a measuring duration in seconds; 0 keeps
    // no stop condition.
    uint32_t uStopSeconds = 0;
    // Without a duration: a run ends after this count of values (0: none) or, without a count, when
    // channel A rises over this value in its unit.
    uint32_t uStopCount = 0;
    std::optional<float> optStopOverA;
    int16_t iChannelA = 1234;        // torque, signed digits
    int16_t iChannelB = 1500;        // speed, signed digits
    int16_t iControlStep = 16000;    // added to channel A while the control signal is on
    int64_t iTimeStamp = 1546300800; // time stamp of the factory blocks: 2019-01-01 00:00 UTC
};

// What the sensor sends back for one request.
struct SSimAnswer
{
    std::vector<std::string> frames; // undoubled frames with their check bytes, in sending order
    bool bRestart = false;           // the sensor restarts now and announces it when done
};

// The emulated sensor itself, without port and thread: it answers requests the way the stator and
// rotor electronics do and keeps its eight configuration blocks. Every answer carries the two
// addresses of its request swapped.
class CSimSensor
{
public:
    explicit CSimSensor(const SSimSensorSettings& settings = {});

    SSimAnswer Answer(const SSimRequest& request);
    // The frame the sensor answers to a read request for block byBlockNr, as the program would
    // receive it; empty when the sensor does not keep that block.
    std::string ReadBlockReply(uint8_t byBlockNr);

    // The restart: the control signal goes off and the calibration in force is taken anew from the
    // stored calibration blocks (a written user calibration counts from here on).
    void Restart();
    // The frame the sensor sends by itself once it has restarted.
    std::string RestartNotice(uint8_t byDest) const;

    const SSimSensorSettings& Settings() const { return m_settings; }
    // The 32 bytes of a block as stored, if the sensor keeps that block.
    std::optional<std::string> StoredBlock(uint8_t byBlockNumber) const;
    // Replaces a stored block (32 bytes); tests use it to prepare a sensor.
    void StoreBlock(uint8_t byBlockNumber, const std::string& block);
    bool ControlSignal() const { return m_bControlSignal; }
    // The line rate the sensor listens at now (0: any); a written baud-rate code counts from the
    // next restart on.
    int BaudRate() const { return m_settings.iBaudRate; }
    int AngleZeroCount() const { return m_nAngleZero; }
    uint8_t CalibrationKind() const { return m_byCalibrationKind; }
    void SetValues(int16_t iChannelA, int16_t iChannelB);
    // From now on every block write is refused (a sensor whose memory is write-protected).
    void RefuseBlockWrites(bool bRefuse) { m_bRefuseBlockWrites = bRefuse; }

    // Readings for a calibration (off until enabled), with every reading they sent.
    CSimCalibReadings& CalibReadings() { return m_calibReadings; }

    static std::string Frame(uint8_t byCode, uint8_t byDest, uint8_t bySrc, const std::string& data);

    // Block id, content and the two sums, as a sensor stores a block.
    static constexpr size_t kBlockLength = 32;

private:
    std::string Reply(const SSimRequest& request, uint8_t byCode, const std::string& data) const;
    std::string Ack(const SSimRequest& request) const;
    std::string Nak(const SSimRequest& request, uint8_t byError) const;
    std::string StatusData() const;
    std::string ValuesData() const;
    std::string ValueAnswerData();
    std::string ReadBlock(const SSimRequest& request) const;
    std::string WriteBlock(const SSimRequest& request);
    void TakeCalibrationKind();
    void BuildDefaultBlocks();
    std::string BlockFrame(uint8_t byNumber, const std::string& block) const;
    std::string WriteTemplate(CTervik_Send& codec, uint8_t byNumber) const;
    static std::string SealedBlock(const std::string& text, bool bInvalid);
    static std::string HeaderBlock(uint8_t byNumber, const std::string& content);

    // Configuration changes that take effect at a restart (SimSensorCommands.cpp).
    uint8_t StoredBaudCode() const;
    void TakeBaudRateAfterRestart();
    uint8_t m_byBaudCodeInForce = 0; // the baud-rate code of the operation block the sensor runs on

    SSimSensorSettings m_settings;
    std::map<uint8_t, std::string> m_blocks; // block number -> 32 bytes
    bool m_bControlSignal = false;
    bool m_bRefuseBlockWrites = false;
    int m_nAngleZero = 0;
    uint8_t m_byCalibrationKind = 1;
    CSimCalibReadings m_calibReadings;
};
