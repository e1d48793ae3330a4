// The diagram in the running program: the Y axes chosen on the settings page, the curves they
// draw, the data cursor and "Zoom out" as the user reaches them from the diagram's menu.
#include "tests/e2e/journey/JourneyFixture.h"

#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "chart/RangeSlider.h"
#include "display/DataManager.h"
#include "measure/DlgMeasureAdjust.h"
#include "protocol/TervikSend.h"
#include "tools/sensorsim/SimSensor.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <ostream>
#include <set>
#include <string>

namespace
{

class DiagramJourney : public CJourney
{
protected:
    // TQ7_JOURNEY_SIZE=WxH sizes the window for the pictures.
    void SizeForPictures()
    {
        if (const QStringList size = qEnvironmentVariable("TQ7_JOURNEY_SIZE").split(u'x'); size.size() == 2)
            Frame().resize(size[0].toInt(), size[1].toInt());
    }
    static CKombiBox* Combo(CDlgMeasureAdjust& rPage, int iId)
    {
        return qobject_cast<CKombiBox*>(rPage.findChild<QWidget*>(QString::number(iId)));
    }
    // What a combo offers (item data) and what it shows.
    static std::set<int> Offers(CKombiBox* pCombo)
    {
        std::set<int> offers;
        for (int i = 0; i < pCombo->count(); ++i)
            offers.insert(static_cast<int>(pCombo->GetItemData(i)));
        return offers;
    }
    static int Shown(CKombiBox* pCombo)
    {
        return pCombo->currentIndex() < 0 ? -1
                                          : static_cast<int>(pCombo->GetItemData(pCombo->currentIndex()));
    }
    // Y1 and Y2 each show a channel the other does not, and neither offers the other's channel.
    static void ExpectYAxesApart(CDlgMeasureAdjust& rPage, const char* pszStep)
    {
        CKombiBox* pY1 = Combo(rPage, 1621);
        CKombiBox* pY2 = Combo(rPage, 1622);
        const int y1 = Shown(pY1);
        const int y2 = Shown(pY2);
        EXPECT_EQ(y1, rPage.Settings().sAxis[1].iMeasurand) << pszStep;
        EXPECT_EQ(y2, rPage.Settings().sAxis[2].iMeasurand) << pszStep;
        if (y1 >= 2)
        {
            EXPECT_EQ(Offers(pY2).count(y1), 0u) << pszStep << ": Y2 offers Y1's channel " << y1;
        }
        if (y2 >= 2)
        {
            EXPECT_EQ(Offers(pY1).count(y2), 0u) << pszStep << ": Y1 offers Y2's channel " << y2;
        }
        if (y1 >= 2 && y2 >= 2)
        {
            EXPECT_NE(y1, y2) << pszStep;
        }
    }
    // Mean distance of a curve's first points from a channel's values as the sensor sent them.
    double DistanceFromChannel(int iCurve, int iChannel)
    {
        const std::vector<SSimRecord> sent = m_pSim->StreamedRecords();
        const CDataManager& data = *Diagram()->DataManager();
        const double dFactor =
            Frame().CComPort::LinkView().m_adChannelFactor[static_cast<std::size_t>(iChannel)];
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(data.getCount(iCurve)), sent.size());
        if (n == 0)
            return 1e99;
        const DATAPOINT* pPoints = data.GetCurveData(iCurve);
        double dSum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            dSum += std::abs(pPoints[i].fY - (iChannel == 0 ? sent[i].iA : sent[i].iB) * dFactor);
        return dSum / static_cast<double>(n);
    }
    bool Measure(int nPoints)
    {
        if (!SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM) ||
            !ClickMeasureButton(CDlgMeasureDiagram::IDC_START) ||
            !ProcessEventsUntil(
                [&]
                {
                    return Diagram()->DataManager()->getCount(0) >= nPoints &&
                           Diagram()->DataManager()->getCount(1) >= nPoints;
                },
                kStepMs) ||
            !ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP))
            return false;
        // The run has ended once Start is offered again (the diagram has had its last refresh).
        return ProcessEventsUntil(
            [&]
            {
                return MeasurePage()->RunState().bMeasuring == 0 &&
                       MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
            },
            kStepMs);
    }
    // What the ticks of an axis stand on: the range it shows and its step.
    struct SAxisTicks
    {
        double fMin = 0.0;
        double fMax = 0.0;
        double fStep = 0.0;
        bool operator==(const SAxisTicks&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const SAxisTicks& t)
        {
            return os << t.fMin << ".." << t.fMax << " step " << t.fStep;
        }
    };
    // X, Y1 and Y2 as the window draws them now.
    std::array<SAxisTicks, 3> DrawnTicks()
    {
        CXGraph& graph = *Diagram()->Graph();
        QCoreApplication::processEvents();
        graph.PaintToSnapshot();
        std::array<SAxisTicks, 3> ticks;
        for (int i = 0; i < 3; ++i)
        {
            const CXGraphAxis& axis = i == 0 ? graph.GetXAxis(0) : graph.GetYAxis(i - 1);
            ticks[static_cast<std::size_t>(i)] = {axis.m_fCurMin, axis.m_fCurMax, axis.m_fStep};
        }
        return ticks;
    }
    // Each step 1, 2 or 5 times a power of ten, each range on whole steps.
    static void ExpectTidy(const std::array<SAxisTicks, 3>& ticks, const char* pszStep)
    {
        static const char* const apszAxis[] = {"X", "Y1", "Y2"};
        for (std::size_t i = 0; i < ticks.size(); ++i)
        {
            const SAxisTicks& t = ticks[i];
            ASSERT_GT(t.fStep, 0.0) << pszStep << ", " << apszAxis[i];
            const double fMantissa = t.fStep / std::pow(10.0, std::floor(std::log10(t.fStep)));
            EXPECT_TRUE(std::abs(fMantissa - 1.0) < 1e-9 || std::abs(fMantissa - 2.0) < 1e-9 ||
                        std::abs(fMantissa - 5.0) < 1e-9)
                << pszStep << ", " << apszAxis[i] << ": " << t;
            for (const double f : {t.fMin, t.fMax})
                EXPECT_NEAR(f / t.fStep, std::round(f / t.fStep), 1e-6)
                    << pszStep << ", " << apszAxis[i] << ": " << t;
        }
    }
    // The titles of X, Y1 and Y2 the diagram shows, "-" for a Y axis it does not show.
    std::string ShownTitles() const
    {
        CXGraph& graph = *Diagram()->Graph();
        QStringList titles{graph.GetXAxis(0).GetLabel()};
        for (int j = 0; j < 2; ++j)
            titles << (graph.GetYAxis(j).m_bVisible ? graph.GetYAxis(j).GetLabel() : QStringLiteral("-"));
        return titles.join(QStringLiteral(" | ")).toStdString();
    }
};

TEST_F(DiagramJourney, SwappedAxesTheCursorAndZoomOut)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    SizeForPictures();
    CDlgMeasureAdjust* pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->ChannelsInUse(), 2);
    CKombiBox* pY1 = Combo(*pPage, 1621);
    CKombiBox* pY2 = Combo(*pPage, 1622);
    ASSERT_TRUE(pY1 != nullptr && pY2 != nullptr && pY2->isVisible());
    ExpectYAxesApart(*pPage, "as read");

    // Y1 = channel B, Y2 = channel A, by the way the combos offer it: Y2 off, Y1 to B, Y2 to A.
    ASSERT_TRUE(Choose(pY2, 0));
    ExpectYAxesApart(*pPage, "Y2 off");
    ASSERT_TRUE(Choose(pY1, 3));
    ExpectYAxesApart(*pPage, "Y1 = B");
    ASSERT_TRUE(Choose(pY2, 2));
    ExpectYAxesApart(*pPage, "Y2 = A");
    // And back: Y1 off, Y2 to B, Y1 to A.
    ASSERT_TRUE(Choose(pY1, 0));
    ExpectYAxesApart(*pPage, "Y1 off");
    ASSERT_TRUE(Choose(pY2, 3));
    ExpectYAxesApart(*pPage, "Y2 = B");
    ASSERT_TRUE(Choose(pY1, 2));
    ExpectYAxesApart(*pPage, "Y1 = A");
    // Swapped again for the run.
    ASSERT_TRUE(Choose(pY2, 0));
    ASSERT_TRUE(Choose(pY1, 3));
    ASSERT_TRUE(Choose(pY2, 2));
    ExpectYAxesApart(*pPage, "swapped");
    Picture("20-settings-swapped-axes");

    // Each axis is titled with the channel its curve draws.
    ASSERT_TRUE(Measure(150));
    CXGraph& graph = *Diagram()->Graph();
    EXPECT_TRUE(graph.GetYAxis(0).GetLabel().startsWith(LoadLangString(5322)))
        << graph.GetYAxis(0).GetLabel().toStdString();
    EXPECT_TRUE(graph.GetYAxis(1).GetLabel().startsWith(LoadLangString(5321)))
        << graph.GetYAxis(1).GetLabel().toStdString();
    EXPECT_LT(DistanceFromChannel(0, 1), DistanceFromChannel(0, 0)) << "curve 0 (Y1) draws channel B";
    EXPECT_LT(DistanceFromChannel(1, 0), DistanceFromChannel(1, 1)) << "curve 1 (Y2) draws channel A";
    Picture("21-swapped-axes-measured");

    // The data cursor from the diagram's menu: its box reads the two visible Y axes only.
    Diagram()->OnCommand(ID_DIAGRAM_CURSOR);
    const SRect rcPlot = graph.GetPlotRect();
    const QPoint ptMouse((rcPlot.left + rcPlot.right) / 2, (rcPlot.top + rcPlot.bottom) / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(ptMouse), QPointF(graph.mapToGlobal(ptMouse)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&graph, &move);
    graph.update();
    QCoreApplication::processEvents();
    graph.PaintToSnapshot();
    const QString strBox = graph.m_CursorLabel.m_strText;
    EXPECT_EQ(strBox.count(QStringLiteral("Y[")), 2) << strBox.toStdString();
    // No reading of a curve that is not drawn (channels C and D have hidden curves).
    EXPECT_FALSE(strBox.contains(QStringLiteral("[03]")) || strBox.contains(QStringLiteral("[04]")))
        << strBox.toStdString();
    const QChar chSeparator = DecimalSeparatorOf();
    EXPECT_TRUE(strBox.contains(chSeparator)) << strBox.toStdString();
    Picture("22-cursor");
    EXPECT_FALSE(graph.GetXAxis(0).m_bAutoStep);

    // "Zoom out" gives the axes their own steps back and the sliders the whole range.
    Diagram()->OnCommand(ID_DIAGRAM_ZOOM_OUT);
    EXPECT_TRUE(graph.GetXAxis(0).m_bAutoStep);
    double fFrom = 0, fTo = 0;
    graph.GetXAxis(0).GetRange(fFrom, fTo);
    double fLeft = 0, fRight = 0;
    Diagram()->IntervalSlider()->GetRange(fLeft, fRight);
    EXPECT_DOUBLE_EQ(fLeft, fFrom);
    EXPECT_DOUBLE_EQ(fRight, fTo);
    graph.PaintToSnapshot();
    const QString strTick = graph.GetXAxis(0).FormatTickText(graph.GetXAxis(0).m_fStep, false);
    EXPECT_LE(strTick.size(), 5) << strTick.toStdString();
    Picture("23-zoomed-out");

    // Cursor again, then a new run: its time axis chooses its step again.
    Diagram()->OnCommand(ID_DIAGRAM_CURSOR);
    EXPECT_FALSE(graph.GetXAxis(0).m_bAutoStep);
    ASSERT_TRUE(Measure(150));
    EXPECT_TRUE(graph.GetXAxis(0).m_bAutoStep);
    Picture("24-next-run");

    // The swapped axes as the sensor keeps them: at the next start the page reads them back, the
    // combos keep them apart and the curves still follow their titles.
    CloseProgram();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    ExpectYAxesApart(*pPage, "read back");
    EXPECT_EQ(pPage->Settings().sAxis[1].iMeasurand, 3);
    EXPECT_EQ(pPage->Settings().sAxis[2].iMeasurand, 2);
    Picture("25-settings-read-back");
    ASSERT_TRUE(Measure(150));
    CXGraph& graph2 = *Diagram()->Graph();
    EXPECT_TRUE(graph2.GetYAxis(0).GetLabel().startsWith(LoadLangString(5322)))
        << graph2.GetYAxis(0).GetLabel().toStdString();
    EXPECT_TRUE(graph2.GetYAxis(1).GetLabel().startsWith(LoadLangString(5321)))
        << graph2.GetYAxis(1).GetLabel().toStdString();
    EXPECT_LT(DistanceFromChannel(0, 1), DistanceFromChannel(0, 0)) << "curve 0 (Y1) draws channel B";
    EXPECT_LT(DistanceFromChannel(1, 0), DistanceFromChannel(1, 1)) << "curve 1 (Y2) draws channel A";
    Picture("26-read-back-measured");

    // Y2 switched off and read back at the next start: Y2 offers only the channel Y1 does not show.
    pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(Choose(Combo(*pPage, 1622), 0));
    ExpectYAxesApart(*pPage, "Y2 off again");
    CloseProgram();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    ExpectYAxesApart(*pPage, "Y2 off read back");
    pY1 = Combo(*pPage, 1621);
    pY2 = Combo(*pPage, 1622);
    const int iY1 = Shown(pY1);
    Picture("27-y2-off-read-back");
    // Whatever Y2 offers leaves Y1 showing its channel.
    for (const int m : Offers(pY2))
    {
        if (m == Shown(pY2))
            continue;
        ASSERT_TRUE(Choose(pY2, m));
        EXPECT_EQ(Shown(pY1), iY1) << "Y2 := " << m;
        ExpectYAxesApart(*pPage, "Y2 changed after read-back");
        break;
    }
}

// A quadrature encoder measures speed on channel A: its axis, its curve name and its channel view
// read the speed unit the sensor keeps (1/min, the first of the speed units).
TEST_F(DiagramJourney, AnEncodersAxisReadsItsSpeedUnit)
{
    m_pSim->Stop();
    SSimSensorSettings encoder;
    encoder.byStatorId = 9;
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(encoder));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_START));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Diagram()->DataManager()->getCount(0) >= 50; }, kStepMs));
    ASSERT_TRUE(ClickMeasureButton(CDlgMeasureDiagram::IDC_STOP));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return MeasurePage()->RunState().bMeasuring == 0 &&
                   MeasurePage()->Button(CDlgMeasureDiagram::IDC_START)->isEnabled();
        },
        kStepMs));
    SSensorRecord stored;
    std::string strReply;
    m_pSim->WithSensor([&](CSimSensor& rSensor)
                       { strReply = rSensor.ReadBlockReply(TERSEND_BLOCKNR_STATOR_SW_CONFIG); });
    ASSERT_GE(Frame().TerSend_TakeStatorSoftwareConfiguration(strReply, stored), 0);
    EXPECT_EQ(stored.m_byUnitIndexA, 0);
    CXGraph& graph = *Diagram()->Graph();
    const QString strTitle = graph.GetYAxis(0).GetLabel();
    EXPECT_TRUE(strTitle.endsWith(QStringLiteral("[1/min]"))) << strTitle.toStdString();
    EXPECT_TRUE(graph.GetSerie(0).GetLabel().endsWith(QStringLiteral("[1/min]")))
        << graph.GetSerie(0).GetLabel().toStdString();
    EXPECT_TRUE(ShownValue(0).endsWith(QStringLiteral("1/min"))) << ShownValue(0).toStdString();
    Picture("30-encoder-measured");
}

// Before the first Start the diagram names each axis it shows as the measurement settings give
// it, in the unit its curve will be drawn in, in each language, and the Start keeps those titles:
// the X axis showing channel B (as this sensor keeps it), then time on X with channel A on Y1 and
// channel B on Y2.
TEST_F(DiagramJourney, TheEmptyDiagramNamesItsAxesAsTheSettingsGiveThem)
{
    m_pSim->Stop();
    SSimSensorSettings channelBOnX;
    channelBOnX.bChannelBOnX = true;
    ASSERT_NO_FATAL_FAILURE(PlugInSensor(channelBOnX));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    struct SCase
    {
        int iLanguage;
        const char* pszCode;
        const char* pszTimeOnX;
        const char* pszBOnX;
        const char* pszAOnY;
        const char* pszBOnY;
    } const cases[] = {
        {ID_LANGUAGE_GERMAN, "de", "Zeit [s]", "Kanal B [1/min]", "Kanal A\n[N·m]", "Kanal B\n[1/min]"},
        {ID_LANGUAGE_ENGLISH, "en", "Time [s]", "Channel B [1/min]", "Channel A\n[N·m]",
         "Channel B\n[1/min]"},
        {ID_LANGUAGE_FRENCH, "fr", "Temps [s]", "Canal B [1/min]", "Canal A\n[N·m]", "Canal B\n[1/min]"},
    };
    // Once the settings page holds what the sensor keeps (it takes that over a moment after the
    // connection, whichever page shows).
    auto* pAdjust = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pAdjust, nullptr);
    const auto expectTitles = [&](const QStringList& expected, const char* pszCase)
    {
        ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
        ASSERT_TRUE(ProcessEventsUntil([&] { return pAdjust->HoldsSettingsOfSensor(0); }, kStepMs));
        EXPECT_EQ(ShownTitles(), expected.join(QStringLiteral(" | ")).toStdString()) << pszCase;
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszCode);
        ASSERT_TRUE(RunMenuCommand(c.iLanguage));
        const QString strAOnY = QString::fromUtf8(c.pszAOnY);
        // As the sensor keeps them (Y1 off) the first time; then channel B on X with channel A on Y1.
        if (c.iLanguage == ID_LANGUAGE_GERMAN)
            expectTitles({QString::fromUtf8(c.pszBOnX), QString(), QStringLiteral("-")},
                         "X = channel B, as kept");
        CDlgMeasureAdjust* pPage = ShowSettingsPage();
        ASSERT_NE(pPage, nullptr);
        ASSERT_TRUE(Choose(Combo(*pPage, 1620), 3));
        ASSERT_TRUE(Choose(Combo(*pPage, 1621), 2));
        expectTitles({QString::fromUtf8(c.pszBOnX), strAOnY, QStringLiteral("-")}, "X = channel B");
        pPage = ShowSettingsPage();
        ASSERT_NE(pPage, nullptr);
        ASSERT_TRUE(Choose(Combo(*pPage, 1620), 1));
        ASSERT_TRUE(Choose(Combo(*pPage, 1621), 2));
        ASSERT_TRUE(Choose(Combo(*pPage, 1622), 3));
        expectTitles({QString::fromUtf8(c.pszTimeOnX), strAOnY, QString::fromUtf8(c.pszBOnY)}, "Y2 set");
        Picture(("40-empty-diagram-" + std::string(c.pszCode)).c_str());
    }
    // The start draws what the titles name.
    const std::string strEmpty = ShownTitles();
    ASSERT_TRUE(Measure(20));
    EXPECT_EQ(ShownTitles(), strEmpty);
}

// Cursor mode holds the axes' ranges and steps: a page switch, and a further one, leave its ticks
// as they stood (tidy), and File > Print draws its picture from those axes. The settings page
// switching Y2 off and on again fits the axes to the points anew: with tidy steps on whole steps.
TEST_F(DiagramJourney, CursorModeKeepsTidyTicksAcrossPageSwitchesAndInPrint)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    ASSERT_TRUE(Measure(100));
    // The finished run as the window shows it, then the cursor from the diagram's menu, and the
    // wheel scrolls the time axis by a tenth of its range.
    DrawnTicks();
    Diagram()->OnCommand(ID_DIAGRAM_CURSOR);
    CXGraph& graph = *Diagram()->Graph();
    const QPointF ptInside(graph.rect().center());
    QWheelEvent wheel(ptInside, graph.mapToGlobal(ptInside), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&graph, &wheel);
    const std::array<SAxisTicks, 3> before = DrawnTicks();
    EXPECT_GT(before[0].fMin, 0.0) << "scrolled";
    ExpectTidy(before, "cursor");
    for (const char* pszSwitch : {"a page switch", "a further page switch"})
    {
        ASSERT_NE(ShowSettingsPage(), nullptr);
        ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
        const std::array<SAxisTicks, 3> after = DrawnTicks();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << "after " << pszSwitch << ", axis " << i;
    }
    EXPECT_EQ(graph.m_nInteraction, XG_MODE_CURSOR);

    m_pBoxes->ClearRecord();
    ASSERT_TRUE(RunMenuCommand(ID_PRINT));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            return !m_pBoxes->Dialogs().empty() &&
                   m_pBoxes->Dialogs().back().strObjectName == QLatin1String("MeasurementPrintDialog");
        },
        kStepMs));
    EXPECT_EQ(DrawnTicks(), before) << "printed";

    CDlgMeasureAdjust* pPage = ShowSettingsPage();
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(Choose(Combo(*pPage, 1622), 0));
    ASSERT_TRUE(Choose(Combo(*pPage, 1622), 3));
    ASSERT_TRUE(SwitchMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    EXPECT_TRUE(graph.GetSerie(1).m_bVisible);
    ExpectTidy(DrawnTicks(), "Y2 off and on again");
}

// Qt's own dialogs and box buttons in the language the user picks from the menu: the file dialog
// (save as), the print dialog and a Yes/No question, switched back and forth.
// TQ7_JOURNEY_SIZE=WxH sizes the window for the pictures; on a real display the whole screen is
// kept, dialog and window together.
TEST_F(DiagramJourney, QtsOwnDialogsSpeakTheChosenLanguage)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitConnected()) << Frame().StatusText().toStdString();
    SizeForPictures();
    const auto buttonTexts = [](QWidget* pDialog)
    {
        QStringList texts;
        for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>())
            if (pButton->isVisible() && !pButton->text().isEmpty())
                texts << pButton->text().remove(u'&');
        return texts.join(u'|');
    };
    const auto keep = [&](QWidget* pDialog, const QString& strName)
    {
        const QString strFolder = qEnvironmentVariable("TQ7_JOURNEY_PICTURES");
        if (strFolder.isEmpty())
            return;
        QDir().mkpath(strFolder);
        QCoreApplication::processEvents();
        QPixmap picture;
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && QGuiApplication::primaryScreen())
            picture = QGuiApplication::primaryScreen()->grabWindow(0);
        if (picture.isNull())
            picture = pDialog->grab();
        picture.save(strFolder +
                     QStringLiteral("/%1-%2x%3.png").arg(strName).arg(Frame().width()).arg(Frame().height()));
    };
    struct SCase
    {
        int iCommand;
        const char* pszCode;
        const char* pszSave;
        const char* pszPrint;
        const char* pszNo;
    } const cases[] = {
        {ID_LANGUAGE_GERMAN, "de", "Speichern", "Drucken", "Nein"},
        {ID_LANGUAGE_ENGLISH, "en", "Save", "Print", "No"},
        {ID_LANGUAGE_FRENCH, "fr", "Enregistrer", "Imprimer", "Non"},
        {ID_LANGUAGE_GERMAN, "de", "Speichern", "Drucken", "Nein"},
    };
    // The dialogs open in the documentation page's folders (made here, as a saving run makes them).
    const SDocumentationPaths& paths = Frame().DocumentationData().settings.Paths();
    const QString strMwFolder = paths.strMwTargetDirectory;
    const QString strDmFolder = paths.strDmTargetDirectory;
    QDir().mkpath(strMwFolder);
    QDir().mkpath(strDmFolder);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszCode);
        ASSERT_TRUE(RunMenuCommand(c.iCommand));
        const QString strCode = QString::fromLatin1(c.pszCode);

        QFileDialog save(&Frame());
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setDirectory(CMainFrame::OutputDialogFolder(strMwFolder));
        save.setNameFilter(QStringLiteral("(*.csv)"));
        save.open();
        ASSERT_TRUE(ProcessEventsUntil([&] { return save.isVisible(); }, kStepMs));
        EXPECT_TRUE(buttonTexts(&save).split(u'|').contains(QString::fromUtf8(c.pszSave)))
            << buttonTexts(&save).toStdString();
        keep(&save, strCode + QStringLiteral("-save-dialog"));
        save.reject();

        QPrinter printer;
        Frame().PrepareMeasurementPrinter(printer);
        if (QPrinterInfo::availablePrinters().isEmpty())
        {
            EXPECT_EQ(QFileInfo(printer.outputFileName()).absolutePath(),
                      CMainFrame::OutputDialogFolder(strDmFolder));
        }
        QPrintDialog print(&printer, &Frame());
        print.open();
        ASSERT_TRUE(ProcessEventsUntil([&] { return print.isVisible(); }, kStepMs));
        EXPECT_TRUE(buttonTexts(&print).split(u'|').contains(QString::fromUtf8(c.pszPrint)))
            << buttonTexts(&print).toStdString();
        keep(&print, strCode + QStringLiteral("-print-dialog"));
        print.reject();

        QMessageBox question(QMessageBox::Warning, QStringLiteral("TQ7"), LoadLangString(5239),
                             QMessageBox::Yes | QMessageBox::No, &Frame());
        question.setDefaultButton(QMessageBox::No);
        question.open();
        ASSERT_TRUE(ProcessEventsUntil([&] { return question.isVisible(); }, kStepMs));
        EXPECT_EQ(question.button(QMessageBox::No)->text().remove(u'&'), QString::fromUtf8(c.pszNo));
        keep(&question, strCode + QStringLiteral("-question"));
        question.reject();
    }
}

} // namespace
