#include "chart/XGraph.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace
{
uint32_t Le32(const QByteArray& bytes, int i)
{
    return static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8 |
           static_cast<uint8_t>(bytes[i + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 3])) << 24;
}
} // namespace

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
