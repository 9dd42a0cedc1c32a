#include "platform/linux/X11WindowBackgroundBlur.h"
#include "tests/platform_x11/X11WindowTestSupport.h"
#include "tests/support/SkippedTests.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QRect>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace palvo {
namespace {

using test::eventually;

// The blur-behind property as the compositor reads it: what a window asks for, written
// only while the compositor announces the blur on the root window.
class X11Blur : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            GTEST_SKIP() << "runs on xcb inside tests/platform_x11/x11-session";
        connection_ = x11->connection();
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        atom_ = test::internAtom(connection_, "_KDE_NET_WM_BLUR_BEHIND_REGION");
        ASSERT_NE(atom_, XCB_ATOM_NONE);
        announce(false);
        window_.resize(200, 60);
        window_.show();
        ASSERT_TRUE(window_.handle());
    }

    void TearDown() override { announce(false); }

    // The compositor's announcement: a property of the blur's name on the root window.
    void announce(bool on)
    {
        if (on)
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom_, atom_, 8, 0, nullptr);
        else
            xcb_delete_property(connection_, root_, atom_);
        xcb_flush(connection_);
    }

    // The window's property: none, or its values.
    std::optional<std::vector<uint32_t>> written()
    {
        const auto id = static_cast<xcb_window_t>(window_.winId());
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, id, atom_, XCB_ATOM_CARDINAL, 0, 16), nullptr);
        if (!reply)
            return std::nullopt;
        std::optional<std::vector<uint32_t>> values;
        if (reply->type == XCB_ATOM_CARDINAL) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.emplace(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    QRasterWindow window_;
};

TEST_F(X11Blur, TheRegionIsWrittenOnlyWhileTheCompositorAnnouncesTheBlur)
{
    X11WindowBackgroundBlur blur;
    blur.setBackgroundBlurRegion(window_, QRect(10, 20, 150, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(written(), std::nullopt) << "no compositor blurs: nothing is written";

    // A compositor that starts to blur gets the region asked for before it came.
    announce(true);
    EXPECT_TRUE(eventually([&] { return written() == std::vector<uint32_t> { 10, 20, 150, 30 }; }));

    blur.setBackgroundBlurRegion(window_, QRect(10, 20, 170, 30));
    EXPECT_EQ(written(), (std::vector<uint32_t> { 10, 20, 170, 30 }));
    blur.setBackgroundBlurRadius(window_, 20);
    EXPECT_EQ(written(), std::vector<uint32_t> {}) << "an empty region stands for the whole window";
    blur.setBackgroundBlurRegion(window_, QRect());
    EXPECT_EQ(written(), std::nullopt) << "an empty region takes the blur back";
}

TEST_F(X11Blur, ACompositorThatStartsAgainGetsTheRegionAgain)
{
    announce(true);
    X11WindowBackgroundBlur blur;
    blur.setBackgroundBlurRegion(window_, QRect(0, 0, 100, 40));
    EXPECT_EQ(written(), (std::vector<uint32_t> { 0, 0, 100, 40 }));

    // The compositor goes, clearing what it read; a new one comes.
    announce(false);
    xcb_delete_property(connection_, static_cast<xcb_window_t>(window_.winId()), atom_);
    xcb_flush(connection_);
    EXPECT_TRUE(eventually([&] { return !written().has_value(); }));
    announce(true);
    EXPECT_TRUE(eventually([&] { return written() == std::vector<uint32_t> { 0, 0, 100, 40 }; }));
}

// What stands in for the blur where none is asks whether the compositor blurs at all.
TEST_F(X11Blur, TheWindowServerBlursWhileTheCompositorAnnouncesIt)
{
    X11WindowBackgroundBlur blur;
    EXPECT_FALSE(blur.blursBehindWindows());
    announce(true);
    EXPECT_TRUE(eventually([&] { return blur.blursBehindWindows(); }));
    announce(false);
    EXPECT_TRUE(eventually([&] { return !blur.blursBehindWindows(); }));
}

} // namespace
} // namespace palvo

int main(int argc, char** argv)
{
    // The blur and the moves are the X server's: these tests draw on xcb, in the session
    // x11-session starts.
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "palvo_x11_window_tests: no X display; run it inside tests/platform_x11/x11-session\n");
        return palvo::test::underCi() ? 1 : 77; // 77: skipped
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return palvo::test::failSkippedTestsUnderCi(RUN_ALL_TESTS());
}
