/*
 * Checks how an image window places, scales, tiles and paints its picture, how it reports clicks
 * and how it takes over a label in a dialog. Most cases give a window a client size and a plain
 * red picture, choose a mode, alignment or offset, and compare the resulting rectangle or tile
 * list. Others grab the rendered widget and look at single pixels, so the picture's colour must
 * differ from the background. Widgets are created throughout, so a QApplication has to exist
 * before the cases run.
 */
#include "base/WndImage.h"
#include "platform/WindowMessages.h"
#include "base/ImageResources.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

QImage Picture(int w, int h, const QColor& colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A QImage made from a size and a format starts with undefined pixels, so the fill is what
    // lets the painting test compare against exact colours.
    image.fill(colour);
    return image;
}

// An image window of the given client size showing a picture of the given size.
struct SImageFixture
{
    SImageFixture(QSize client, QSize picture)
    {
        wnd.resize(client);
        wnd.SetImage(Picture(picture.width(), picture.height()));
    }
    CWndImage wnd;
};

TEST(WndImage, DestinationRectanglePerBlitModeAndAlignment)
{
    using A = CWndImage::EAlign;
    // Modes 4 and 5 take one side's scale for both: 100 / 40 = 2.5 makes the height 30 * 2.5 = 75,
    // and 60 / 30 = 2 makes the width 80. For a 200 x 100 picture in 100 x 100, mode 6 uses the
    // smaller scale 0.5 and mode 7 the larger 1.0. Centring halves the difference, which goes
    // negative when the picture is larger: (100 - 200) / 2 = -50. Truncation shows in 7 * 100 / 30
    // = 23.3, which becomes 23.
    const struct
    {
        const char* pszName;
        QSize client;
        QSize picture;
        int nMode;
        A alignX;
        A alignY;
        QRect expected;
    } cases[] = {
        {"1:1 top left", {100, 100}, {40, 30}, 2, A::ALIGN_START, A::ALIGN_START, {0, 0, 40, 30}},
        {"1:1 centred", {100, 100}, {40, 30}, 2, A::ALIGN_CENTRE, A::ALIGN_CENTRE, {30, 35, 40, 30}},
        {"1:1 right bottom", {100, 100}, {40, 30}, 2, A::ALIGN_END, A::ALIGN_END, {60, 70, 40, 30}},
        {"stretched", {100, 80}, {40, 30}, 3, A::ALIGN_CENTRE, A::ALIGN_CENTRE, {0, 0, 100, 80}},
        {"width fits", {100, 100}, {40, 30}, 4, A::ALIGN_START, A::ALIGN_START, {0, 0, 100, 75}},
        {"height fits", {100, 60}, {40, 30}, 5, A::ALIGN_START, A::ALIGN_START, {0, 0, 80, 60}},
        {"fit, top", {100, 100}, {200, 100}, 6, A::ALIGN_START, A::ALIGN_START, {0, 0, 100, 50}},
        {"fit, centred", {100, 100}, {200, 100}, 6, A::ALIGN_START, A::ALIGN_CENTRE, {0, 25, 100, 50}},
        {"fit, bottom", {100, 100}, {200, 100}, 6, A::ALIGN_START, A::ALIGN_END, {0, 50, 100, 50}},
        {"cover, cropped", {100, 100}, {200, 100}, 7, A::ALIGN_START, A::ALIGN_START, {0, 0, 200, 100}},
        {"cover, centred on both sides",
         {100, 100},
         {200, 100},
         7,
         A::ALIGN_CENTRE,
         A::ALIGN_START,
         {-50, 0, 200, 100}},
        {"1:1 wider than the client, centred",
         {100, 100},
         {150, 20},
         2,
         A::ALIGN_CENTRE,
         A::ALIGN_START,
         {-25, 0, 150, 20}},
        {"scaled sizes are truncated",
         {100, 100},
         {30, 7},
         4,
         A::ALIGN_START,
         A::ALIGN_START,
         {0, 0, 100, 23}},
        {"tiled covers the client area",
         {100, 80},
         {30, 20},
         8,
         A::ALIGN_CENTRE,
         A::ALIGN_CENTRE,
         {0, 0, 100, 80}},
    };
    for (const auto& c : cases)
    {
        SImageFixture f(c.client, c.picture);
        f.wnd.SetAlign(c.alignX, c.alignY);
        f.wnd.SetBlitMode(c.nMode);
        f.wnd.Recalc(false);
        EXPECT_EQ(f.wnd.DestRect(), c.expected) << c.pszName;
    }
}

TEST(WndImage, ScaleModesStoreTheirScaleAsZoom)
{
    SImageFixture f({100, 100}, {200, 100});
    f.wnd.SetBlitMode(CWndImage::BLIT_FIT);
    EXPECT_DOUBLE_EQ(f.wnd.ZoomX(), 0.5);
    EXPECT_DOUBLE_EQ(f.wnd.ZoomY(), 0.5);
    f.wnd.SetBlitMode(CWndImage::BLIT_COVER);
    // Cover takes the larger of 100 / 200 and 100 / 100.
    EXPECT_DOUBLE_EQ(f.wnd.ZoomX(), 1.0);

    f.wnd.SetZoomXY(0.25, 2.0); // explicit zoom switches to mode 1
    EXPECT_EQ(f.wnd.BlitMode(), CWndImage::BLIT_ZOOM);
    // Each axis has its own factor: 200 * 0.25 = 50 wide and 100 * 2.0 = 200 high.
    EXPECT_EQ(f.wnd.DestRect(), QRect(0, 0, 50, 200));

    f.wnd.SetOffset(-7, 12); // explicit offsets switch to alignment 1
    // The offset moves the rectangle and leaves the zoomed size alone.
    EXPECT_EQ(f.wnd.DestRect(), QRect(-7, 12, 50, 200));
    f.wnd.resize(300, 300); // the offsets stay on resizing
    EXPECT_EQ(f.wnd.DestRect(), QRect(-7, 12, 50, 200));
}

TEST(WndImage, BlitModesOutsideTheRangeBecomeNormal)
{
    // 0 and 9 lie directly beside the modes 1 to 8 used in these tests; -1 and 100 lie well
    // outside.
    for (int nMode : {0, 9, -1, 100})
    {
        CWndImage wnd;
        // Starting from another valid mode shows that the bad value itself leads to BLIT_NORMAL,
        // not that the mode was merely left unchanged.
        wnd.SetBlitMode(CWndImage::BLIT_STRETCH);
        wnd.SetBlitMode(nMode);
        EXPECT_EQ(wnd.BlitMode(), CWndImage::BLIT_NORMAL) << nMode;
    }
}

TEST(WndImage, NoPictureOrNoClientAreaGivesNoDestination)
{
    CWndImage empty;
    empty.resize(50, 50);
    empty.Recalc(false);
    EXPECT_TRUE(empty.DestRect().isNull());

    // Here a picture is present but the client width is 0, the other way to have nothing to draw
    // into.
    SImageFixture f({0, 50}, {10, 10});
    EXPECT_TRUE(f.wnd.DestRect().isNull());

    CWndImage missing;
    missing.resize(50, 50);
    EXPECT_FALSE(missing.LoadBitmapResource(9999));
    EXPECT_TRUE(missing.Image().isNull());
    // grab() renders the widget without it being shown on screen.
    const QImage shown = missing.grab().toImage();
    const QColor face = missing.palette().color(QPalette::Button);
    EXPECT_EQ(shown.pixelColor(25, 25), face); // background only
}

TEST(WndImage, TilingStartsAtTheOffsetAndSkipsTilesFarOutside)
{
    const struct
    {
        const char* pszName;
        QPoint offset;
        // Origins step by the 30 x 20 tile size. From x = -10 they run to 80, as 110 is past the
        // client width of 100. From x = -130 the columns -130 and -100 drop out and -70 is the
        // first kept. The limit is the client size, not the tile size: -70 and -40 stay in the
        // list although a tile 30 wide there ends left of the client area.
        QList<int> columns;
        QList<int> rows;
    } cases[] = {
        {"from the corner", {0, 0}, {0, 30, 60, 90}, {0, 20, 40, 60}},
        {"small negative offsets", {-10, -5}, {-10, 20, 50, 80}, {-5, 15, 35, 55, 75}},
        // A column at or left of minus the client width, a row at or above minus the client
        // height, is skipped.
        {"far left and up", {-130, -100}, {-70, -40, -10, 20, 50, 80}, {-60, -40, -20, 0, 20, 40, 60}},
        {"exactly minus the client size",
         {-100, -80},
         {-70, -40, -10, 20, 50, 80},
         {-60, -40, -20, 0, 20, 40, 60}},
        {"beyond the right edge", {100, 0}, {}, {0, 20, 40, 60}},
    };
    for (const auto& c : cases)
    {
        SImageFixture f({100, 80}, {30, 20});
        f.wnd.SetBlitMode(CWndImage::BLIT_TILE);
        f.wnd.SetOffset(c.offset.x(), c.offset.y());
        QList<QPoint> expected;
        // The lists are compared in order, so origins are expected column by column with the rows
        // running inside each column. Without columns the expected list is empty, whatever the
        // rows.
        for (int x : c.columns)
        {
            for (int y : c.rows)
                expected.append(QPoint(x, y));
        }
        EXPECT_EQ(f.wnd.TileOrigins(), expected) << c.pszName;
    }
}

TEST(WndImage, PaintsThePictureAndTheBackgroundAroundIt)
{
    SImageFixture f({100, 60}, {40, 20});
    f.wnd.SetBackgroundBrush(QColor(190, 210, 250));
    f.wnd.SetAlign(CWndImage::ALIGN_CENTRE, CWndImage::ALIGN_CENTRE);
    f.wnd.show();
    const QImage shown = f.wnd.grab().toImage();
    // Centred, the 40 x 20 picture covers x 30 to 69 and y 20 to 39. The four points below lie
    // left, above, below and right of it.
    EXPECT_EQ(shown.pixelColor(50, 30), QColor(Qt::red));
    for (QPoint outside : {QPoint(5, 30), QPoint(50, 5), QPoint(50, 55), QPoint(95, 30)})
        EXPECT_EQ(shown.pixelColor(outside), QColor(190, 210, 250)) << outside.x() << "," << outside.y();

    f.wnd.SetBlitMode(CWndImage::BLIT_TILE);
    // Explicit offsets replace the centring set above, so tiling starts at the corner and the tile
    // at (80, 40) covers the point checked.
    f.wnd.SetOffset(0, 0);
    const QImage tiled = f.wnd.grab().toImage();
    EXPECT_EQ(tiled.pixelColor(95, 55), QColor(Qt::red));
}

// Takes the click message the image window posts to its parent.
class CClickReceiver : public QWidget, public CMessageReceiver
{
public:
    qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) override
    {
        m_nMessage = nMessage;
        m_wParam = wParam;
        m_lParam = lParam;
        return 0;
    }
    // Zero means that no message has arrived yet; the click test waits for it to change.
    unsigned int m_nMessage = 0;
    quintptr m_wParam = 0;
    qintptr m_lParam = 0;
};

TEST(WndImage, ClickPostsItsPositionToTheParent)
{
    // The x position is multiplied by 65535 and y is added: 655350 + 20.
    EXPECT_EQ(CWndImage::ClickParam(10, 20), 655370);

    CClickReceiver parent;
    auto* pWnd = new CWndImage(&parent);
    pWnd->SetControlId(1023);
    pWnd->setGeometry(0, 0, 100, 100);
    parent.show();
    QTest::mousePress(pWnd, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    EXPECT_TRUE(pWnd->IsPressed());
    // The pressed state is there at once, but the message is posted and arrives only when the
    // event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent.m_nMessage != 0; }));
    EXPECT_EQ(parent.m_nMessage, WM_IMAGE_CLICKED);
    EXPECT_EQ(parent.m_wParam, 1023u);
    EXPECT_EQ(parent.m_lParam, 10 * 65535 + 20);
    QTest::mouseRelease(pWnd, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    EXPECT_FALSE(pWnd->IsPressed());
}

TEST(WndImage, AttachToStaticTakesThePlaceholdersPlace)
{
    EXPECT_FALSE(CWndImage().AttachToStatic(nullptr));
    QLabel orphan;
    CWndImage unattached;
    EXPECT_FALSE(unattached.AttachToStatic(&orphan)); // no parent: nothing changes
    EXPECT_EQ(unattached.parentWidget(), nullptr);

    QWidget dialog;
    auto* pPlaceholder = new QLabel(&dialog);
    pPlaceholder->setGeometry(12, 34, 200, 100);
    QPixmap picture(200, 100);
    picture.fill(Qt::blue);
    pPlaceholder->setPixmap(picture);
    pPlaceholder->setProperty(CWndImage::kControlIdProperty, 1023);
    pPlaceholder->setToolTip("logo");
    // A child added to a parent that is already visible stays hidden until it is shown, so the
    // visibility check below depends on the dialog being shown before the attach.
    dialog.show();

    auto* pWnd = new CWndImage;
    // The QPointer turns null when the label is destroyed, which must have happened by the time
    // AttachToStatic returns; pPlaceholder dangles from then on.
    QPointer<QLabel> watch(pPlaceholder);
    ASSERT_TRUE(pWnd->AttachToStatic(pPlaceholder));
    EXPECT_TRUE(watch.isNull()); // the placeholder is gone
    EXPECT_EQ(pWnd->parentWidget(), &dialog);
    EXPECT_EQ(pWnd->geometry(), QRect(12, 34, 200, 100));
    EXPECT_TRUE(pWnd->isVisible());
    EXPECT_EQ(pWnd->ControlId(), 1023);
    EXPECT_EQ(pWnd->toolTip(), "logo");
    EXPECT_EQ(pWnd->Image().size(), QSize(200, 100)); // its picture, shown whole
    EXPECT_EQ(pWnd->BlitMode(), CWndImage::BLIT_FIT);

    // In a layout it takes the placeholder's place there.
    QWidget laidOut;
    auto* pLayout = new QVBoxLayout(&laidOut);
    pLayout->addWidget(new QLabel("above", &laidOut));
    auto* pInLayout = new QLabel(&laidOut);
    pLayout->addWidget(pInLayout);
    auto* pLaidOutWnd = new CWndImage;
    ASSERT_TRUE(pLaidOutWnd->AttachToStatic(pInLayout));
    // Index 0 is the label above, so the window has the placeholder's slot and was not appended
    // elsewhere.
    EXPECT_EQ(pLayout->indexOf(pLaidOutWnd), 1);
    EXPECT_EQ(pLaidOutWnd->BlitMode(), CWndImage::BLIT_NORMAL); // a label without picture
}

TEST(WndImage, LoadsTheLogo)
{
    CWndImage wnd;
    wnd.resize(161, 161);
    ASSERT_TRUE(wnd.LoadBitmapResource(IDB_LOGO));
    EXPECT_EQ(wnd.Image().size(), QSize(161, 161));
    // The source rectangle spans the whole picture, nothing of the logo being cropped.
    EXPECT_EQ(wnd.SourceRect(), QRect(0, 0, 161, 161));
}

} // namespace
