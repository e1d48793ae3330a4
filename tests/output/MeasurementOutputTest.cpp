#include "output/MeasurementOutput.h"
#include "base/LangStrings.h"
#include "platform/FileSizeSignal.h"
#include "tests/platform/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The main window as the output sees it: fixed times, two recorded curves, messages collected.
class CFakeOutputHost final : public IMeasurementOutputHost, public ICsvRowSource
{
public:
    CFakeOutputHost()
    {
        data.settings.SetDefaultOptions(0, {});
        data.settings.SetDefaultPaths(QStringLiteral("/nonexistent"));
        for (int i = 0; i < 3000; ++i)
        {
            a.push_back({i * 0.001, i * 0.5});
            b.push_back({i * 0.001, -i * 0.25});
        }
    }
    SDocumentationData& DocumentationData() override { return data; }
    int64_t CalendarNow() override { return tNow; }
    QString DateText(int64_t t) override { return QStringLiteral(" D%1 ").arg(t); }
    QString TimeText(int64_t t) override { return QStringLiteral("T%1").arg(t); }
    QString DurationText(int64_t t) override { return QStringLiteral(" %1s").arg(t); }
    SCsvHeaderFacts HeaderFacts() override
    {
        SCsvHeaderFacts f;
        f.aSensor.resize(1);
        f.nChannelsInUse = 2;
        f.abChannelUsed = {true, true, false, false, false, false};
        f.astrUnitName = {QStringLiteral("N·m"), QStringLiteral("1/min")};
        return f;
    }
    bool RowInput(SCsvRowInput& in) override
    {
        in.snapshot.astrUnit = {QStringLiteral(" N·m"), QStringLiteral(" 1/min")};
        in.snapshot.aiAxisMeasurand[0] = 1;
        in.nChannelsInUse = 2;
        in.abChannelUsed = {true, true, false, false, false, false};
        in.anDecimals = {2, 3, 0, 0, 0, 0};
        in.aCurve[0] = a;
        in.aCurve[1] = b;
        return true;
    }
    bool AreValuesRegistered() override { return bValues; }
    bool IsLimitConditionSet() override { return bLimit; }
    std::array<SIoNioCriterion, 2> IoNioCriteria(int) override { return {}; }
    void ShowOutputMessage(const QString& strText) override { messages.push_back(strText); }
    void ShowSaveProgress(const SCsvWriteProgress& p) override { progress.push_back(p.iPercent); }
    void ClearSaveProgress() override {}
    void FreeRecordedValues() override { ++nFreed; }
    void EndBusyCursor() override { ++nBusyEnded; }
    void OnOutputFinished() override { ++nFinished; }
    QObject* ReportContext() override { return &context; }

    SDocumentationData data;
    QObject context;
    std::vector<TDataPoint> a, b;
    int64_t tNow = 1709618889;
    bool bValues = true;
    bool bLimit = false;
    std::vector<QString> messages;
    std::vector<int> progress;
    int nFreed = 0, nBusyEnded = 0, nFinished = 0;
};

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A measurement from start to its closed files.
void RunMeasurement(CMeasurementOutput& output, CFakeOutputHost& host)
{
    output.StartAutoSave(EOutputStart::Automatic);
    host.data.tMeasureStop = host.tNow + 5;
    output.WriteCsvChunk();
    ASSERT_TRUE(ProcessEventsUntil([&] { return output.IsOutputFinished() && !output.IsWriting(); }));
}

// Stores a number of bytes, then fails as a full disk does.
class CFullSink final : public IOutputSink
{
public:
    explicit CFullSink(std::size_t nRoom) : m_nRoom(nRoom) {}
    bool Write(const char*, std::size_t n) override
    {
        if (n > m_nRoom)
            return false;
        m_nRoom -= n;
        return true;
    }
    bool Close() override { return true; }
    long long Length() const override { return 0; }
    int LastError() const override { return ENOSPC; }

private:
    std::size_t m_nRoom;
};

// A file on a disk that fills up: the write that does not fit stores what fits, as a real disk does.
class CFillingSink final : public IOutputSink
{
public:
    CFillingSink(QByteArray& stored, std::size_t nRoom) : m_stored(stored), m_nRoom(nRoom) {}
    bool Write(const char* p, std::size_t n) override
    {
        const std::size_t nFits = std::min(n, m_nRoom);
        m_stored.append(p, static_cast<qsizetype>(nFits));
        m_nRoom -= nFits;
        return nFits == n;
    }
    bool Close() override { return true; }
    long long Length() const override { return m_stored.size(); }
    int LastError() const override { return ENOSPC; }
    bool Truncate(long long n) override
    {
        m_stored.truncate(static_cast<qsizetype>(n));
        return true;
    }
    bool ReadBack(long long nFrom, std::string& strOut) const override
    {
        strOut = m_stored.mid(static_cast<qsizetype>(nFrom)).toStdString();
        return true;
    }

private:
    QByteArray& m_stored;
    std::size_t m_nRoom;
};

class MeasurementOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguageOffset(LANG_GERMAN);
        ASSERT_TRUE(dir.isValid());
        auto& paths = host.data.settings.Paths();
        paths.strMwTargetDirectory = dir.filePath(QStringLiteral("mw"));
        paths.strIoNioTargetDirectory = dir.filePath(QStringLiteral("io"));
    }
    QStringList Files(const QString& strSub) const
    {
        return QDir(dir.filePath(strSub)).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    CFakeOutputHost host;
};

TEST_F(MeasurementOutputTest, OwnIndexFilesAndTheSaveCommandWriteTheSameBytes)
{
    host.data.settings.Record().iAutoStorageMW = 2;
    host.data.settings.Record().iAutoStorageIONIO = 2;
    CMeasurementOutput output(host, host);
    RunMeasurement(output, host);
    RunMeasurement(output, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.nFinished, 2);
    EXPECT_EQ(host.nFreed, 2);
    EXPECT_EQ(Files(QStringLiteral("mw")), QStringList({QStringLiteral("TAB202403050708090000.csv"),
                                                        QStringLiteral("TAB202403050708090001.csv")}));
    EXPECT_EQ(Files(QStringLiteral("io")).size(), 2);
    const QByteArray automatic = ReadAll(dir.filePath(QStringLiteral("mw/TAB202403050708090001.csv")));
    EXPECT_TRUE(
        automatic.contains("#;Kanal A (N\xB7m);Kanal B (1/min);\r\n\r\n   0;0,00 N\xB7m;0,000 1/min;\r\n"));
    EXPECT_TRUE(automatic.contains("\r\n2999;1499,50 N\xB7m;-749,750 1/min;\r\n"));
    EXPECT_TRUE(automatic.endsWith(";D1709618894;T1709618894;(5s)\r\n\r\n\r\n"));
    EXPECT_EQ(automatic.count("Messinformationen"), 1);
    const QByteArray ioNio = ReadAll(dir.filePath(QStringLiteral("io/ERG202403050708090000.csv")));
    EXPECT_TRUE(ioNio.contains("(Stop - Event);;Maximalwert;"));
    EXPECT_TRUE(ioNio.contains("D1709618894;T1709618894; -; -; -; -; -; -;IO;\r\n\r\nStopp"));

    // The save command: header at once, the rows without pacing right after.
    const QString strSaved = dir.filePath(QStringLiteral("saved.csv"));
    QFile stale(strSaved);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old content that must go");
    stale.close();
    ASSERT_TRUE(output.StartSaveCommand(strSaved));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !output.IsConversionPending() && !output.IsWriting(); }));
    EXPECT_EQ(ReadAll(strSaved), automatic);
    EXPECT_EQ(host.nBusyEnded, 1);
}

TEST_F(MeasurementOutputTest, OneFileGathersEveryMeasurement)
{
    host.data.settings.Record().iAutoStorageMW = 1;
    host.data.settings.Record().iAutoStorageIONIO = 1;
    CMeasurementOutput output(host, host);
    RunMeasurement(output, host);
    host.tNow += 60;
    RunMeasurement(output, host);
    EXPECT_EQ(Files(QStringLiteral("mw")), QStringList(QStringLiteral("TAB.csv")));
    const QByteArray all = ReadAll(dir.filePath(QStringLiteral("mw/TAB.csv")));
    EXPECT_EQ(all.count("Messinformationen"), 2);
    // The second header follows the first stop block; its rows are numbered from 0 again.
    EXPECT_TRUE(all.contains("(5s)\r\n\r\n\r\n-------"));
    EXPECT_EQ(all.count("\r\n   0;0,00 N\xB7m;"), 2);
    // The OK/not-OK file: one header, then one row per measurement, each ended by a bare "\n".
    const QByteArray ioNio = ReadAll(dir.filePath(QStringLiteral("io/ERG.csv")));
    EXPECT_EQ(ioNio.count("Messinformationen"), 1);
    EXPECT_TRUE(ioNio.endsWith(";IO;\nD1709618954;T1709618954; -; -; -; -; -; -;IO;\n"))
        << ioNio.right(200).toStdString();
}

TEST_F(MeasurementOutputTest, NoStorageOpensNothingButPreparesTheHeader)
{
    CMeasurementOutput output(host, host);
    RunMeasurement(output, host);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("mw"))).exists());
    EXPECT_TRUE(host.data.strLastInfoHeader.contains(QStringLiteral("#;Kanal A")));
    EXPECT_EQ(host.data.tMeasureStart, host.tNow);
    EXPECT_EQ(host.nFinished, 1);
}

TEST_F(MeasurementOutputTest, FoldersAndFilesThatCannotBeHadAreNamed)
{
    host.data.settings.Record().iAutoStorageMW = 2;
    host.data.settings.Paths().strMwTargetDirectory = dir.filePath(QStringLiteral("missing/parent"));
    CMeasurementOutput output(host, host);
    RunMeasurement(output, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("Das automatische Speichern")));
    EXPECT_TRUE(host.messages[0].contains(QStringLiteral(" '") +
                                          dir.filePath(QStringLiteral("missing/parent")) +
                                          QStringLiteral("' fehlgeschlagen ist.")));

    // A folder where the file should be: it cannot be opened.
    host.messages.clear();
    host.data.settings.Record().iAutoStorageMW = 1;
    host.data.settings.Paths().strMwTargetDirectory = dir.filePath(QStringLiteral("mw"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("mw/TAB.csv"))));
    RunMeasurement(output, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("Die Datei '") +
                                            dir.filePath(QStringLiteral("mw/TAB.csv"))));

    // The program's own folder below a documents folder a fresh home does not have yet is made
    // whole; a folder the user typed keeps the rule of its last level only.
    host.messages.clear();
    host.data.settings.SetDefaultPaths(dir.filePath(QStringLiteral("home/Documents")));
    host.data.settings.Record().iAutoStorageMW = 2;
    const QString strDefault = host.data.settings.Paths().strMwTargetDirectory;
    ASSERT_EQ(strDefault, dir.filePath(QStringLiteral("home/Documents/TQ7")));
    RunMeasurement(output, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front().toStdString();
    EXPECT_EQ(QDir(strDefault).entryList(QDir::Files).size(), 1);
    host.data.settings.Paths().strMwTargetDirectory = dir.filePath(QStringLiteral("home/Other/TQ7"));
    RunMeasurement(output, host);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("home/Other"))).exists());
}

// A file stands where the measured-value folder (or a folder on its way) should be: the message
// says so and names the file; it does not suggest that a file is in use. The run goes on.
TEST_F(MeasurementOutputTest, AFileWhereTheFolderShouldBeIsNamedAsTheReason)
{
    struct SCase
    {
        const char* pszFolder; // the target folder below the test folder
        const char* pszFile;   // the file in its way
        bool bDefault;         // the program's own folder, made whole
    } const cases[] = {
        {"plain-file", "plain-file", false},
        {"doc-file/TQ7", "doc-file", true},
        {"deep-file/a/b", "deep-file", false},
    };
    for (const SCase& c : cases)
    {
        host.messages.clear();
        const int nFinished = host.nFinished;
        const QString strFile = dir.filePath(QLatin1String(c.pszFile));
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (c.bDefault)
        {
            host.data.settings.SetDefaultPaths(strFile);
            ASSERT_EQ(host.data.settings.Paths().strMwTargetDirectory,
                      dir.filePath(QLatin1String(c.pszFolder)));
        }
        else
            host.data.settings.Paths().strMwTargetDirectory = dir.filePath(QLatin1String(c.pszFolder));
        host.data.settings.Record().iAutoStorageMW = 2;
        CMeasurementOutput output(host, host);
        RunMeasurement(output, host);
        ASSERT_EQ(host.messages.size(), 1u) << c.pszFolder;
        const QString& strMessage = host.messages[0];
        EXPECT_TRUE(strMessage.startsWith(QStringLiteral("Das automatische Speichern")))
            << strMessage.toStdString();
        EXPECT_TRUE(
            strMessage.contains(QStringLiteral(" '") + dir.filePath(QLatin1String(c.pszFolder)) + u'\''))
            << strMessage.toStdString();
        EXPECT_TRUE(strMessage.endsWith(u'\n' + strFile + QStringLiteral(" ist eine Datei, kein Ordner.")))
            << strMessage.toStdString();
        EXPECT_FALSE(strMessage.contains(QStringLiteral("verwendet"))) << strMessage.toStdString();
        EXPECT_TRUE(QFileInfo(strFile).isFile()) << c.pszFolder;
        EXPECT_EQ(host.nFinished, nFinished + 1) << c.pszFolder;
    }
}

// The files are code page 1252, one byte a character: "N·m" is 4E B7 6D in the column header, the
// rows and the OK/not-OK block of the save command alike.
TEST_F(MeasurementOutputTest, FilesAreCodePage1252)
{
    host.data.settings.Record().iAutoStorageMW = 2;
    host.bLimit = true;
    CMeasurementOutput output(host, host);
    RunMeasurement(output, host);
    ASSERT_EQ(Files(QStringLiteral("mw")).size(), 1);
    const QByteArray automatic =
        ReadAll(dir.filePath(QStringLiteral("mw/") + Files(QStringLiteral("mw"))[0]));
    EXPECT_TRUE(automatic.contains("\r\n   1;0,50 N\xB7m;-0,250 1/min;\r\n"));
    EXPECT_FALSE(automatic.contains('\xC2'));
    EXPECT_FALSE(automatic.contains("\xC3"));

    const QString strSaved = dir.filePath(QStringLiteral("saved.csv"));
    ASSERT_TRUE(output.StartSaveCommand(strSaved));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !output.IsConversionPending() && !output.IsWriting(); }));
    const QByteArray saved = ReadAll(strSaved);
    // The header's "Über" and "Maximalwert" block after the stop block, all single bytes.
    EXPECT_TRUE(saved.startsWith(automatic)) << saved.left(300).toStdString();
    EXPECT_TRUE(saved.mid(automatic.size()).startsWith("Datum;Zeit;Kriterium 1;"));
    EXPECT_TRUE(saved.contains("Reduzierung der Messrate mit Mittelung \xFC"
                               "ber 1 Wert(Diagramm)."));
    EXPECT_FALSE(saved.contains('\xC3'));
}

TEST_F(MeasurementOutputTest, AFullDiskClosesTheFileAndSaysSoAndTheRecordingCanBeSavedElsewhere)
{
    host.data.settings.Record().iAutoStorageMW = 2;
    CMeasurementOutput output(host, host);
    // Room for the header and a part of the rows only.
    output.SetFileOpener([](const QString&, int*) { return std::make_unique<CFullSink>(3000); });
    RunMeasurement(output, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].contains(QStringLiteral("TAB202403050708090000.csv' lässt sich nicht")));
    EXPECT_FALSE(output.IsMeasuredValueFileOpen());
    EXPECT_EQ(host.nFreed, 1); // only at the start: the recording is kept

    // Saved again to a medium with room: every row is there.
    output.SetFileOpener([](const QString& strPath, int* piError) -> std::unique_ptr<IOutputSink>
                         { return COutputFile::OpenForAppend(strPath, piError); });
    const QString strSaved = dir.filePath(QStringLiteral("elsewhere.csv"));
    ASSERT_TRUE(output.StartSaveCommand(strSaved));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !output.IsConversionPending() && !output.IsWriting(); }));
    EXPECT_TRUE(ReadAll(strSaved).contains("\r\n2999;1499,50 N\xB7m;-749,750 1/min;\r\n"));
}

TEST_F(MeasurementOutputTest, AFullDiskLeavesNoPartOfARowAndTheMessageSaysHowManyRowsTheFileHolds)
{
    host.data.settings.Record().iAutoStorageMW = 2;
    CMeasurementOutput output(host, host);
    QByteArray stored;
    output.SetFileOpener([&stored](const QString&, int*)
                         { return std::make_unique<CFillingSink>(stored, 40000); });
    RunMeasurement(output, host);
    ASSERT_EQ(host.messages.size(), 1u);
    ASSERT_TRUE(stored.endsWith("\r\n")) << stored.right(40).constData();
    // The last row kept is whole and its number tells how many rows the file holds.
    const QByteArray last =
        stored.left(stored.size() - 2).mid(stored.left(stored.size() - 2).lastIndexOf('\n') + 1);
    ASSERT_TRUE(last.endsWith(" 1/min;")) << last.constData();
    const int nRows = last.left(last.indexOf(';')).toInt() + 1;
    EXPECT_GT(nRows, 100);
    EXPECT_LT(nRows, 3000);
    EXPECT_TRUE(host.messages[0].contains(QStringLiteral("enthält nur die ersten %1 Zeilen").arg(nRows)))
        << host.messages[0].toStdString();
    EXPECT_EQ(host.nFreed, 1); // the recording is kept for the save command
}

TEST_F(MeasurementOutputTest, ANewStartCompletesTheRowsStillBeingWritten)
{
    host.data.settings.Record().iAutoStorageMW = 2;
    CMeasurementOutput output(host, host);
    output.StartAutoSave(EOutputStart::Automatic);
    output.WriteCsvChunk();
    output.CompleteWriting(); // the next measurement starts at once
    EXPECT_FALSE(output.IsWriting());
    EXPECT_TRUE(output.IsOutputFinished());
    const QByteArray all = ReadAll(dir.filePath(QStringLiteral("mw/TAB202403050708090000.csv")));
    EXPECT_TRUE(all.contains("\r\n2999;1499,50 N\xB7m;-749,750 1/min;\r\n\r\n\r\nStopp"));
    // The report the worker queued before is of an ended run: nothing happens twice.
    const int nFinished = host.nFinished;
    QCoreApplication::processEvents();
    EXPECT_EQ(host.nFinished, nFinished);
}

// Every file names its own run's start, stop and duration: a run whose folder cannot be made (a
// plain file stands where it should be), and a run that starts in the second the run before
// stopped. The save command after the run writes the same times.
TEST_F(MeasurementOutputTest, EveryFileCarriesItsOwnRunsTimes)
{
    struct SCase
    {
        const char* pszName;
        int64_t tSecondStartsAfter; // seconds from the first run's stop to the second run's start
        bool bFolderIsAFile;        // the second run's folder stands below a plain file
    } const cases[] = {
        {"folder below a file", 60, true},
        {"the same second", 0, false},
    };
    host.data.settings.Record().iAutoStorageMW = 2;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        host.messages.clear();
        host.tNow += 3600; // an hour after the case before
        const QString strFolder = dir.filePath(QLatin1String(c.pszName));
        host.data.settings.Paths().strMwTargetDirectory = strFolder;
        CMeasurementOutput output(host, host);
        // The first run: 5 s, stopped by the user.
        const int64_t tFirst = host.tNow;
        output.StartAutoSave(EOutputStart::Automatic);
        host.tNow += 5;
        output.NoteMeasurementEnd();
        output.WriteCsvChunk();
        ASSERT_TRUE(ProcessEventsUntil([&] { return output.IsOutputFinished() && !output.IsWriting(); }));
        ASSERT_EQ(host.data.tMeasureStart, tFirst);

        // The second run: 7 s.
        if (c.bFolderIsAFile)
        {
            QFile file(dir.filePath(QStringLiteral("plain")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            host.data.settings.Paths().strMwTargetDirectory = file.fileName() + QStringLiteral("/csv");
        }
        host.tNow += c.tSecondStartsAfter;
        const int64_t tSecond = host.tNow;
        output.StartAutoSave(EOutputStart::Automatic);
        host.tNow += 7;
        output.NoteMeasurementEnd();
        output.WriteCsvChunk();
        ASSERT_TRUE(ProcessEventsUntil([&] { return output.IsOutputFinished() && !output.IsWriting(); }));
        EXPECT_EQ(host.messages.size(), c.bFolderIsAFile ? 1u : 0u);
        const QByteArray start = QStringLiteral("Start (Datum Uhrzeit):;D%1;T%1\r\n").arg(tSecond).toLatin1();
        const QByteArray stop = QStringLiteral(";D%1;T%1;(7s)\r\n\r\n\r\n").arg(tSecond + 7).toLatin1();
        QByteArrayList files;
        const QStringList astrNames = QDir(strFolder).entryList(QDir::Files, QDir::Name);
        if (!c.bFolderIsAFile)
        {
            ASSERT_EQ(astrNames.size(), 2);
            files << ReadAll(strFolder + QLatin1Char('/') + astrNames.back());
        }
        const QString strSaved = dir.filePath(QLatin1String(c.pszName) + QStringLiteral(".csv"));
        ASSERT_TRUE(output.StartSaveCommand(strSaved));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !output.IsConversionPending() && !output.IsWriting(); }));
        files << ReadAll(strSaved);
        for (const QByteArray& file : files)
        {
            EXPECT_TRUE(file.contains(start)) << file.left(1200).toStdString();
            EXPECT_TRUE(file.endsWith(stop)) << file.right(200).toStdString();
        }
    }
}

TEST_F(MeasurementOutputTest, NoValuesRegistered)
{
    host.data.settings.Record().iAutoStorageMW = 1;
    host.bValues = false;
    CMeasurementOutput output(host, host);
    RunMeasurement(output, host);
    const QByteArray all = ReadAll(dir.filePath(QStringLiteral("mw/TAB.csv")));
    EXPECT_TRUE(all.contains("\r\n\r\nNo values registered, sorry!\n\r\n\r\nStopp"));
}

// The real file on a medium that is full: the size limit of the process stands for the disk.
TEST(OutputFile, AWriteBeyondTheFileSizeLimitFailsAndTheWriterReportsIt)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("limited.csv"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto pFile = COutputFile::OpenForAppend(strPath);
        if (pFile == nullptr)
            _exit(2);
        std::vector<TDataPoint> points(5000, TDataPoint{0.0, 1.0});
        SCsvRowInput in;
        in.snapshot.aiAxisMeasurand[0] = 1;
        in.abChannelUsed[0] = true;
        in.aCurve[0] = points;
        const SCsvWriteResult result = CCsvRowWriter::WriteRows(MakeCsvRowPlan(in), *pFile, {});
        pFile->Close();
        _exit(!result.bOk && result.iError == EFBIG ? 0 : 1);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0);
    EXPECT_LE(QFileInfo(strPath).size(), 8192);
}

// The program's own set-up for the size limit: the process lives on and the write fails with EFBIG;
// closing the file then reports the failure too.
TEST(OutputFile, AWritePastTheFileSizeLimitFailsWithoutEndingTheProgram)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("limited.csv"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        IgnoreFileSizeSignal();
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto pFile = COutputFile::OpenForAppend(strPath);
        if (pFile == nullptr)
            _exit(2);
        const std::string strRows(8192, 'x');
        const bool bWritten = pFile->Write(strRows.data(), strRows.size());
        const int iError = pFile->LastError();
        const bool bClosed = pFile->Close();
        _exit(!bWritten && iError == EFBIG && !bClosed ? 0 : 1);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << (WIFSIGNALED(iStatus) ? WTERMSIG(iStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(iStatus), 0);
}

TEST(OutputFile, ClosingAfterAFailedWriteReportsTheFailure)
{
    auto pFile = COutputFile::OpenForAppend(QStringLiteral("/dev/full"));
    ASSERT_NE(pFile, nullptr);
    const char text[] = "0;1,00 N·m;\r\n";
    EXPECT_FALSE(pFile->Write(text, sizeof text - 1));
    EXPECT_EQ(pFile->LastError(), ENOSPC);
    EXPECT_FALSE(pFile->Close());
}

TEST(OutputFile, ReadsBackWhatItHoldsAndIsCutBack)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("rows.csv"));
    auto pFile = COutputFile::OpenForAppend(strPath);
    ASSERT_NE(pFile, nullptr);
    ASSERT_TRUE(pFile->Write("0;1\r\n1;2\r\n2;", 12));
    std::string strTail;
    ASSERT_TRUE(pFile->ReadBack(5, strTail));
    EXPECT_EQ(strTail, "1;2\r\n2;");
    ASSERT_TRUE(pFile->Truncate(10));
    EXPECT_TRUE(pFile->Close());
    EXPECT_EQ(ReadAll(strPath), QByteArray("0;1\r\n1;2\r\n"));
}

} // namespace
