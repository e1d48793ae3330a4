#include "chart/XGraph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
uint32_t Le32(const QByteArray& bytes, int i)
{
    return static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8 |
           static_cast<uint8_t>(bytes[i + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 3])) << 24;
}

// Whether the BMP's pixels (rows bottom-up, blue green red and one spare byte) are the picture's.
bool BitmapShows(const QByteArray& bmp, const QImage& image)
{
    const int nWidth = image.width();
    const int nHeight = image.height();
    if (bmp.size() < 58 + nWidth * nHeight * 4)
        return false;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const int iOffset = 58 + ((nHeight - 1 - y) * nWidth + x) * 4;
            const QRgb rgb = image.pixel(x, y);
            if (static_cast<uint8_t>(bmp[iOffset]) != qBlue(rgb) ||
                static_cast<uint8_t>(bmp[iOffset + 1]) != qGreen(rgb) ||
                static_cast<uint8_t>(bmp[iOffset + 2]) != qRed(rgb))
                return false;
        }
    return true;
}

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SendMouse(CXGraph& graph, QEvent::Type eType, const QPoint& pt, Qt::MouseButtons buttons)
{
    const Qt::MouseButton eButton = eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(eType, QPointF(pt), QPointF(graph.mapToGlobal(pt)), eButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&graph, &event);
}
} // namespace

// The picture file is what the user saw last, with the data cursor or the zoom rectangle being
// dragged over the curve.
TEST(ChartOutput, TheBitmapCarriesTheCursorAndTheZoomRectangle)
{
    QTemporaryDir dir;
    CXGraph graph;
    graph.resize(600, 400);
    std::vector<TDataPoint> line;
    for (int i = 0; i <= 100; ++i)
        line.push_back({double(i), double(i)});
    ASSERT_NE(graph.SetData(line.data(), static_cast<int>(line.size()), 0, 0, 0, true), nullptr);
    graph.PaintToSnapshot();
    const QImage plain = graph.GetSnapshot().copy();
    const SRect rcPlot = graph.GetPlotRect();
    const QPoint ptA(rcPlot.left + (rcPlot.right - rcPlot.left) / 4,
                     rcPlot.top + (rcPlot.bottom - rcPlot.top) / 4);
    const QPoint ptB(rcPlot.left + (rcPlot.right - rcPlot.left) / 2,
                     rcPlot.top + (rcPlot.bottom - rcPlot.top) / 2);

    const struct
    {
        const char* pszName;
        std::function<void()> show;
    } overlays[] = {
        {"cursor",
         [&]
         {
             graph.OnCursorMode();
             SendMouse(graph, QEvent::MouseMove, ptB, Qt::NoButton);
         }},
        {"zoom rectangle",
         [&]
         {
             graph.OnZoomMode();
             SendMouse(graph, QEvent::MouseButtonPress, ptA, Qt::LeftButton);
             SendMouse(graph, QEvent::MouseMove, ptB, Qt::LeftButton);
         }},
    };
    for (const auto& overlay : overlays)
    {
        SCOPED_TRACE(overlay.pszName);
        graph.OnResetMode();
        overlay.show();
        graph.PaintToSnapshot();
        ASSERT_NE(graph.GetSnapshot(), plain);
        const QString strPath = dir.filePath(QString::fromLatin1(overlay.pszName) + QStringLiteral(".bmp"));
        ASSERT_TRUE(graph.SaveBitmap(strPath));
        EXPECT_TRUE(BitmapShows(ReadFile(strPath), graph.GetSnapshot()));
        EXPECT_FALSE(BitmapShows(ReadFile(strPath), plain));
    }
}

TEST(ChartOutput, TheBitmapHoldsTheLastPaintAndAnUnwritablePathGivesFalse)
{
    QTemporaryDir dir;
    CXGraph graph;
    graph.resize(600, 400);
    // Before the first paint the chart paints into a picture first.
    const QString strPath = dir.filePath(QStringLiteral("chart.bmp"));
    ASSERT_TRUE(graph.SaveBitmap(strPath));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    ASSERT_GE(bmp.size(), 58 + 600 * 400 * 4);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(Le32(bmp, 2), static_cast<uint32_t>(bmp.size()));
    EXPECT_EQ(Le32(bmp, 10), 58u);
    EXPECT_EQ(static_cast<int32_t>(Le32(bmp, 18)), 600);
    EXPECT_EQ(static_cast<int32_t>(Le32(bmp, 22)), 400);
    // The pixels are the snapshot's (rows bottom-up, blue green red).
    const QImage& snapshot = graph.GetSnapshot();
    ASSERT_FALSE(snapshot.isNull());
    for (const QPoint pt : {QPoint(0, 0), QPoint(300, 200), QPoint(599, 399)})
    {
        const int iOffset = 58 + ((399 - pt.y()) * 600 + pt.x()) * 4;
        const QRgb rgb = snapshot.pixel(pt);
        EXPECT_EQ(static_cast<uint8_t>(bmp[iOffset]), qBlue(rgb));
        EXPECT_EQ(static_cast<uint8_t>(bmp[iOffset + 1]), qGreen(rgb));
        EXPECT_EQ(static_cast<uint8_t>(bmp[iOffset + 2]), qRed(rgb));
    }
    EXPECT_FALSE(graph.SaveBitmap(dir.filePath(QStringLiteral("missing/folder/chart.bmp"))));
}

TEST(ChartOutput, PrintsOnePage)
{
    QTemporaryDir dir;
    CXGraph graph;
    graph.resize(600, 400);
    // A curve across the whole time range, so the print shows where the chart puts it on paper.
    std::vector<TDataPoint> wave(200);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = TDataPoint{static_cast<double>(i) / 10.0, 100.0 * std::sin(static_cast<double>(i) / 15.0)};
    ASSERT_NE(graph.SetData(wave.data(), static_cast<int>(wave.size()), 0, 0, 0, true), nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setColorMode(QPrinter::GrayScale);
    const QString strPdf = dir.filePath(QStringLiteral("chart.pdf"));
    printer.setOutputFileName(strPdf);
    ASSERT_TRUE(graph.PrintTo(printer));
    QFile file(strPdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    if (const QString strKeep = qEnvironmentVariable("TQ7_JOURNEY_PICTURES"); !strKeep.isEmpty())
        QFile::copy(strPdf, strKeep + QStringLiteral("/chart-page.pdf"));
}

// The cursor's value box reads on paper, and in a picture of the diagram sized for output, the
// values it reads on the window, and the cursor stands there: the page and the other size lay the
// chart out anew, and the same pixel would read another point. Back on the window it reads as
// before.
TEST(ChartOutput, ThePrintedCursorReadsWhatTheWindowShows)
{
    QTemporaryDir dir;
    CXGraph graph;
    graph.resize(1000, 300);
    std::vector<TDataPoint> line;
    for (int i = 0; i <= 300; ++i)
        line.push_back({i / 100.0, 5.0 * std::sin(i / 40.0)});
    ASSERT_NE(graph.SetData(line.data(), static_cast<int>(line.size()), 0, 0, 0, true), nullptr);
    graph.GetXAxis(0).m_strDisplayFormat = QStringLiteral("%0.3f");
    graph.OnCursorMode();
    graph.PaintToSnapshot();
    CXGraphAxis& x = graph.GetXAxis(0);
    CXGraphAxis& y = graph.GetYAxis(0);
    // On the curve near its end, where another layout's same pixel lies far off.
    SendMouse(graph, QEvent::MouseMove,
              QPoint(x.ValueToPixelCoord(2.633), y.ValueToPixelCoord(5.0 * std::sin(263.3 / 40.0))),
              Qt::NoButton);
    graph.PaintToSnapshot();
    const QString strShown = graph.m_CursorLabel.m_strText;
    const QPoint ptShown = graph.m_ptMouse;
    const SRect rcShown = graph.m_CursorLabel.m_rect;
    ASSERT_EQ(graph.m_nSnapSerie, 0);
    ASSERT_TRUE(strShown.contains(QStringLiteral(" X[01] : 2.63"))) << strShown.toStdString();
    const double fX = graph.m_fCursorX;
    // What the window shows of its axes: the page lays them out with steps of its own.
    const auto view = [&] { return std::vector<double>{x.m_fCurMin, x.m_fCurMax, y.m_fCurMin, y.m_fCurMax}; };
    const std::vector<double> afView = view();

    const struct
    {
        const char* pszName;
        std::function<void()> output;
        std::function<void()> back;
    } outputs[] = {
        {"printed page",
         [&]
         {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(dir.filePath(QStringLiteral("cursor.pdf")));
             ASSERT_TRUE(graph.PrintTo(printer));
             // The box is laid out on the page; on the window it stays as it was.
             EXPECT_EQ(graph.m_CursorLabel.m_rect, rcShown);
         },
         [] {}},
        {"picture of another size",
         [&]
         {
             graph.resize(1400, 800);
             graph.PaintToSnapshot();
             // The cursor stands on its point in the picture.
             EXPECT_EQ(graph.m_ptMouse.x(), x.ValueToPixelCoord(fX));
         },
         [&] { graph.resize(1000, 300); }},
    };
    for (const auto& output : outputs)
    {
        SCOPED_TRACE(output.pszName);
        output.output();
        EXPECT_EQ(graph.m_CursorLabel.m_strText, strShown);
        output.back();
        graph.PaintToSnapshot();
        EXPECT_EQ(view(), afView);
        EXPECT_EQ(graph.m_CursorLabel.m_strText, strShown);
        EXPECT_EQ(graph.m_ptMouse, ptShown);
    }
    // Moved by the user, it reads where it now stands.
    SendMouse(graph, QEvent::MouseMove, QPoint(x.ValueToPixelCoord(1.0), ptShown.y()), Qt::NoButton);
    graph.PaintToSnapshot();
    EXPECT_NE(graph.m_CursorLabel.m_strText, strShown);
}

// The page lays the axes out with steps of its own, which may widen their ranges to whole steps;
// the window's axes show afterwards what they showed before.
TEST(ChartOutput, PrintingLeavesTheWindowsAxesAsTheyWere)
{
    QTemporaryDir dir;
    std::vector<TDataPoint> wave;
    for (int i = 0; i <= 287; ++i)
        wave.push_back({i / 100.0, 5.3 * std::sin(i / 40.0)});
    for (const QSize size : {QSize(1600, 300), QSize(600, 700)})
    {
        SCOPED_TRACE(size.width());
        CXGraph graph;
        graph.resize(size);
        ASSERT_NE(graph.SetData(wave.data(), static_cast<int>(wave.size()), 0, 0, 0, true), nullptr);
        graph.PaintToSnapshot();
        const CXGraphAxis& x = graph.GetXAxis(0);
        const CXGraphAxis& y = graph.GetYAxis(0);
        const auto view = [&] {
            return std::vector<double>{x.m_fCurMin, x.m_fCurMax, x.m_fStep,
                                       y.m_fCurMin, y.m_fCurMax, y.m_fStep};
        };
        const std::vector<double> afShown = view();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("axes.pdf")));
        ASSERT_TRUE(graph.PrintTo(printer));
        graph.PaintToSnapshot();
        EXPECT_EQ(view(), afShown);
    }
}
