/*
 * Leaves pictures and windows on the X server as desktop tools would, then checks that the reading
 * functions give the same pixels back. The fixture works over the connection Qt already holds, so
 * it borrows that connection and does not close it. What it puts on the server is noted in two
 * lists and removed after each test, because root properties would otherwise carry over into the
 * next one. Requests are only queued when made, so a round trip follows the setup before anything
 * is read.
 */
#include "platform/linux/X11Pictures.h"
#include "tests/platform_x11/X11WindowTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace palvo {
namespace {

using test::eventually;

// The pictures the X server holds for the screen: the root window's pixmap that the
// desktop's picture tools leave, and what the screen shows.
class X11Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 && x11->connection()) << "runs on xcb inside tests/platform_x11/x11-session";
        connection_ = x11->connection();
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        rootPixmapAtom_ = test::internAtom(connection_, "_XROOTPMAP_ID");
        esetrootAtom_ = test::internAtom(connection_, "ESETROOT_PMAP_ID");
    }

    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, where the assertion returns
        // before the connection is stored.
        if (!connection_)
            return;
        // The names go as well as the pixmaps, since the root window outlives each test and the
        // next may expect no picture there.
        xcb_delete_property(connection_, screen_->root, rootPixmapAtom_);
        xcb_delete_property(connection_, screen_->root, esetrootAtom_);
        for (xcb_pixmap_t pixmap : pixmaps_)
            xcb_free_pixmap(connection_, pixmap);
        for (xcb_window_t window : windows_)
            xcb_destroy_window(connection_, window);
        xcb_flush(connection_);
    }

    // A pixmap of the root's depth painted with `picture`, as feh or nitrogen leave one.
    xcb_pixmap_t pixmapOf(const QImage& picture)
    {
        // RGB32 takes four bytes a pixel with no row padding, so the bytes can go to the server as
        // they lie: 320 × 200 gives 256000. This relies on a root depth stored in 32 bits a pixel.
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
        xcb_create_pixmap(connection_, screen_->root_depth, pixmap, screen_->root, uint16_t(image.width()), uint16_t(image.height()));
        const xcb_gcontext_t gc = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc, pixmap, 0, nullptr);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(image.height()), 0, 0, 0,
            screen_->root_depth, uint32_t(image.sizeInBytes()), image.constBits());
        // The server handles requests in order, so the picture is painted before its context goes.
        xcb_free_gc(connection_, gc);
        pixmaps_ << pixmap;
        return pixmap;
    }

    void nameRootPixmap(xcb_atom_t atom, xcb_pixmap_t pixmap)
    {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        sync();
    }

    // Until the server has handled everything sent.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t rootPixmapAtom_ = XCB_ATOM_NONE;
    xcb_atom_t esetrootAtom_ = XCB_ATOM_NONE;
    QList<xcb_pixmap_t> pixmaps_;
    QList<xcb_window_t> windows_;
};

// Red over green on the left, blue over white on the right: four different colours, so a shifted
// or flipped reading cannot pass as equal.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? (y < size.height() / 2 ? 0xffff0000u : 0xff00ff00u) : (y < size.height() / 2 ? 0xff0000ffu : 0xffffffffu));
    return image;
}

TEST_F(X11Pictures, TheRootWindowsPixmapIsReadWholeOrForOneScreen)
{
    EXPECT_EQ(x11RootWindowPicture(), std::nullopt) << "no tool has set a picture";

    const QImage picture = quarters(QSize(320, 200));
    nameRootPixmap(rootPixmapAtom_, pixmapOf(picture));
    const std::optional<QImage> whole = x11RootWindowPicture();
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, picture);
    // The area reaches to 360 × 300 but the pixmap ends at 320 × 200, which leaves 160 × 100,
    // starting exactly at the white quarter.
    const std::optional<QImage> part = x11RootWindowPicture(QRect(160, 100, 200, 200));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->size(), QSize(160, 100)) << "cut to the pixmap";
    EXPECT_EQ(part->pixel(0, 0), 0xffffffffu);

    // A tool that went without keeping its pixmap leaves a name of nothing: the older
    // convention's name still counts.
    xcb_pixmap_t freed = pixmapOf(picture);
    xcb_free_pixmap(connection_, freed);
    // Taken off the list so that TearDown does not free the same id twice.
    pixmaps_.removeAll(freed);
    nameRootPixmap(rootPixmapAtom_, freed);
    EXPECT_EQ(x11RootWindowPicture(), std::nullopt);
    // Size and mirrored colours both differ from the first picture, so a match can only come from
    // the second name.
    const QImage other = quarters(QSize(64, 64)).mirrored(true, false);
    nameRootPixmap(esetrootAtom_, pixmapOf(other));
    EXPECT_EQ(x11RootWindowPicture(), std::optional<QImage>(other));
}

TEST_F(X11Pictures, TheScreenAreaIsPicturedAsTheServerShowsIt)
{
    // A window of one colour that no window manager moves.
    const xcb_window_t window = xcb_generate_id(connection_);
    // Values must stand in the order of their mask bits: background pixel, then override-redirect.
    const uint32_t values[] = { 0x00c08040u, 1 };
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, 40, 30, 120, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    windows_ << window;
    xcb_map_window(connection_, window);
    sync();

    X11ScreenAreaCapture screen;
    QImage shot;
    // The shot starts at (30, 20) and the window at (40, 30), so the window fills 10 to 129 across
    // and 10 to 89 down. Pixel (70, 50) is its centre, and (5, 5) below lies outside it.
    EXPECT_TRUE(eventually([&] {
        shot = screen.capture(QRect(30, 20, 140, 100));
        return !shot.isNull() && shot.pixel(70, 50) == 0xffc08040u;
    })) << std::hex << (shot.isNull() ? 0u : shot.pixel(70, 50));
    EXPECT_EQ(shot.size(), QSize(140, 100));
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 255) << "opaque, also where the root shows";
    EXPECT_NE(shot.pixel(5, 5), 0xffc08040u) << "outside the window";
    EXPECT_EQ(screen.capture(QRect(-50, -50, 20, 20)).isNull(), true) << "off the screen: nothing to picture";
}

} // namespace
} // namespace palvo
