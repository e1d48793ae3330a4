#pragma once

#include "chart/ChartTypes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CDocumentationSettings;

constexpr int CSV_CHANNELS = 6; // A, B, C, D, P1, P2
// Stop-trigger source "number of measurements": the rows end at that number.
constexpr int CSV_STOP_SOURCE_COUNT = 8;
// What the file gets instead of rows when no value came in.
inline constexpr char kNoValuesRegistered[] = "No values registered, sorry!\n";

// The CSV parameters taken at the first value of a recording (the export snapshot).
struct SCsvExportSnapshot
{
    int iDecimalOffset = 0; // 1000: decimal point, else decimal comma
    QString strLineEnd = QStringLiteral("\r\n");
    QString strSeparator = QStringLiteral(";");
    std::array<QString, CSV_CHANNELS> astrUnit; // " " + the selected unit of each used channel
    std::array<int, 6> aiAxisMeasurand{};       // X, Y1..Y5: 0 off, 1 time, 2..5 A..D, 6, 7 power
    // The run's channel layout: its sensors, the channels in use with their curves and decimals.
    // The rows of every file of the run have these cells, also when a sensor goes during the run
    // or before the save command.
    int nActivePorts = 1;
    int nChannelsInUse = 1;
    int iChannelSelection = 0;
    std::array<bool, CSV_CHANNELS> abChannelUsed{};
    std::array<int, CSV_CHANNELS> anDecimals{};
};

// Everything the row writer reads of a finished recording.
struct SCsvRowInput
{
    SCsvExportSnapshot snapshot;
    bool bPhysicalUnit = true;
    int nActivePorts = 1;
    int nChannelsInUse = 1; // curves in use
    int iChannelSelection = 0;
    std::array<bool, CSV_CHANNELS> abChannelUsed{};
    std::array<int, 5> aiCurveChannel{-1, -1, -1, -1, -1}; // the diagram's axis-to-channel table
    std::array<int, CSV_CHANNELS> anDecimals{};            // of the record behind each channel column
    std::array<double, CSV_CHANNELS> adChannelMin{};
    std::array<double, CSV_CHANNELS> adChannelMax{};
    std::array<std::span<const TDataPoint>, CSV_CHANNELS> aCurve; // the diagram window's curves
    int iTrigStopSource = 0;
    double dNumberOfMeasurements = 0.0;
    int iFirstRowNumber = 0;
};

// One cell of a data row: an empty cell, or the X or Y value of a curve with a channel's format.
struct SCsvCell
{
    int iCurve = -1; // -1: empty cell (the separator only)
    bool bX = false;
    int iChannel = 0;
};

// The rows of a recording, ready to be formatted anywhere (the point arrays stay where they are and
// must not change while rows are formatted).
struct SCsvRowPlan
{
    std::vector<SCsvCell> aCell;
    std::array<std::span<const TDataPoint>, CSV_CHANNELS> aCurve;
    std::array<int, CSV_CHANNELS> anDecimals{};
    std::array<std::string, CSV_CHANNELS> astrUnitCell; // unit (when written) and the separator
    char cSeparator = ';';
    std::string strLineEnd = "\r\n";
    bool bDecimalComma = true;
    int nRows = 0;
    int iFirstRowNumber = 0;
    int nNumberWidth = 1;
    // A good guess of one row's length, for sizing buffers.
    std::size_t nRowBytesEstimate = 32;

    // Appends the rows [iFrom, iTo) to strOut.
    void FormatRows(int iFrom, int iTo, std::string& strOut) const;
    // Writes the rows [iFrom, iTo) into strBuffer from nStart on and returns where they end. The
    // buffer only grows and what lies past the end is left as it is, so a buffer reused piece after
    // piece is never cleared or filled again.
    std::size_t FormatRowsInto(int iFrom, int iTo, std::string& strBuffer, std::size_t nStart) const;
};

SCsvRowPlan MakeCsvRowPlan(const SCsvRowInput& input);

// One sensor's part of the information header.
struct SCsvSensorFacts
{
    QString strRange = QStringLiteral("n.a."); // measuring range text
    QString strType = QStringLiteral("n.a.");  // sensor type
    QString strQuantity;                       // quantity
    int32_t iSerialNumber = 0;
    QString strRotorSerial;
    QString strFullScale;                         // before the decimal separator is applied
    QString strAccuracy = QStringLiteral("n.a."); // accuracy class text
    bool bUncertaintyValid = false;
    double dUncertainty = 0.0;
    int iAveragingFactor = 1;
    QString strFactoryDate = QStringLiteral("n.a.");
    QString strUserDate = QStringLiteral("n.a.");
    int iCalibKind = 0; // 2 factory, 3 user
    bool bUserSameAsFactory = false;
};

// What the information and column headers need of the program at that moment.
struct SCsvHeaderFacts
{
    std::vector<SCsvSensorFacts> aSensor; // one per active port
    int iStatorId0 = 0;
    int iDeviceKind0 = 0;
    QString strPortDeviceText;
    QString strMeasureRate;
    std::vector<QString> astrLowPass;
    int iReductionFactor = 1;
    bool bTriggerArmed = false;
    QString strStartSource;
    QString strStopSource;
    QString strStartDate;
    QString strStartTime;
    // Column header
    int iXMeasurand = 1;
    int nChannelsInUse = 1;
    int iChannelSelection = 0;
    std::array<bool, CSV_CHANNELS> abChannelUsed{};
    std::array<int, 5> aiCurveChannel{-1, -1, -1, -1, -1};
    std::array<QString, CSV_CHANNELS> astrUnitName; // selected unit of the record behind each column
    std::array<QString, 4> astrRecordUnit;          // selected unit of channel records A..D
    int nAvailablePowerChannels = 0;
};

// The bytes of a text in an output file: the files are code page 1252 (a character the page lacks
// becomes '?').
QByteArray OutputFileBytes(const QString& strText);
std::string OutputFileText(const QString& strText);

// The texts of the files in the current language (id + language offset).
using CsvTextFn = std::function<QString(int iId)>;

// The information header of the measured-value file (kind 0, ending with the column header) or of
// the OK/not-OK file (kind 1, ending with its two header lines).
QString BuildInfoHeader(int iKind, const CDocumentationSettings& settings, const SCsvHeaderFacts& facts,
                        const CsvTextFn& text);
// The column header line with its line end.
QString BuildColumnHeader(const CDocumentationSettings& settings, const SCsvHeaderFacts& facts,
                          const CsvTextFn& text);
// The two header lines of the OK/not-OK table.
QString BuildIoNioHeader(const CDocumentationSettings& settings, const CsvTextFn& text);
// The local time of day of a measurement's start or stop as its files show it: with seconds, in the
// clock of the language (English "12:00:35 AM" with the whole "AM"/"PM", German "00:00:35  Uhr").
QString MeasurementTimeText(int iLanguage, int64_t tTime);
// The stop block (empty without date and time); dates and times as the caller formatted them.
QString BuildStopBlock(const CDocumentationSettings& settings, const QString& strStopDate,
                       const QString& strStopTime, const QString& strDuration, const CsvTextFn& text);

// One OK/not-OK criterion of a measurement.
struct SIoNioCriterion
{
    bool bOff = true;   // no limit set
    QString strMaximum; // formatted maximum
    QString strUnit;
    bool bOk = false;
};

// The result row (without line end), with the note line first when no value came in.
QString BuildIoNioResultRow(const CDocumentationSettings& settings, bool bValuesRegistered,
                            const QString& strDate, const QString& strTime,
                            const std::array<SIoNioCriterion, 2>& aCriterion, const CsvTextFn& text);
