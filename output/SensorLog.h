#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// One configuration block as the log shows it: the last read and write with their check numbers.
struct SSensorLogBlock
{
    std::string strName;
    std::string strRead = "leer READ";
    int nRead = -2;
    std::string strWrite = "leer WRITE";
    int nWrite = -3;
};

// One entry of a sensor's log.
struct SSensorLogEntry
{
    int32_t iSerialNumber = 0;
    QString strEvent;     // empty: "Sensor Verbunden"
    std::string strExtra; // given: written instead of the dump
    bool bHasExtra = false;
    std::vector<SSensorLogBlock> aBlock;
    bool bChannelRowA = false; // channel rows A and B in use
    bool bChannelRowB = false;
    bool bViewA = false; // channel views A and B shown
    bool bViewB = false;
    QString strDate;
    QString strTime;
};

// The date and time of an entry's head at tTime, in the date form and clock of the language
// (English "08:20:18 PM" with the whole "AM"/"PM", German "20:20:18  Uhr").
void SetSensorLogClock(SSensorLogEntry& entry, int iLanguage, int64_t tTime);

// The service log kept per sensor: one text file per serial number in the data folder, appended
// entry by entry, started anew once it has grown past 1 MiB. A failed write drops the entry
// without a word, as nothing in the program reads these files.
class CSensorLog
{
public:
    static constexpr long long MAX_BYTES = 1048576;

    // The ruler line over the dumps: "Byte-Index" padded to 50 and 40 cells "%2d|".
    static QString RulerLine();
    // One block line: name padded to 30, "READ  CHECK " or "WRITE CHECK " with the number padded
    // to 20, then "leer" or the hex dump.
    static QString BlockLine(const SSensorLogBlock& block, bool bRead);
    static QString HexDump(const std::string& strBytes);
    static QString StartBanner();
    static QString EndBanner();
    QString Head(const SSensorLogEntry& entry) const;
    // The separation prefix and banners in front of the head, by the file's length L.
    QString Prefix(long long nLength, bool bSameAppVersion, const QString& strSystemInfo);
    QString Dump(const SSensorLogEntry& entry) const;

    // Appends the entry to <folder>/<serial>.txt (serial 0: the last serial used). False when the
    // entry was dropped.
    bool Write(const QString& strFolder, const SSensorLogEntry& entry, bool bSameAppVersion,
               const QString& strSystemInfo);

    void SetEndBannerDue() { m_bEndBannerDue = true; }
    int32_t LastSerialNumber() const { return m_iLastSerial; }

private:
    int32_t m_iLastSerial = 1;
    bool m_bStartBannerDue = true;
    bool m_bEndBannerDue = false;
    bool m_bFirstEntry = true;
};
