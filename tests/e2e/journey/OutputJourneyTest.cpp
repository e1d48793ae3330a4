// The journey goes on to the results: the documentation page chooses automatic storage into a
// folder, a measurement leaves its CSV file there with the values the diagram recorded, the save
// command writes the same file elsewhere, and the print command prints the measurement page.
#include "tests/e2e/journey/JourneyFixture.h"

#include "base/BrowseCtrl.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgSaveMwMessage.h"
#include "measure/DlgSoftwareConfig.h"
#include "output/CsvExport.h"
#include "output/CsvNumber.h"
#include "output/DlgDocumentation.h"
#include "protocol/Cp1252.h"
#include "protocol/TervikSend.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/SensorInformationTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <filesystem>

namespace
{
// Answers the save dialogs with a chosen file, the print dialog with a PDF file and the save
// notice as the user does: "Next" with or without the tick against further notices, or Escape.
class COutputDialogs final : public CScriptedBoxPresenter
{
public:
    enum class ENoticeAnswer
    {
        Next,
        NextNoMore,
        Escape
    };
    QString strSavePath;
    QString strPdfPath;
    std::deque<ENoticeAnswer> noticeAnswers;
    int nNotices = 0;
    QRect rcLastNext; // where the notice stood when "Next" was pressed
    int RunDialog(QDialog& dialog) override
    {
        CScriptedBoxPresenter::RunDialog(dialog);
        if (auto* pNotice = qobject_cast<CDlgSaveMwMessage*>(&dialog))
            return AnswerNotice(*pNotice);
        if (auto* pFile = qobject_cast<QFileDialog*>(&dialog); pFile != nullptr && !strSavePath.isEmpty())
        {
            pFile->selectFile(strSavePath);
            return IDOK;
        }
        if (auto* pPrint = qobject_cast<QPrintDialog*>(&dialog); pPrint != nullptr && !strPdfPath.isEmpty())
        {
            pPrint->printer()->setOutputFormat(QPrinter::PdfFormat);
            pPrint->printer()->setOutputFileName(strPdfPath);
            return IDOK;
        }
        return IDCANCEL;
    }

private:
    int AnswerNotice(CDlgSaveMwMessage& notice)
    {
        ++nNotices;
        notice.show();
        QCoreApplication::processEvents();
        if (const QString strFolder = qEnvironmentVariable("TQ7_JOURNEY_PICTURES"); !strFolder.isEmpty())
            notice.grab().save(strFolder + QStringLiteral("/%1-save-notice.png")
                                               .arg(qEnvironmentVariable("TQ7_JOURNEY_LANGUAGE", "xx")));
        const ENoticeAnswer eAnswer = noticeAnswers.empty() ? ENoticeAnswer::Escape : noticeAnswers.front();
        if (!noticeAnswers.empty())
            noticeAnswers.pop_front();
        if (eAnswer == ENoticeAnswer::Escape)
            QTest::keyClick(&notice, Qt::Key_Escape);
        else
        {
            auto* pNoMore =
                notice.findChild<QCheckBox*>(QString::number(CDlgSaveMwMessage::IDC_DONT_SHOW_AGAIN));
            if (pNoMore != nullptr && pNoMore->isChecked() != (eAnswer == ENoticeAnswer::NextNoMore))
                QTest::mouseClick(pNoMore, Qt::LeftButton, {}, QPoint(8, pNoMore->height() / 2));
            rcLastNext = notice.geometry();
            if (auto* pNext = notice.findChild<QPushButton*>(QStringLiteral("1")))
                QTest::mouseClick(pNext, Qt::LeftButton);
        }
        notice.hide();
        return notice.result();
    }
};

// The user picks a folder in the chooser, as the field's button offers, and types the name of a
// folder of his own behind it: the machine's folder may hold characters no one can type there.
void ChooseFolderAndType(CBrowseCtrl* pFolder, const QString& strChosen, const QString& strTyped)
{
    pFolder->SetPathChecked(strChosen);
    pFolder->Edit()->setFocus();
    pFolder->Edit()->end(false);
    QTest::keyClicks(pFolder->Edit(), strTyped);
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of the program read as a spreadsheet reads it: code page 1252.
QString FromCp1252(const QByteArray& bytes)
{
    return QString::fromStdString(Cp1252::ToUtf8(std::string_view(bytes.constData(), bytes.size())));
}

class OutputJourney : public CJourney
{
protected:
    // The user opens the file menu: its entries take their current state.
    void OpenFileMenu()
    {
        QMenu* pMenu = Frame().MainMenu()->Popup(CMainMenu::POPUP_FILE);
        emit pMenu->aboutToShow();
        emit pMenu->aboutToHide();
    }
    COutputDialogs* InstallDialogs()
    {
        auto pDialogs = std::make_unique<COutputDialogs>();
        COutputDialogs* pRaw = pDialogs.get();
        CMessageBoxService::InstallPresenter(std::move(pDialogs));
        m_pBoxes = pRaw;
        return pRaw;
    }
    CDlgDocumentation* DocumentationPage() const
    {
        return Frame().ViewAs<CDlgDocumentation>(CMainFrame::VT_PAGE_DOCUMENTATION);
    }
    // Ticks one of the documentation page's header items once the page offers it; false when it
    // never does.
    bool TickHeaderItem(const char* pszName)
    {
        auto* pBox = DocumentationPage() != nullptr
                         ? DocumentationPage()->findChild<QCheckBox*>(QLatin1String(pszName))
                         : nullptr;
        if (pBox == nullptr || !ProcessEventsUntil([&] { return pBox->isEnabled(); }, kStepMs))
            return false;
        if (!pBox->isChecked())
            QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(8, pBox->height() / 2));
        return pBox->isChecked();
    }
    // The uncertainty line of a file's header: one item per sensor.
    QString UncertaintyLine(const QStringList& astrItems) const
    {
        const CDocumentationSettings& settings = Frame().DocumentationData().settings;
        return settings.GetLineEnd() + LoadLangString(5217) + QStringLiteral(":") +
               settings.GetColumnSeparator() + astrItems.join(settings.GetColumnSeparator()) +
               settings.GetLineEnd() + settings.GetLineEnd();
    }
    // "0,025 %" with the file's decimal character.
    QString Percent(const char* pszValue) const
    {
        return QString::fromLatin1(pszValue).replace(
                   QLatin1Char('.'), Frame().DocumentationData().settings.GetDecimalSeparatorChar()) +
               QStringLiteral(" %");
    }

    // The interface's simulator under port names of the program's own, which it makes when it
    // starts and removes when it stops, as `tq7-hubsim --link-prefix` does: stopped and started
    // again, the program meets the same ports.
    std::filesystem::path HubPortName(int iUnit) const
    {
        return std::filesystem::path(m_home.Path().toStdString()) / "hub" / ("hub" + std::to_string(iUnit));
    }
    void StartNamedHub(const SSimHubSettings& hub)
    {
        std::filesystem::create_directories(HubPortName(0).parent_path());
        m_pHub = std::make_unique<CSimHub>(hub);
        std::string strError;
        ASSERT_TRUE(m_pHub->Start(&strError)) << strError;
        for (int u = 0; u < hub.nUnits; ++u)
            std::filesystem::create_symlink(m_pHub->SlavePath(u), HubPortName(u));
    }
    void StopNamedHub()
    {
        const int nUnits = m_pHub->Units();
        m_pHub->Stop();
        for (int u = 0; u < nUnits; ++u)
            std::filesystem::remove(HubPortName(u));
    }
    // The program started against the named interface of two sub-units instead of the single
    // sensor, once both are active channels.
    void StartProgramWithNamedHub(const SSimHubSettings& hub)
    {
        m_pSim->Stop();
        m_pSim.reset();
        ASSERT_NO_FATAL_FAILURE(StartNamedHub(hub));
        ListSimulatedPorts(m_sysfs, {{HubPortName(0).string()}, {HubPortName(1).string()}});
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitForInterface(2)) << Frame().LinkView().m_nCountActivePorts;
    }
    // The documentation page stores each measurement in a file of its own in this folder.
    // The folder is chosen in the chooser with a folder of the test's own typed behind it.
    void StoreEachRunIn(COutputDialogs& rDialogs, const QString& strChosen, const QString& strTyped)
    {
        ASSERT_TRUE(SwitchMode(ID_MODE_DOCUMENTATION, OPMODE_DOCUMENTATION));
        ASSERT_NE(DocumentationPage(), nullptr);
        rDialogs.noticeAnswers = {COutputDialogs::ENoticeAnswer::NextNoMore};
        auto* pStorage = DocumentationPage()->findChild<QComboBox*>(QStringLiteral("MeasuredValuesStorage"));
        auto* pFolder = DocumentationPage()->findChild<CBrowseCtrl*>(QStringLiteral("MeasuredValuesFolder"));
        ASSERT_NE(pStorage, nullptr);
        ASSERT_NE(pFolder, nullptr);
        pStorage->setCurrentIndex(pStorage->findData(2));
        ChooseFolderAndType(pFolder, strChosen, strTyped);
    }
    // The rows of measured values in a measured-value file.
    int ValueRows(const QString& strFile) const
    {
        const QString sep = Frame().DocumentationData().settings.GetColumnSeparator();
        const QRegularExpression reRow(QStringLiteral("^ *\\d+") + QRegularExpression::escape(sep));
        int nRows = 0;
        for (const QString& strLine : strFile.split(Frame().DocumentationData().settings.GetLineEnd()))
            nRows += reRow.match(strLine).hasMatch() ? 1 : 0;
        return nRows;
    }
    // The requests of each sub-unit of the interface, for a failure's message.
    std::string HubTrace() const
    {
        std::string strTrace;
        for (int u = 0; u < m_pHub->Units(); ++u)
        {
            strTrace += "\nunit " + std::to_string(u) + ":";
            for (const SSimRequest& request : m_pHub->Requests(u))
                strTrace += " " + std::to_string(request.byCode);
        }
        return strTrace;
    }
};

TEST_F(OutputJourney, AutomaticStorageTheSaveCommandAndThePrintout)
{
    QTemporaryDir results;
    ASSERT_TRUE(results.isValid());
    COutputDialogs* pDialogs = InstallDialogs();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();

    // The documentation page: each measurement in a file of its own index, in the results folder.
    ASSERT_TRUE(SwitchMode(ID_MODE_DOCUMENTATION, OPMODE_DOCUMENTATION));
    CDlgDocumentation* pPage = DocumentationPage();
    ASSERT_NE(pPage, nullptr);
    auto* pStorage = pPage->findChild<QComboBox*>(QStringLiteral("MeasuredValuesStorage"));
    ASSERT_NE(pStorage, nullptr);
    // Switching the automatic storage on shows the save notice until the user ticks its box:
    // Escape keeps it, "Next" with the tick ends it, for the IO/NIO results as well.
    using ENotice = COutputDialogs::ENoticeAnswer;
    pDialogs->noticeAnswers = {ENotice::Escape, ENotice::NextNoMore};
    const SDocumentationRecord& record = pPage->Settings().Record();
    ASSERT_EQ(record.bShowNoticeMW, 1);
    pStorage->setCurrentIndex(pStorage->findData(1));
    EXPECT_EQ(pDialogs->nNotices, 1);
    EXPECT_EQ(record.bShowNoticeMW, 1);
    pStorage->setCurrentIndex(pStorage->findData(0));
    EXPECT_EQ(pDialogs->nNotices, 1);
    pStorage->setCurrentIndex(pStorage->findData(2));
    EXPECT_EQ(pDialogs->nNotices, 2);
    EXPECT_EQ(record.bShowNoticeMW, 0);
    // The next calibration step dialog opens where the notice was left.
    auto* pCalibration = Frame().ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION);
    ASSERT_NE(pCalibration, nullptr);
    EXPECT_EQ(pCalibration->m_rcStepDialog, pDialogs->rcLastNext);
    EXPECT_TRUE(pDialogs->rcLastNext.isValid());
    auto* pIoNioStorage = pPage->findChild<QComboBox*>(QStringLiteral("IoNioStorage"));
    ASSERT_NE(pIoNioStorage, nullptr);
    pIoNioStorage->setCurrentIndex(pIoNioStorage->findData(1));
    pIoNioStorage->setCurrentIndex(pIoNioStorage->findData(0));
    EXPECT_EQ(pDialogs->nNotices, 2);
    ASSERT_EQ(pStorage->currentData().toInt(), 2);
    auto* pFolder = pPage->findChild<CBrowseCtrl*>(QStringLiteral("MeasuredValuesFolder"));
    ASSERT_NE(pFolder, nullptr);
    ChooseFolderAndType(pFolder, results.path(), QStringLiteral("/csv"));
    EXPECT_EQ(pPage->Settings().Paths().strMwTargetDirectory, results.path() + QStringLiteral("/csv"));
    // The OK/not-OK results as well, in a folder of their own.
    pIoNioStorage->setCurrentIndex(pIoNioStorage->findData(2));
    auto* pIoNioFolder = pPage->findChild<CBrowseCtrl*>(QStringLiteral("IoNioFolder"));
    ASSERT_NE(pIoNioFolder, nullptr);
    ChooseFolderAndType(pIoNioFolder, results.path(), QStringLiteral("/ionio"));
    // The headers name the measurement uncertainty.
    ASSERT_TRUE(TickHeaderItem("InfoUncertainty"));
    Picture("10-documentation-page");

    // Two OK/not-OK conditions on the measurement settings page: channel A below a bound it never
    // reaches (met), channel B above one it never reaches (not met).
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    const auto choose = [&](int iComboId, int iData)
    { return Choose(pAdjust->findChild<CKombiBox*>(QString::number(iComboId)), iData); };
    const auto type = [&](int iEditId, const QString& strText)
    {
        auto* pEdit = pAdjust->findChild<QLineEdit*>(QString::number(iEditId));
        if (pEdit == nullptr)
            return false;
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strText);
        return true;
    };
    ASSERT_TRUE(choose(1515, 0));
    ASSERT_TRUE(type(1518, QStringLiteral("1000000")));
    ASSERT_TRUE(choose(1516, 1));
    ASSERT_TRUE(type(1519, QStringLiteral("1000000")));
    ASSERT_FALSE(pAdjust->IsLimitConditionOff(1));
    ASSERT_FALSE(pAdjust->IsLimitConditionOff(2));
    const QString strUnitA = pAdjust->LimitUnitText(0);
    const QString strUnitB = pAdjust->LimitUnitText(1);
    EXPECT_FALSE(strUnitA.isEmpty());

    // Measure for a moment.
    EXPECT_FALSE(Frame().OnUpdateCommand(ID_SAVE_MEASVALUE).bEnabled);
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Diagram()->DataManager()->getCount(0) >= 30; }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring == 0; }, kStepMs));

    // The automatic file: its rows are the values the diagram recorded from the sensor.
    const QDir csvDir(results.path() + QStringLiteral("/csv"));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return csvDir.entryList(QDir::Files).size() == 1 && Frame().IsOutputFinished(); }, kStepMs));
    const QString strAuto = csvDir.filePath(csvDir.entryList(QDir::Files).constFirst());
    const QByteArray automatic = ReadAll(strAuto);
    // The header is written in the program's language.
    EXPECT_TRUE(automatic.contains(OutputFileBytes(LoadLangString(5252) + QLatin1Char(':'))));
    // The header names the sensor's type and quantity as its information page does.
    {
        const SSensorRecord& rSensor = Frame().LinkView().m_aSensor[0];
        const SChannelRange range = FormatChannelRange(rSensor, false, rSensor.m_iSensorType,
                                                       rSensor.m_chQuantityA, Frame().GetLanguageOffset());
        const QString strSep = Frame().DocumentationData().settings.GetColumnSeparator();
        const QString strEol = Frame().DocumentationData().settings.GetLineEnd();
        const QString strHeader = FromCp1252(automatic);
        ASSERT_FALSE(range.strResult.isEmpty());
        EXPECT_TRUE(strHeader.contains(strEol + LoadLangString(5112) + QStringLiteral(":") + strSep +
                                       range.strResult + strEol))
            << strHeader.left(800).toStdString();
        EXPECT_TRUE(strHeader.contains(LoadLangString(5111) + QStringLiteral(":") + range.strInterface +
                                       strSep + range.strQuantity + strSep))
            << strHeader.left(800).toStdString();
        // The 500 cN·m the sensor holds read 5 N·m, as on every page, with the file's decimal
        // character; the serial number is the stator header's, not the sensor type beside it.
        const QChar chDecimal = Frame().DocumentationData().settings.GetDecimalSeparatorChar();
        EXPECT_TRUE(strHeader.contains(strEol + LoadLangString(5118) + QStringLiteral(":") + strSep +
                                       QStringLiteral("5") + chDecimal + QStringLiteral("00 N·m") + strEol))
            << strHeader.left(800).toStdString();
        EXPECT_TRUE(strHeader.contains(strEol + LoadLangString(5113) + QStringLiteral(":") + strSep +
                                       QStringLiteral("123456") + strEol))
            << strHeader.left(800).toStdString();
        // The uncertainty of the calibration in force, the factory one (0.025 %), as the
        // information page shows it; not the user calibration's 0.040 %.
        ASSERT_EQ(rSensor.ucUsedCalib, 2);
        EXPECT_TRUE(strHeader.contains(UncertaintyLine({Percent("0.025")})))
            << strHeader.left(1200).toStdString();
        // The stop block ends the file with three line ends.
        EXPECT_TRUE(strHeader.endsWith(strEol + strEol + strEol)) << strHeader.right(200).toStdString();
    }
    const CXGraphDataSerie* pCurve = Diagram()->GetSerie(0);
    ASSERT_NE(pCurve, nullptr);
    const int nPoints = Diagram()->GetCurvePointCount(0);
    ASSERT_GE(nPoints, 30);
    const int nDecimals = Frame().ChannelSettings()[0].m_iDecimals;
    const bool bComma = Frame().DocumentationData().settings.GetDecimalLanguageOffset() != 1000;
    const QByteArray strSeparator = Frame().DocumentationData().settings.GetColumnSeparator().toUtf8();
    int nFound = 0;
    for (int r = 0; r < nPoints; ++r)
    {
        std::string strValue;
        AppendFixed(strValue, pCurve->GetY(r), nDecimals, bComma && nDecimals > 0);
        if (strValue.size() > 1 && strValue[0] == '-' &&
            strValue.find_first_not_of("-0.,") == std::string::npos)
            strValue.erase(0, 1);
        // The row number, right-aligned, then channel A's value with its unit.
        const QByteArray row =
            QByteArray::number(r) + strSeparator + QByteArray::fromStdString(strValue) + ' ';
        nFound += automatic.contains(row) ? 1 : 0;
    }
    EXPECT_EQ(nFound, nPoints) << automatic.left(2000).toStdString();

    // The result file: the value each condition judged with its unit, the verdicts and the overall
    // verdict, after the two header lines.
    const QDir ioNioDir(results.path() + QStringLiteral("/ionio"));
    ASSERT_EQ(ioNioDir.entryList(QDir::Files).size(), 1);
    const QString ioNio =
        FromCp1252(ReadAll(ioNioDir.filePath(ioNioDir.entryList(QDir::Files).constFirst())));
    const QString sep = Frame().DocumentationData().settings.GetColumnSeparator();
    const QString strOk = LoadLangString(5411);
    const QString strNotOk = LoadLangString(5412);
    const int iDecimalOffset = Frame().DocumentationData().settings.GetDecimalLanguageOffset();
    const QString strMaxA =
        FormatNumber(Frame().CriterionMaxima()[0], Frame().ChannelSettings()[0].m_iDecimals, iDecimalOffset);
    const QString strMaxB =
        FormatNumber(Frame().CriterionMaxima()[1], Frame().ChannelSettings()[1].m_iDecimals, iDecimalOffset);
    EXPECT_GT(Frame().CriterionMaxima()[0], -1e30) << "the judged maximum, not the starting value";
    const QString strVerdicts = sep + strMaxA + sep + strUnitA + sep + strOk + sep + strMaxB + sep +
                                strUnitB + sep + strNotOk + sep + strNotOk + sep;
    EXPECT_TRUE(ioNio.contains(strVerdicts))
        << ioNio.toStdString() << "\nwanted: " << strVerdicts.toStdString();
    // Its header is the measured-value file's, uncertainty included; with a file of its own index
    // the stop block follows the result row.
    EXPECT_TRUE(ioNio.contains(UncertaintyLine({Percent("0.025")}))) << ioNio.left(1200).toStdString();
    const QString eol = Frame().DocumentationData().settings.GetLineEnd();
    EXPECT_TRUE(ioNio.contains(strVerdicts + eol + eol + LoadLangString(5252)) &&
                ioNio.endsWith(eol + eol + eol))
        << ioNio.right(300).toStdString();

    // "Save measured values": the same file in another place.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Frame().OnUpdateCommand(ID_SAVE_MEASVALUE).bEnabled; }, kStepMs));
    pDialogs->strSavePath = results.path() + QStringLiteral("/saved.csv");
    OpenFileMenu();
    ASSERT_TRUE(RunMenuCommand(ID_SAVE_MEASVALUE));
    // With a condition set, the file ends with the OK/not-OK table after the stop block.
    const QByteArray ioNioBlock = OutputFileBytes(
        BuildIoNioHeader(Frame().DocumentationData().settings, [](int iId) { return LoadLangString(iId); }));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !Frame().IsCsvWriterBusy() &&
                   QFileInfo(pDialogs->strSavePath).size() > automatic.size() + ioNioBlock.size();
        },
        kStepMs));
    const QByteArray saved = ReadAll(pDialogs->strSavePath);
    EXPECT_TRUE(saved.startsWith(automatic));
    EXPECT_TRUE(saved.mid(automatic.size()).startsWith(ioNioBlock)) << saved.right(400).toStdString();
    // The result row ends the file: nothing follows it, no line end either.
    EXPECT_TRUE(saved.endsWith(OutputFileBytes(strVerdicts))) << saved.right(400).toStdString();
    Picture("11-saved");

    // Print: the measurement page as one PDF page.
    pDialogs->strPdfPath = results.path() + QStringLiteral("/page.pdf");
    OpenFileMenu();
    ASSERT_TRUE(RunMenuCommand(ID_PRINT));
    ASSERT_TRUE(ProcessEventsUntil([&] { return QFileInfo(pDialogs->strPdfPath).size() > 1000; }, kStepMs));
    const QByteArray pdf = ReadAll(pDialogs->strPdfPath);
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    if (const QString strKeep = qEnvironmentVariable("TQ7_JOURNEY_PICTURES"); !strKeep.isEmpty())
        QFile::copy(pDialogs->strPdfPath, strKeep + QStringLiteral("/measurement-page.pdf"));

    // The diagram's own print, from its right-click menu: the chart with the recorded curve alone
    // on one page.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    CXGraph* pGraph = Diagram()->Graph();
    ASSERT_NE(pGraph, nullptr);
    const QPoint ptInside = pGraph->rect().center();
    // A right click as the window system gives it: the press, its context-menu request, the release.
    const QPointF ptGlobal(pGraph->mapToGlobal(ptInside));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(ptInside), ptGlobal, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pGraph, &press);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, ptInside, pGraph->mapToGlobal(ptInside));
    QCoreApplication::sendEvent(pGraph, &rightClick);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(ptInside), ptGlobal, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(pGraph, &release);
    QAction* pChartPrint = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            for (QMenu* pMenu : Diagram()->findChildren<QMenu*>())
                if (pMenu->isVisible())
                    pChartPrint = pMenu->findChild<QAction*>(QStringLiteral("ChartPrint"));
            return pChartPrint != nullptr;
        },
        kStepMs));
    pDialogs->strPdfPath = results.path() + QStringLiteral("/chart.pdf");
    pChartPrint->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QFileInfo(pDialogs->strPdfPath).size() > 1000; }, kStepMs));
    const QByteArray chartPdf = ReadAll(pDialogs->strPdfPath);
    EXPECT_EQ(chartPdf.count("/Type /Page\n") + chartPdf.count("/Type /Page\r") +
                  chartPdf.count("/Type /Page "),
              1);
    if (const QString strKeep = qEnvironmentVariable("TQ7_JOURNEY_PICTURES"); !strKeep.isEmpty())
        QFile::copy(pDialogs->strPdfPath, strKeep + QStringLiteral("/diagram-chart.pdf"));
}
} // namespace

namespace
{
// A multi-sensor interface of two torque sensors, the second measuring in a unit of the user's own
// ("kp", from the scaling dialog) and averaging over 8 values; a start at a system time a few
// seconds after the arming, a stop after 1 s, a limit on sensor 1 and an address of two lines.
// The measured-value file opens at the triggered start: its start time and duration are those of
// the run, not of the arming. It is code page 1252 with the file's line end throughout, names the
// trigger sources by their texts and each sensor's averaging. The save command then writes the
// same file with the OK/not-OK table at its end.
TEST_F(OutputJourney, ATriggeredRunOfTwoSensorsLeavesItsFileFromTheStart)
{
    QTemporaryDir results;
    ASSERT_TRUE(results.isValid());
    COutputDialogs* pDialogs = InstallDialogs();
    SSimHubSettings hub;
    hub.nUnits = 2;
    hub.bAnnounceRestart = true;
    // The sensors' user calibrations are in force: their uncertainty (0.040 %) is the one the
    // header names, not the factory calibrations' 0.025 %.
    hub.bUserCalibInForce = true;
    ASSERT_NO_FATAL_FAILURE(PlugInInterface(hub));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitForInterface(2)) << Frame().LinkView().m_nCountActivePorts;
    const auto text = [](int iId) { return LoadLangString(iId); };

    // Documentation: each measurement in a file of its own index; the address on two lines.
    ASSERT_TRUE(SwitchMode(ID_MODE_DOCUMENTATION, OPMODE_DOCUMENTATION));
    CDlgDocumentation* pPage = DocumentationPage();
    ASSERT_NE(pPage, nullptr);
    pDialogs->noticeAnswers = {COutputDialogs::ENoticeAnswer::NextNoMore};
    auto* pStorage = pPage->findChild<QComboBox*>(QStringLiteral("MeasuredValuesStorage"));
    ASSERT_NE(pStorage, nullptr);
    pStorage->setCurrentIndex(pStorage->findData(2));
    auto* pFolder = pPage->findChild<CBrowseCtrl*>(QStringLiteral("MeasuredValuesFolder"));
    ASSERT_NE(pFolder, nullptr);
    ChooseFolderAndType(pFolder, results.path(), QStringLiteral("/csv"));
    auto* pAddressBox = pPage->findChild<QCheckBox*>(QStringLiteral("InfoAddress"));
    auto* pAddress = pPage->findChild<QPlainTextEdit*>(QStringLiteral("Address"));
    ASSERT_NE(pAddressBox, nullptr);
    ASSERT_NE(pAddress, nullptr);
    if (!pAddressBox->isChecked())
        QTest::mouseClick(pAddressBox, Qt::LeftButton, {}, QPoint(8, pAddressBox->height() / 2));
    ASSERT_TRUE(pAddressBox->isChecked());
    pAddress->setFocus();
    QTest::keyClicks(pAddress, QStringLiteral("Werkstraße 1"));
    QTest::keyClick(pAddress, Qt::Key_Return);
    QTest::keyClicks(pAddress, QStringLiteral("89073 Ulm"));
    ASSERT_EQ(pPage->Settings().Paths().strAddress, QStringLiteral("Werkstraße 1\n89073 Ulm"));
    ASSERT_TRUE(TickHeaderItem("InfoUncertainty"));

    // Measurement settings.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    const auto choose = [&](int iComboId, int iData)
    { return Choose(pAdjust->findChild<CKombiBox*>(QString::number(iComboId)), iData); };
    const auto type = [&](int iEditId, const QString& strText)
    {
        auto* pEdit = pAdjust->findChild<QLineEdit*>(QString::number(iEditId));
        if (pEdit == nullptr || !pEdit->isVisible())
            return false;
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strText);
        return pEdit->text() == strText;
    };
    // Sensor 2 in kp: 10 kp for the reference the scaling dialog offers.
    auto* pScale = pAdjust->findChild<QPushButton*>(QStringLiteral("1667"));
    ASSERT_NE(pScale, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pScale->isVisible() && pScale->isEnabled(); }, kStepMs));
    QTest::mouseClick(pScale, Qt::LeftButton);
    CDlgSoftwareConfig* pScaling = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return (pScaling = pAdjust->findChild<CDlgSoftwareConfig*>()) != nullptr && pScaling->isVisible();
        },
        kStepMs));
    pScaling->TargetEdit()->selectAll();
    QTest::keyClicks(pScaling->TargetEdit(), QStringLiteral("10"));
    pScaling->UnitEdit()->selectAll();
    QTest::keyClicks(pScaling->UnitEdit(), QStringLiteral("kp"));
    QTest::mouseClick(pScaling->OkButton(), Qt::LeftButton);
    // The new unit is offered in the row's unit list, and chosen there.
    auto* pUnit = pAdjust->findChild<CKombiBox*>(QStringLiteral("1121"));
    ASSERT_NE(pUnit, nullptr);
    int iUserUnit = -1;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return (iUserUnit = pUnit->findText(QStringLiteral("kp"), Qt::MatchContains)) >= 0; },
        kStepMs));
    pUnit->setCurrentIndex(iUserUnit);
    emit pUnit->activated(iUserUnit);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return Frame().ChannelSettings()[1].SelectedUnitText().contains(QStringLiteral("kp")); },
        kStepMs))
        << Frame().ChannelSettings()[1].SelectedUnitText().toStdString();
    const QString strUserUnit = Frame().ChannelSettings()[1].SelectedUnitText();
    // Sensor 2 averages over 8 values.
    ASSERT_TRUE(ProcessEventsUntil([&] { return choose(1111, 3); }, kStepMs));
    // Sensor 2 filters at 300 Hz; its sub-unit restarts with it and the link is ready again.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsWaitingForSensorWrite(); }, kStepMs));
    ASSERT_TRUE(choose(1452, CTervik_Send::TerSend_FilterToCode(300)));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            bool bTaken = false;
            m_pHub->WithUnit(1,
                             [&](CSimSensor& rSensor)
                             {
                                 const std::string block =
                                     rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value_or("");
                                 bTaken = block.size() > 14 && static_cast<uint8_t>(block[13]) * 256 +
                                                                       static_cast<uint8_t>(block[14]) ==
                                                                   300;
                             });
            return bTaken && Frame().LinkView().m_bBlockTransferPending == 0 &&
                   Frame().COM_GetState() == ZM_STOP_MEASURE;
        },
        kStepMs))
        << "state " << Frame().COM_GetState() << ", pending "
        << int(Frame().LinkView().m_bBlockTransferPending);
    // Condition 1: sensor 1 at most a value it never reaches; condition 2 the same for sensor 2,
    // whose unit of the user's own the condition shows in brackets, as the unit list does.
    ASSERT_TRUE(choose(1515, 0));
    ASSERT_TRUE(type(1518, QStringLiteral("1000000")));
    ASSERT_FALSE(pAdjust->IsLimitConditionOff(0));
    ASSERT_TRUE(choose(1516, 1));
    ASSERT_TRUE(type(1520, QStringLiteral("1000000")));
    ASSERT_FALSE(pAdjust->IsLimitConditionOff(2));
    EXPECT_EQ(pAdjust->LimitUnitText(1), QStringLiteral("[kp]"));
    // The start at a system time 4 s from now, the stop after 1 s.
    ASSERT_TRUE(choose(1132, 7));
    auto* pStartTime = pAdjust->findChild<QDateTimeEdit*>(QStringLiteral("1144"));
    ASSERT_NE(pStartTime, nullptr);
    const int64_t tStartAt = QDateTime::currentSecsSinceEpoch() + 4;
    pStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(tStartAt));
    ASSERT_EQ(pAdjust->Settings().tTrigStartTime, tStartAt);
    ASSERT_TRUE(choose(1133, 7));
    ASSERT_TRUE(type(1146, QStringLiteral("1")));
    Picture("30-two-sensors-settings");

    // Armed now; the run starts at the system time and stops a second later.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM))
        << "state " << Frame().COM_GetState() << ", busy " << CBusyCursor::Count() << ", status '"
        << Frame().StatusText().toStdString() << "', boxes " << m_pBoxes->Boxes().size()
        << (m_pBoxes->Boxes().empty() ? std::string() : m_pBoxes->Boxes().back().strText.toStdString());
    ASSERT_FALSE(MeasurePage()->IsAutoRepeatChecked());
    // The interface's sensors have taken the new settings once the busy light is out.
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->IsMultiSensorReady() != 0; }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_TRIGGER));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bTriggerArmed != 0; }, kStepMs));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().HasRecordingStarted(); }, kStepMs))
        << "source " << Frame().ChannelValues().m_iTrigStartSource << ", start at "
        << Frame().TriggerSettings().tStartTime << " for " << tStartAt << ", now "
        << QDateTime::currentSecsSinceEpoch() << ", state " << Frame().COM_GetState() << ", measuring "
        << int(MeasurePage()->RunState().bMeasuring) << ", values " << Frame().ChannelValues().m_adValue[0]
        << ", status '" << Frame().StatusText().toStdString() << "', boxes " << m_pBoxes->Boxes().size();
    const QDir csvDir(results.path() + QStringLiteral("/csv"));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            const SMsureDgrm& r = MeasurePage()->RunState();
            return r.bMeasuring == 0 && r.bTriggerArmed == 0 && Frame().IsOutputFinished() &&
                   csvDir.entryList(QDir::Files).size() == 1;
        },
        kStepMs));
    Picture("31-two-sensors-run");
    const QByteArray automatic = ReadAll(csvDir.filePath(csvDir.entryList(QDir::Files).constFirst()));
    const QString strFile = FromCp1252(automatic);
    const CDocumentationSettings& settings = Frame().DocumentationData().settings;
    const QString sep = settings.GetColumnSeparator();
    const QString eol = settings.GetLineEnd();

    // Single bytes, and the file's line end everywhere.
    EXPECT_TRUE(automatic.contains("N\xB7m"));
    EXPECT_FALSE(automatic.contains("\xC2\xB7"));
    EXPECT_EQ(strFile.count(QLatin1Char('\n')), strFile.count(eol)) << strFile.toStdString();
    EXPECT_TRUE(strFile.contains(text(5215) + QStringLiteral(":") + eol + QStringLiteral("Werkstraße 1") +
                                 eol + QStringLiteral("89073 Ulm") + eol + eol))
        << strFile.left(600).toStdString();
    // The trigger sources by their texts.
    const QString strTrigger = text(5152) + QStringLiteral(" - ");
    EXPECT_TRUE(strFile.contains(eol + strTrigger + text(5153) + QStringLiteral(" - ") + text(5155) +
                                 QStringLiteral(":") + sep + text(5159) + eol + strTrigger + text(5154) +
                                 QStringLiteral(" - ") + text(5155) + QStringLiteral(":") + sep + text(5160) +
                                 eol))
        << strFile.left(2000).toStdString();
    // Each sensor's own averaging.
    const int iAveragingA = Frame().ChannelSettings()[0].m_iAveraging;
    ASSERT_EQ(Frame().ChannelSettings()[1].m_iAveraging, 3);
    EXPECT_TRUE(strFile.contains(eol + text(5293) + QStringLiteral(":") + sep +
                                 QString::number(1 << iAveragingA) + sep + QStringLiteral("8") + eol))
        << strFile.left(2000).toStdString();
    // Each sensor's own low-pass filter, as its row of the measurement settings shows it.
    const QString strHz = QStringLiteral(" ") + text(5375);
    EXPECT_TRUE(strFile.contains(eol + text(5374) + QStringLiteral(":") + sep + QStringLiteral("1000") +
                                 strHz + sep + QStringLiteral("300") + strHz + sep + eol))
        << strFile.left(2000).toStdString();
    // The columns and rows of both sensors, sensor 2 in kp.
    EXPECT_TRUE(strFile.contains(eol + QStringLiteral("#") + sep + text(5111) + QStringLiteral(" 1 (N·m)") +
                                 sep + text(5111) + QStringLiteral(" 2 (") + strUserUnit +
                                 QStringLiteral(")") + sep + eol))
        << strFile.left(2000).toStdString();
    EXPECT_GE(strFile.count(QLatin1Char(' ') + strUserUnit + sep), 10) << strFile.toStdString();
    // The measured-value file names the unit as it is, without the unit list's brackets.
    EXPECT_EQ(strUserUnit, QStringLiteral("kp"));
    EXPECT_FALSE(strFile.contains(QStringLiteral("[kp]")));
    // Each sensor's uncertainty, of its user calibration in force.
    ASSERT_EQ(Frame().LinkView().m_aSensor[0].ucUsedCalib, 3);
    EXPECT_TRUE(strFile.contains(UncertaintyLine({Percent("0.040"), Percent("0.040")})))
        << strFile.left(1200).toStdString();
    // The stop block ends the file with three line ends.
    EXPECT_TRUE(strFile.endsWith(eol + eol + eol)) << strFile.right(200).toStdString();
    // The start is the triggered start, at or after the chosen system time; the duration is the
    // run's.
    const SDocumentationData& data = Frame().DocumentationData();
    EXPECT_GE(data.tMeasureStart, tStartAt);
    EXPECT_GE(data.tMeasureStop, data.tMeasureStart);
    EXPECT_TRUE(
        strFile.contains(text(5251) + QStringLiteral(":") + sep) &&
        strFile.contains(
            sep + MeasurementTimeText(Frame().GetLanguageOffset(), data.tMeasureStart).trimmed() + eol))
        << strFile.left(2000).toStdString();
    EXPECT_TRUE(strFile.contains(sep + QStringLiteral("(") +
                                 Frame().FormatTime(data.tMeasureStop - data.tMeasureStart).trimmed() +
                                 QStringLiteral(")") + eol))
        << strFile.right(300).toStdString();

    // The save command: the same file, then the OK/not-OK table of the condition.
    pDialogs->strSavePath = results.path() + QStringLiteral("/saved.csv");
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Frame().OnUpdateCommand(ID_SAVE_MEASVALUE).bEnabled; }, kStepMs));
    OpenFileMenu();
    ASSERT_TRUE(RunMenuCommand(ID_SAVE_MEASVALUE));
    const QByteArray ioNioBlock = OutputFileBytes(BuildIoNioHeader(settings, text));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !Frame().IsCsvWriterBusy() &&
                   QFileInfo(pDialogs->strSavePath).size() > automatic.size() + ioNioBlock.size();
        },
        kStepMs));
    const QByteArray saved = ReadAll(pDialogs->strSavePath);
    EXPECT_TRUE(saved.startsWith(automatic));
    EXPECT_TRUE(saved.mid(automatic.size()).startsWith(ioNioBlock)) << saved.right(400).toStdString();
    // The OK/not-OK row shows the conditions' units as the conditions do, sensor 2's in brackets,
    // and ends the file without a line end.
    EXPECT_TRUE(
        FromCp1252(saved).endsWith(sep + QStringLiteral("[kp]") + sep + text(5411) + sep + text(5411) + sep))
        << saved.right(300).toStdString();
    EXPECT_TRUE(FromCp1252(saved).contains(sep + QStringLiteral("N·m") + sep + text(5411) + sep))
        << saved.right(300).toStdString();
    if (const QString strKeep = qEnvironmentVariable("TQ7_JOURNEY_PICTURES"); !strKeep.isEmpty())
        QFile::copy(pDialogs->strSavePath,
                    strKeep + QStringLiteral("/%1-two-sensors.csv")
                                  .arg(qEnvironmentVariable("TQ7_JOURNEY_LANGUAGE", QStringLiteral("xx"))));
}
} // namespace

namespace
{
// The interface's simulator is stopped and started again on the same port names while the program
// runs: the program says the sensors are gone, connects them again, and the first run after that
// measures; its file holds rows. The log holds one entry for the loss and one for the connection.
TEST_F(OutputJourney, AnInterfaceThatComesBackMeasuresAtTheFirstStart)
{
    QTemporaryDir results;
    ASSERT_TRUE(results.isValid());
    COutputDialogs* pDialogs = InstallDialogs();
    SSimHubSettings hub;
    hub.nUnits = 2;
    hub.recordPeriod = std::chrono::milliseconds(1);
    ASSERT_NO_FATAL_FAILURE(StartProgramWithNamedHub(hub));

    // Each measurement into a file of its own.
    ASSERT_NO_FATAL_FAILURE(StoreEachRunIn(*pDialogs, results.path(), QStringLiteral("/csv")));
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->IsMultiSensorReady() != 0; }, kStepMs));
    const auto countLogged = [&](const std::string& strEvent)
    {
        const std::vector<std::string>& tail = Frame().SensorLogTail();
        return std::count(tail.begin(), tail.end(), strEvent);
    };
    const auto nLostBefore = countLogged("Sensor getrennt");
    const auto nConnectedBefore = countLogged("");

    // Stopped: the status says the sensors are gone.
    StopNamedHub();
    EXPECT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
    Picture("33-interface-gone");

    // Started again at once, before the removal has settled: connected, and ready once the
    // program says so.
    ASSERT_NO_FATAL_FAILURE(StartNamedHub(hub));
    ASSERT_TRUE(WaitForInterface(2)) << Frame().LinkView().m_nCountActivePorts << " "
                                     << Frame().StatusText().toStdString() << ", link state "
                                     << Frame().COM_GetState();
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !Frame().DeviceChangeState().bPortArrivalPending &&
                   !Frame().FrameTimers().IsArmed(TMR_MF_START_SEARCH) && !Frame().IsBusyCursorShown();
        },
        kStepMs));
    // The sub-units follow the first again before a run can start, as they did at the first
    // connection.
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->IsMultiSensorReady() != 0; }, kStepMs));
    EXPECT_EQ(countLogged("Sensor getrennt") - nLostBefore, 1);
    EXPECT_EQ(countLogged("") - nConnectedBefore, 1);

    // Start, about two seconds of values, Stop.
    const QDir csvDir(results.path() + QStringLiteral("/csv"));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    const int nRounds = m_pHub->RoundsSent();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return MeasurePage()->RunState().bMeasuring == 0 || m_pHub->RoundsSent() > nRounds + 2000; },
        kStepMs));
    ASSERT_NE(MeasurePage()->RunState().bMeasuring, 0)
        << Frame().StatusText().toStdString() << ", rounds " << m_pHub->RoundsSent() << ", slave acks "
        << Frame().LinkView().m_nSlaveAckCount << HubTrace();
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 && Frame().IsOutputFinished() &&
                   csvDir.entryList(QDir::Files).size() == 1;
        },
        kStepMs));
    Picture("34-first-run-after-the-interface-came-back");
    const QString strFile = FromCp1252(ReadAll(csvDir.filePath(csvDir.entryList(QDir::Files).constFirst())));
    EXPECT_FALSE(strFile.contains(QLatin1String(kNoValuesRegistered)));
    EXPECT_GE(ValueRows(strFile), 20) << strFile.toStdString();
}

// Start is clicked the moment it shows enabled, as an impatient user does, with an interface of two
// sub-units whose first answers come on time or late (a slow machine): at the first connection and
// again once the interface was stopped and started again. Until the second sub-unit follows the
// first, Start stays disabled and the busy light says why; then the run measures both and its
// file holds rows.
class InterfaceStartJourney : public OutputJourney, public ::testing::WithParamInterface<bool>
{
protected:
    // The slave requests the sub-unit has received since its simulator started.
    int SlaveRequests(int iUnit) const
    {
        const std::vector<SSimRequest> requests = m_pHub->Requests(iUnit);
        return static_cast<int>(std::count_if(
            requests.begin(), requests.end(),
            [](const SSimRequest& r) { return r.byCode == 'Z' && !r.data.empty() && r.data[0] == 0x04; }));
    }
};

TEST_P(InterfaceStartJourney, StartClickedTheMomentItShowsEnabledMeasures)
{
    QTemporaryDir results;
    ASSERT_TRUE(results.isValid());
    COutputDialogs* pDialogs = InstallDialogs();
    SSimHubSettings hub;
    hub.nUnits = 2;
    hub.recordPeriod = std::chrono::milliseconds(1);
    hub.bLateFirstAnswer = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgramWithNamedHub(hub));
    ASSERT_NO_FATAL_FAILURE(StoreEachRunIn(*pDialogs, results.path(), QStringLiteral("/csv")));
    const QDir csvDir(results.path() + QStringLiteral("/csv"));

    enum class EWhen
    {
        FirstConnection,
        InterfaceCameBack
    };
    for (const EWhen eWhen : {EWhen::FirstConnection, EWhen::InterfaceCameBack})
    {
        SCOPED_TRACE(eWhen == EWhen::FirstConnection ? "first connection" : "the interface came back");
        if (eWhen == EWhen::FirstConnection)
            ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
        else
        {
            // The sub-units follow the first again after the run, ready for the next one, when the
            // interface goes.
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled(); }, kStepMs));
            const int nEventsBefore = Frame().DeviceChangeState().nEvents;
            StopNamedHub();
            ASSERT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return !MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled(); }, kStepMs));
            // The interface comes back once the program has taken the removal of both sub-units
            // (the status says so at the first); an interface back before that is the journey
            // AnInterfaceThatComesBackMeasuresAtTheFirstStart.
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return Frame().DeviceChangeState().nEvents >= nEventsBefore + hub.nUnits; }, kStepMs));
            ASSERT_NO_FATAL_FAILURE(StartNamedHub(hub));
        }

        // Watched at every turn of the event loop until Start shows enabled: while the busy light
        // is shown, neither Start nor Trigger can be clicked.
        QPushButton* pStart = MeasurePage()->Button(CDlgMeasureDiagram::IDC_START);
        QPushButton* pTrigger = MeasurePage()->Button(CDlgMeasureDiagram::IDC_TRIGGER);
        bool bWaitShown = false;
        bool bRunButtonBesideLight = false;
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                const bool bLight = MeasurePage()->IsBusyLedShown() && MeasurePage()->isVisible();
                const bool bRunButton = pStart->isEnabled() || pTrigger->isEnabled();
                bWaitShown = bWaitShown || (bLight && !bRunButton);
                bRunButtonBesideLight = bRunButtonBesideLight || (bLight && bRunButton);
                return pStart->isEnabled() && pStart->isVisible();
            },
            kConnectMs))
            << Frame().StatusText().toStdString();
        // Start came once the second sub-unit was asked to follow the first, and not before.
        const int nSlaveRequests = SlaveRequests(1);
        const QStringList astrBefore = csvDir.entryList(QDir::Files);
        QTest::mouseClick(pStart, Qt::LeftButton);
        EXPECT_TRUE(bWaitShown);
        EXPECT_FALSE(bRunButtonBesideLight);
        EXPECT_GE(nSlaveRequests, 1) << HubTrace();
        // The click started the run at once, and about a second and a half of values do not end it.
        ASSERT_NE(MeasurePage()->RunState().bMeasuring, 0) << Frame().StatusText().toStdString();
        const int nRounds = m_pHub->RoundsSent();
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            { return MeasurePage()->RunState().bMeasuring == 0 || m_pHub->RoundsSent() > nRounds + 1500; },
            kStepMs));
        ASSERT_NE(MeasurePage()->RunState().bMeasuring, 0)
            << Frame().StatusText().toStdString() << ", slave acks " << Frame().LinkView().m_nSlaveAckCount
            << ", boxes " << m_pBoxes->Boxes().size() << HubTrace();
        ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return MeasurePage()->RunState().bMeasuring == 0 && Frame().IsOutputFinished() &&
                       csvDir.entryList(QDir::Files).size() == astrBefore.size() + 1;
            },
            kStepMs));
        QString strNewFile;
        for (const QString& strName : csvDir.entryList(QDir::Files))
            if (!astrBefore.contains(strName))
                strNewFile = strName;
        const QString strFile = FromCp1252(ReadAll(csvDir.filePath(strNewFile)));
        EXPECT_FALSE(strFile.contains(QLatin1String(kNoValuesRegistered)));
        EXPECT_GE(ValueRows(strFile), 20) << strFile.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(FirstAnswers, InterfaceStartJourney, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "Late" : "OnTime"); });

// A sensor that keeps channel B on the X axis and channel A on no axis: the diagram records channel
// A over channel B on the first curve, and the saved file names that column channel A with its unit,
// as its rows hold channel A's values in N·m.
TEST_F(OutputJourney, ChannelBOnTheXAxisNamesTheColumnItsRowsHold)
{
    QTemporaryDir results;
    ASSERT_TRUE(results.isValid());
    COutputDialogs* pDialogs = InstallDialogs();
    m_pSim->Stop();
    SSimSensorSettings sensor;
    sensor.bChannelBOnX = true;
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(sensor));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Diagram()->GetCurvePointCount(0) >= 20; }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    ASSERT_TRUE(ProcessEventsUntil([&] { return MeasurePage()->RunState().bMeasuring == 0; }, kStepMs));
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    const SDiagramSettings axes = pAdjust->DiagramSettings();
    ASSERT_EQ(axes.sAxis[0].iMeasurand, AXIS_MEASURAND_CHANNEL_A + 1) << "channel B on X";
    ASSERT_EQ(axes.sAxis[1].iMeasurand, AXIS_MEASURAND_OFF) << "Y1 off";
    auto* pDiagram = Frame().ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
    ASSERT_NE(pDiagram, nullptr);
    ASSERT_EQ(pDiagram->AxisChannel(0), 0) << "channel A recorded on the first curve";

    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Frame().OnUpdateCommand(ID_SAVE_MEASVALUE).bEnabled; }, kStepMs));
    pDialogs->strSavePath = results.path() + QStringLiteral("/x-channel-b.csv");
    OpenFileMenu();
    ASSERT_TRUE(RunMenuCommand(ID_SAVE_MEASVALUE));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !Frame().IsCsvWriterBusy() && Frame().OnUpdateCommand(ID_SAVE_MEASVALUE).bEnabled; },
        kStepMs));
    const QString strFile = FromCp1252(ReadAll(pDialogs->strSavePath));
    const CDocumentationSettings& settings = Frame().DocumentationData().settings;
    const QString sep = settings.GetColumnSeparator();
    const QString eol = settings.GetLineEnd();
    const QString strHeader = QStringLiteral("#") + sep + LoadLangString(5322) + QStringLiteral(" (1/min)") +
                              sep + LoadLangString(5321) + QStringLiteral(" (N·m)") + sep;
    EXPECT_TRUE(strFile.contains(eol + strHeader + eol + eol)) << strFile.toStdString();
    // Every row: the row number, channel B in 1/min, channel A in N·m.
    const QString strNumber = QStringLiteral("-?\\d+(") +
                              QRegularExpression::escape(QString(settings.GetDecimalSeparatorChar())) +
                              QStringLiteral("\\d+)?");
    const QRegularExpression reRow(QStringLiteral("^ *\\d+") + QRegularExpression::escape(sep) + strNumber +
                                   QStringLiteral(" 1/min") + QRegularExpression::escape(sep) + strNumber +
                                   QStringLiteral(" N·m") + QRegularExpression::escape(sep) +
                                   QStringLiteral("$"));
    const QStringList astrLines = strFile.split(eol);
    const qsizetype iFirstRow = astrLines.indexOf(strHeader) + 2;
    ASSERT_GT(iFirstRow, 1);
    int nRows = 0;
    for (qsizetype i = iFirstRow; i < astrLines.size() && !astrLines[i].isEmpty(); ++i, ++nRows)
        EXPECT_TRUE(reRow.match(astrLines[i]).hasMatch()) << astrLines[i].toStdString();
    EXPECT_GE(nRows, 20);
    if (const QString strKeep = qEnvironmentVariable("TQ7_JOURNEY_PICTURES"); !strKeep.isEmpty())
        QFile::copy(pDialogs->strSavePath,
                    strKeep + QStringLiteral("/%1-x-channel-b.csv")
                                  .arg(qEnvironmentVariable("TQ7_JOURNEY_LANGUAGE", QStringLiteral("xx"))));
}

// A sensor that keeps channel B on X and Y1 off, plugged in while the settings page is shown: its
// axes set to channel A on Y1 over time and accepted, the measuring page's diagram names Y1 after
// channel A as it shows, before any run, whatever state the page's hidden curve boxes were left in.
TEST_F(OutputJourney, AxesChosenFromChannelBOnXNameY1AsTheDiagramShows)
{
    m_pSim->Stop();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    SSimSensorSettings sensor;
    sensor.bChannelBOnX = true;
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(sensor));
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    CDlgMeasureAdjust* pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->DiagramSettings().sAxis[1].iMeasurand, AXIS_MEASURAND_OFF) << "Y1 off";
    // Channel A's curve box cleared while the measuring page is hidden, as a sensor whose curve flag
    // for channel A is off leaves it: the axes chosen next draw nothing on Y1 until the page shows.
    MeasurePage()->SetSensorInDiagramCheck(0, false);
    MeasurePage()->ApplySensorInDiagram(0);
    const auto combo = [&](int iId) { return pPage->findChild<CKombiBox*>(QString::number(iId)); };
    ASSERT_TRUE(Choose(combo(1620), AXIS_MEASURAND_TIME));
    ASSERT_TRUE(Choose(combo(1621), AXIS_MEASURAND_CHANNEL_A));
    auto* pAccept = pPage->findChild<QPushButton*>(QString::number(CDlgMeasureAdjust::IDC_ACCEPT));
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !pAccept->isVisible(); }, kStepMs));
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    auto* pDiagram = Frame().ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
    ASSERT_NE(pDiagram, nullptr);
    EXPECT_EQ(pDiagram->YMeasurand(0), AXIS_MEASURAND_CHANNEL_A);
    EXPECT_TRUE(pDiagram->IsCurveInUse(0));
}

class SensorLogJourney : public CJourney
{
};

TEST_F(SensorLogJourney, TheConnectedSensorsLogGetsItsBannersAndBlockDumps)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The log switched on with the service key while the start-up search has the keyboard.
    ASSERT_TRUE(Frame().IsSensorLogOff());
    QWidget* pFocus = QApplication::focusWidget();
    ASSERT_NE(pFocus, nullptr);
    QTest::keyClick(pFocus, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_FALSE(Frame().IsSensorLogOff())
        << pFocus->metaObject()->className() << " " << pFocus->objectName().toStdString() << " in "
        << pFocus->window()->metaObject()->className();
    // In English the entries' heads carry the time on the 12-hour clock.
    ASSERT_TRUE(RunMenuCommand(ID_LANGUAGE_ENGLISH));
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    const int32_t iSerial = Frame().SensorRecord(0)->m_iSerialNumber;
    ASSERT_NE(iSerial, 0);
    Frame().close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().isVisible(); }, kStepMs));
    QString strDataDir;
    ASSERT_TRUE(Frame().GetLocalAppDataDir(strDataDir));
    const QString strLog =
        strDataDir + QStringLiteral("/Tervik/Sensors/") + QString::number(iSerial) + QStringLiteral(".txt");
    const QByteArray log = ReadAll(strLog);
    ASSERT_FALSE(log.isEmpty()) << strLog.toStdString();
    EXPECT_EQ(log.count("\t* Anwendung wurde gestartet *\n"), 1);
    EXPECT_EQ(log.count("\t* Anwendung wurde beendet   *\n"), 1);
    EXPECT_TRUE(log.contains("\"OnCloseApp()\"\n"));
    EXPECT_TRUE(log.contains("Byte-Index"));
    // The stator header was read at the connection: its READ line carries the reply's bytes.
    EXPECT_TRUE(log.contains("Stator Header                 READ  CHECK 0"));
    EXPECT_TRUE(log.contains("Messanzeige:\n---------\n\t\tKanal A: "));
    // Every head: the date month first, the time with the whole "AM" or "PM".
    const QRegularExpression reHead(
        QStringLiteral("^TQ7 Version: 3\\.03  \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d [AP]M   Stator "
                       "Serien Nr\\.: \\d+   \""));
    int nHeads = 0;
    for (const QByteArray& line : log.split('\n'))
        if (line.startsWith("TQ7 Version"))
        {
            ++nHeads;
            EXPECT_TRUE(reHead.match(QString::fromLatin1(line)).hasMatch()) << line.toStdString();
        }
    EXPECT_GE(nHeads, 2);
}
} // namespace

namespace
{
// A triggered run with a duration stop is disarmed after its start event; the next run is started
// with Start, and its sensor goes after a few seconds of values. Every value the program took in
// that run is in the diagram and in the run's file: the armed run's limit of points (its duration
// stop) does not cut the free run short.
TEST_F(OutputJourney, ARunStartedAfterADisarmedTriggeredRunKeepsEveryValueWhenItsSensorGoes)
{
    QTemporaryDir results;
    ASSERT_TRUE(results.isValid());
    COutputDialogs* pDialogs = InstallDialogs();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_NO_FATAL_FAILURE(StoreEachRunIn(*pDialogs, results.path(), QStringLiteral("/csv")));
    const QDir csvDir(results.path() + QStringLiteral("/csv"));

    // The trigger: the start at a system time a moment from now, the stop after 3 s.
    CDlgMeasureAdjust* pAdjust = ShowSettingsPage();
    ASSERT_NE(pAdjust, nullptr);
    ASSERT_TRUE(Choose(pAdjust->findChild<CKombiBox*>(QStringLiteral("1132")), 7));
    auto* pStartTime = pAdjust->findChild<QDateTimeEdit*>(QStringLiteral("1144"));
    ASSERT_NE(pStartTime, nullptr);
    pStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 1));
    ASSERT_TRUE(Choose(pAdjust->findChild<CKombiBox*>(QStringLiteral("1133")), 7));
    auto* pDuration = pAdjust->findChild<QLineEdit*>(QStringLiteral("1146"));
    ASSERT_NE(pDuration, nullptr);
    pDuration->setFocus();
    pDuration->selectAll();
    QTest::keyClicks(pDuration, QStringLiteral("3"));
    ASSERT_EQ(pAdjust->Settings().dMeasureDuration, 3.0);

    // Armed, started by the time, and disarmed before its stop. The sensor falls silent after the
    // armed stream's 100th record: the start, less than a second after the arming, comes by its
    // 51st (one each 20 ms, none taken before it was sent), so the run takes at most 100 of the
    // 150 points its stop waits for, however late the test looks; the receive watchdog that ends
    // a silent run can only fire after the look that follows the taking of the last one.
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Frame().IsWaitingForSensorWrite(); }, kStepMs));
    m_pSim->SetStreamFaults({.iSilentFrom = 100});
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_TRIGGER));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().HasRecordingStarted(); }, kStepMs));
    ASSERT_NE(MeasurePage()->RunState().bTriggerArmed, 0) << "the run ended before it was disarmed";
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_TRIGGER));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 && Frame().IsOutputFinished() &&
                   !Frame().IsCsvWriterBusy() && !Frame().IsWaitingForSensorWrite() &&
                   MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
        },
        kStepMs));
    const QStringList astrBefore = csvDir.entryList(QDir::Files);

    // Start: more values than the armed run's 151 points, then the sensor goes.
    const int nBefore = Frame().LinkView().m_nRecordCount;
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().LinkView().m_nRecordCount > nBefore + 250; }, kStepMs));
    UnplugSensor();
    const int nTaken = Frame().LinkView().m_nRecordCount - nBefore;
    ASSERT_TRUE(WaitForStatus(STATUS_SENSOR_DISCONNECTED)) << Frame().StatusText().toStdString();
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return Frame().IsOutputFinished() && !Frame().IsCsvWriterBusy() &&
                   csvDir.entryList(QDir::Files).size() == astrBefore.size() + 1;
        },
        kStepMs));
    QString strNew;
    for (const QString& strName : csvDir.entryList(QDir::Files))
        if (!astrBefore.contains(strName))
            strNew = strName;
    const QString strFile = FromCp1252(ReadAll(csvDir.filePath(strNew)));
    const int nPoints = Diagram()->GetCurvePointCount(0);
    EXPECT_GE(nPoints, nTaken);
    EXPECT_EQ(ValueRows(strFile), nPoints);
}
} // namespace
