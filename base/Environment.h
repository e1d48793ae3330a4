#pragma once

#include "platform/Rect.h"
#include "platform/ScreenInfo.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QWidget;
class CProfileStore;

// What the program knows of the machine and the user it runs for, filled once at start-up.
struct EnvRegStruct
{
    uint8_t bFirstTimeOfApp = 0;
    int32_t iRegResetedFromView = 0;
    int32_t iNumberOfMonitors = 0;
    SRect rectSystemScreen[2]{};
    SRect rectWorkArea{};
    int32_t iWorkArea = 0;
    SRect rectVirtualScreen{};
    SRect rectDesktop{};
    QString strUserName;
    QString strComputerName;
    QString strDomainName;
    QString strLogonserver;
    QString strHomePath;
    QString strFirstTimeOfApp;
    QString strSysLanguageName;
    QString strSysLanguageCode;
    // Operating-system details are kept for the diagnostic dump only; nothing fills them.
    QString strVersionOS;
    int32_t iVersionOS = 0;
    int32_t iServicePackOS = 0;
    int32_t iVersionOSProc = 0;
    int32_t iNumberOfProcessors = 0;
    uint16_t langidSysLanguage = 0;
    int32_t iSysLanguageOffset = 0;
    QString strLocaleDecimalSeparator;
    int32_t iIdOfDecSep = 0;
    QString strLocaleColumnSeparator;
    int32_t iIdOfColSep = 0;
};

// The program's view of the machine: monitors and work area, the user's folders and environment,
// the user's language and number separators, the first-start marker, the main window's placement
// per monitor, the check words of the binary settings records, a few text operations and the
// BMP writer. The main frame carries one for its whole life; other parts make a short-lived one
// for a single call.
class CEnvironment
{
public:
    // Ids of the locale texts that GetLocaleText knows.
    enum ELocaleText : int
    {
        LOCALE_SLIST = 0x0C,
        LOCALE_SDECIMAL = 0x0E
    };
    // Compression values of a device-independent bitmap.
    static constexpr uint32_t BI_RGB = 0;
    static constexpr uint32_t BI_BITFIELDS = 3;
    // Modes of RecordChecksum.
    static constexpr int CHECKSUM_VERIFY = 0;
    static constexpr int CHECKSUM_STORE = 1;

    // Reads the real desktop's monitors.
    CEnvironment();
    // Reads the monitors from the given source (tests use their own layouts).
    explicit CEnvironment(std::unique_ptr<IScreenInfo> screens);
    virtual ~CEnvironment();
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    // A notice found while the program starts (a data folder that cannot be written), for the
    // main window to show once it is up; empty when there is none. Taking it clears it.
    QString TakeStartNotice();

    void SetScreenInfo(std::unique_ptr<IScreenInfo> screens);

    // Start-up collection: fills m_sEnvReg and the folders, builds the diagnostic text and
    // returns TestFirstTimeOfApp.
    bool CollectEnvironment(CProfileStore& app);

    void SetDecimalSeparatorIds(int idComma, int idPoint);
    void SetColumnSeparatorIds(int idTab, int idSemicolon, int idComma, int idPoint, int idBlank);
    int DecimalSeparatorId(const QString& text) const;
    int ColumnSeparatorId(const QString& text) const;

    // Check words of a binary settings record: its length, the byte sum and the running total
    // of the byte sum, each a little-endian 32-bit int at the given offset inside the record.
    // The bytes of the three fields take no part in the sums.
    static bool RecordChecksum(std::span<uint8_t> record, int length, int lengthOffset, int sumOffset,
                               int weightedSumOffset, int mode);

    // Folders and files.
    bool GetAppDirectory(QString& path);
    bool GetLocalAppDataDir(QString& path);
    bool GetDocumentsDir(QString& path);
    QString CreateAppDataSubDir(const QString& name);
    static bool FileExists(const QString& path);
    static bool RemoveFile(const QString& path);

    // Profile.
    // Deletes a profile section with everything below it (the whole profile for an empty path).
    static int DeleteRegKeyTree(CProfileStore& app, const QString& sectionPath = QString());
    bool TestFirstTimeOfApp(CProfileStore& app);
    int RestoreWindowPlacement(QWidget& frame, CProfileStore& app);
    int SaveWindowPlacement(const QWidget& frame, CProfileStore& app);
    int SaveSystemInfo(const QWidget& frame, CProfileStore& app);
    // True when the user and domain stored as the sensor-log accounts ("Settings" /
    // "SensorLogUserName" and "SensorLogDomainName", both empty unless set) are this user's:
    // the per-sensor log is then written whatever "WriteLogFile" says.
    bool IsSensorLogAccount(CProfileStore& app) const;

    // Monitors and rectangles.
    int GetMonitorCount() const;
    SRect GetMonitorRect(int index);
    SRect GetStoredMonitorRect(int index) const;
    SRect GetMonitorRects(SRect& rect0, SRect& rect1);
    SRect GetDesktopRect();
    SRect GetWorkArea() const;
    int MonitorOfRect(const SRect& rect, double* bestPercent = nullptr, double* percent0 = nullptr,
                      double* percent1 = nullptr);
    static int DefaultWindowRect(const SRect& area, int& x, int& y, int& cx, int& cy);
    bool ClampRectToArea(SRect& rect, const SRect& area) const;
    static SRect JoinMonitorRects(const SRect& a, const SRect& b);

    // Environment and language.
    static QString GetComputerNameEnv();
    static QString GetUserDomainEnv();
    static QString GetHomePathEnv();
    static QString GetLogonServerEnv();
    static QString GetUserNameEnv(bool lowerCaseOnly);
    // The login name as the system spells it (empty when unknown).
    static QString GetLoginName();
    static QString GetTempDirEnv(bool lowerCaseOnly);
    static bool GetLocaleText(int localeType, QString& text);
    static bool LanguageName(uint16_t langid, QString& name, QString& code, int& offset);
    // The language id of a locale name such as "de_CH" or "fr"; the id of the system's own
    // locale when called without a name.
    static uint16_t LangIdFromLocaleName(const QString& localeName);
    static uint16_t UserDefaultLangId();

    // Texts.
    static QString StripTrailingZeros(const QString& text);
    static bool RemoveChar(QChar ch, QString& text, int* count = nullptr);
    static QString ReplaceInCopy(const QString& text, const QString& oldText, const QString& newText);
    static QString ReplaceMakerName(const QString& text);
    static QString CleanUpStartUpText(const QString& text);
    static QString HexDumpText(const QByteArray& bytes, bool appendNewline, bool enabled, int mode);
    static QString HexDumpByte(uint8_t byte, bool enabled, int mode);
    static QString PadWithBlanks(const QString& text, int width);

    // Bitmaps: a packed device-independent bitmap (40-byte header, one colour slot, 32-bit
    // bottom-up pixel rows) and the BMP file written from it.
    static std::optional<std::vector<uint8_t>> BitmapToDib(const QImage& bitmap, uint32_t compression);
    static bool WriteDibFile(const QString& path, const std::vector<uint8_t>& dib);
    static bool SaveWindowAsBitmap(const QString& path, const QImage& bitmap);

    const EnvRegStruct& EnvReg() const { return m_sEnvReg; }
    EnvRegStruct& EnvReg() { return m_sEnvReg; }
    const QString& SystemInfo() const { return m_strSystemInfo; }

protected:
    SRect m_rectMonitor[2]{};
    int32_t m_bMonitorPresent[2]{};
    QString m_strPathApplicationWhereExecuted;
    QString m_strPathUserNameAppdataLocalTemp;
    QString m_strPathUserNameOwnFiles;
    EnvRegStruct m_sEnvReg;
    int32_t m_aiDecSepIds[2]{};
    int32_t m_aiColSepIds[5]{};
    QString m_strSystemInfo;
    uint8_t m_bDecSepIdsSet = 0;
    uint8_t m_bColSepIdsSet = 0;

private:
    void EnumerateMonitors();
    void BuildSystemInfo();
    static void ShowError(const QString& text);
    void PlaceWindow(QWidget& frame, const SRect& rect) const;

    std::unique_ptr<IScreenInfo> m_pScreens;
    QString m_strStartNotice;
};
