// The worker that makes pictures' memory ready beside the window's thread, and the window's paints
// that wait for it: they must hand over whole pictures, never touch what they only read, and end
// with the whole picture however long the worker takes.
#include "chart/PreparedImages.h"
#include "chart/XGraph.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

namespace
{
// Runs the event loop until the condition holds or five seconds have passed; whether it holds.
template <class Condition> bool WaitFor(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition())
    {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
} // namespace

TEST(PreparedImages, EachOwnerGetsThePictureOfItsSizeAndFormatOnce)
{
    struct Case
    {
        QSize size;
        QImage::Format eFormat;
    };
    const Case cases[] = {{QSize(300, 200), QImage::Format_RGB32},
                          {QSize(301, 17), QImage::Format_Indexed8},
                          {QSize(64, 480), QImage::Format_ARGB32_Premultiplied}};
    int anOwner[3] = {};
    // Asked for all at once: none is ready at once, each comes for its own owner.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(CPreparedImages::Take(&anOwner[i], cases[i].size, cases[i].eFormat).isNull());
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        QImage image;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                image = CPreparedImages::Take(&anOwner[i], cases[i].size, cases[i].eFormat);
                return !image.isNull();
            }));
        EXPECT_EQ(image.size(), cases[i].size);
        EXPECT_EQ(image.format(), cases[i].eFormat);
        EXPECT_TRUE(image.isDetached());
        // Taken once: the next take asks for a new one.
        EXPECT_TRUE(CPreparedImages::Take(&anOwner[i], cases[i].size, cases[i].eFormat).isNull());
        CPreparedImages::Forget(&anOwner[i]);
    }
}

TEST(PreparedImages, ATouchedPictureKeepsWhatItHoldsAndOneWrittenMeanwhileIsItsOwn)
{
    QImage image(256, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y & 0xFF, (x ^ y) & 0xFF));
    const QImage before = image.copy();
    const auto pbReady = CPreparedImages::Touch(image);
    // Written while the worker may still read it: the writer's picture is its own copy then.
    QImage written = image;
    written.setPixel(5, 7, qRgb(1, 2, 3));
    ASSERT_TRUE(WaitFor([&] { return pbReady->load(); }));
    EXPECT_EQ(image, before) << "reading the pages wrote nothing";
    EXPECT_EQ(written.pixel(5, 7), qRgb(1, 2, 3));
    // Once done the worker holds no copy: writing needs none.
    const uchar* pBits = image.constBits();
    image.setPixel(0, 0, qRgb(9, 9, 9));
    EXPECT_EQ(image.constBits(), pBits);
}

TEST(PreparedImages, TheWindowsFirstPaintEndsWithTheWholePictureAndItsMarks)
{
    // A chart shown in a window paints in steps: its first paints wait for the memory of its
    // pictures (the kept picture and the one with the marks on top), then a follow-up draws the
    // whole picture, the marks included, as a picture drawn at once has it.
    std::vector<TDataPoint> points(2000);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<double>(i), static_cast<double>(i % 97) - 48.0};
    CXGraph window;
    CXGraph whole;
    for (CXGraph* pGraph : {&window, &whole})
    {
        pGraph->resize(320, 200);
        pGraph->m_bShowLegend = false;
        pGraph->SetData(points.data(), static_cast<int>(points.size()), 0, 0, 0, true);
        // Steps fixed, so that every drawing keeps the ranges (the first one would widen them to
        // whole steps, and a second one lay the axes out anew).
        pGraph->GetXAxis(0).SetCurrentRange(0, 2000, 500);
        pGraph->GetYAxis(0).SetCurrentRange(-60, 60, 20);
        for (CXGraphAxis* pAxis : {&pGraph->GetXAxis(0), &pGraph->GetYAxis(0)})
        {
            pAxis->m_bAutoStep = false;
            pAxis->m_bShowSerieMarkers = false;
        }
        pGraph->m_bShowEditValue = true;
        pGraph->m_ptMouse = QPoint(120, 80);
        pGraph->m_fEditValue = 1.5;
    }
    whole.SetPaintBudget(0);
    const QImage expected = whole.PaintToSnapshot().copy();
    window.SetPaintBudget(1);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.GetBaseRebuildCount() > 0 && window.IsDrawingComplete(); }));
    // The follow-up has run: what the window shows now is the snapshot of the last paint.
    window.repaint();
    ASSERT_TRUE(window.IsDrawingComplete());
    EXPECT_EQ(window.GetSnapshot().convertToFormat(QImage::Format_RGB32),
              expected.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(window.grab().toImage().convertToFormat(QImage::Format_RGB32),
              expected.convertToFormat(QImage::Format_RGB32));
}
