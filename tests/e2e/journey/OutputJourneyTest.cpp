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
#include "output/CsvNumber.h"
#include "output/DlgDocumentation.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/SensorInformationTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <deque>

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

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    QTest::keyClick(pFolder->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pFolder->Edit(), results.path() + QStringLiteral("/csv"));
    EXPECT_EQ(pPage->Settings().Paths().strMwTargetDirectory, results.path() + QStringLiteral("/csv"));
    // The OK/not-OK results as well, in a folder of their own.
    pIoNioStorage->setCurrentIndex(pIoNioStorage->findData(2));
    auto* pIoNioFolder = pPage->findChild<CBrowseCtrl*>(QStringLiteral("IoNioFolder"));
    ASSERT_NE(pIoNioFolder, nullptr);
    QTest::keyClick(pIoNioFolder->Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pIoNioFolder->Edit(), results.path() + QStringLiteral("/ionio"));
    Picture("10-documentation-page");

    // Two OK/not-OK conditions on the measurement settings page: channel A below a bound it never
    // reaches (met), channel B above one it never reaches (not met).
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    const auto choose = [&](int iComboId, int iRow)
    {
        auto* pCombo = pAdjust->findChild<CKombiBox*>(QString::number(iComboId));
        const int i = pCombo != nullptr ? pCombo->FindItemData(iRow) : -1;
        if (i < 0)
            return false;
        pCombo->setCurrentIndex(i);
        emit pCombo->activated(i);
        return true;
    };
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
    EXPECT_TRUE(automatic.contains((LoadLangString(5252) + QLatin1Char(':')).toUtf8()));
    // The header names the sensor's type and quantity as its information page does.
    {
        const SSensorRecord& rSensor = Frame().m_aSensor[0];
        const SChannelRange range = FormatChannelRange(rSensor, false, rSensor.m_iSensorType,
                                                       rSensor.m_chQuantityA, Frame().GetLanguageOffset());
        const QString strSep = Frame().DocumentationData().settings.GetColumnSeparator();
        const QString strEol = Frame().DocumentationData().settings.GetLineEnd();
        const QString strHeader = QString::fromUtf8(automatic);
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
        QString::fromUtf8(ReadAll(ioNioDir.filePath(ioNioDir.entryList(QDir::Files).constFirst())));
    const QString sep = Frame().DocumentationData().settings.GetColumnSeparator();
    const QString strOk = LoadLangString(5411);
    const QString strNotOk = LoadLangString(5412);
    const int iDecimalOffset = Frame().DocumentationData().settings.GetDecimalLanguageOffset();
    const QString strMaxA =
        FormatNumber(Frame().m_adCriterionMax[0], Frame().ChannelSettings()[0].m_iDecimals, iDecimalOffset);
    const QString strMaxB =
        FormatNumber(Frame().m_adCriterionMax[1], Frame().ChannelSettings()[1].m_iDecimals, iDecimalOffset);
    EXPECT_GT(Frame().m_adCriterionMax[0], -1e30) << "the judged maximum, not the starting value";
    const QString strVerdicts = sep + strMaxA + sep + strUnitA + sep + strOk + sep + strMaxB + sep +
                                strUnitB + sep + strNotOk + sep + strNotOk + sep;
    EXPECT_TRUE(ioNio.contains(strVerdicts))
        << ioNio.toStdString() << "\nwanted: " << strVerdicts.toStdString();

    // "Save measured values": the same file in another place.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Frame().OnUpdateCommand(ID_SAVE_MEASVALUE).bEnabled; }, kStepMs));
    pDialogs->strSavePath = results.path() + QStringLiteral("/saved.csv");
    OpenFileMenu();
    ASSERT_TRUE(RunMenuCommand(ID_SAVE_MEASVALUE));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        { return !Frame().IsCsvWriterBusy() && QFileInfo(pDialogs->strSavePath).size() == automatic.size(); },
        kStepMs));
    EXPECT_EQ(ReadAll(pDialogs->strSavePath), automatic);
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
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, ptInside, pGraph->mapToGlobal(ptInside));
    QCoreApplication::sendEvent(pGraph, &rightClick);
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
class SensorLogJourney : public CJourney
{
};

TEST_F(SensorLogJourney, TheConnectedSensorsLogGetsItsBannersAndBlockDumps)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The log switched on with the service key while the start-up search has the keyboard.
    ASSERT_EQ(Frame().m_bWriteLogFile, 1);
    QWidget* pFocus = QApplication::focusWidget();
    ASSERT_NE(pFocus, nullptr);
    QTest::keyClick(pFocus, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Frame().m_bWriteLogFile, 0) << pFocus->metaObject()->className() << " "
                                          << pFocus->objectName().toStdString() << " in "
                                          << pFocus->window()->metaObject()->className();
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
}
} // namespace
