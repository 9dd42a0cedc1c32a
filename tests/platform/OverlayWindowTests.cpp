/*
 * Checks the two helpers an overlay window relies on: a watch that tells its owner when the
 * activation is lost, and a fade that runs a callback once the window has faded out. The watch is
 * armed with a window, waits for that window to become active, and at a loss asks the installed
 * InputFocus, if there is one, whether Palvo still has the focus. The tests activate real windows
 * but report the application's state changes by hand, which lets a loss come late or twice.
 */
#include "platform/OverlayWindow.h"

#include "platform/InputFocus.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace palvo;

namespace {

// A shown window that Qt's offscreen platform makes active on request.
struct ShownWindow {
    QWindow window;
    ShownWindow()
    {
        window.resize(100, 100);
        window.show();
    }
    void activate()
    {
        window.requestActivate();
        // The activation arrives as an event, so it is processed here. When this returns, an armed
        // watch has had its chance to see it.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(ActivationLossWatch, ALossCountsOnlyAfterTheOverlaysWindowBecameActive)
{
    struct Case {
        const char* what;
        bool overlayActiveBeforeArming;
        // The windows that become active after the watch is armed, in order.
        QStringList activatedAfterArming;
        bool dismissed;
    };
    const QList<Case> cases {
        // The window system reports, late, that an earlier window lost the activation.
        { "a loss before the overlay's window was ever active", false, {}, false },
        { "a loss after the overlay's window became active", false, { "overlay" }, true },
        // Shown again, the window is still marked active from its last presentation.
        { "a loss while the window still counts as active from before", true, {}, false },
        { "a loss after the window, active from before, lost and regained the activation", true, { "other", "overlay" }, true },
    };
    for (const Case& c : cases) {
        ShownWindow other;
        ShownWindow overlay;
        // Starts with the activation on the other window, so that showing the overlay cannot by
        // itself leave it active before the case begins.
        other.activate();
        int lost = 0;
        ActivationLossWatch watch([&lost] { ++lost; });
        if (c.overlayActiveBeforeArming)
            overlay.activate();
        watch.arm(overlay.window);
        // In the last case the overlay is active when the watch is armed, the other window takes
        // the activation and the overlay regains it. That return is what arms the loss, so lost
        // becomes 1.
        for (const QString& which : c.activatedAfterArming)
            (which == QLatin1String("overlay") ? overlay : other).activate();
        watch.applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_EQ(lost, c.dismissed ? 1 : 0) << c.what;
        // A second loss with no activation in between: the cases that told once stay at 1, the
        // others at 0.
        watch.applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_LE(lost, 1) << c.what << ": told once";
    }
}

namespace {

// What the window system says of the focus, as a test sets it.
class SetInputFocus final : public InputFocus {
public:
    // True and false are definite answers; no value means that the window system cannot tell.
    std::optional<bool> held;
    int asked = 0;
    std::optional<bool> heldByPalvo() override
    {
        ++asked;
        return held;
    }
};

} // namespace

// Only a definite yes cancels a loss. A no, no answer and nobody to ask all dismiss, so an overlay
// does not stay up for want of information.
TEST(ActivationLossWatch, ALossTheWindowSystemNoLongerReportsDismissesNothing)
{
    struct Case {
        const char* what;
        bool installed;
        std::optional<bool> held;
        bool dismissed;
    };
    const QList<Case> cases {
        { "the focus went to another application", true, false, true },
        // The loss was told late, after the focus came back to one of Palvo's windows.
        { "the focus is back in Palvo", true, true, false },
        { "the window system cannot tell", true, std::nullopt, true },
        { "no window system to ask", false, std::nullopt, true },
    };
    for (const Case& c : cases) {
        // Made in every case, even when it is not installed. The test keeps its own pointer so
        // that it can change the answer after the watch has begun to use it.
        auto focus = std::make_shared<SetInputFocus>();
        focus->held = c.held;
        if (c.installed)
            Platform::install<InputFocus>(focus);
        ShownWindow overlay;
        int lost = 0;
        ActivationLossWatch watch([&lost] { ++lost; });
        watch.arm(overlay.window);
        overlay.activate();
        watch.applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_EQ(lost, c.dismissed ? 1 : 0) << c.what;
        // Exactly one question, so neither arming nor the activation asked.
        if (c.installed) {
            EXPECT_EQ(focus->asked, 1) << c.what << ": the window system is asked at the loss";
        }
        // Still watching after a loss that was none: the next one counts.
        focus->held = false;
        watch.applicationStateChanged(Qt::ApplicationActive);
        watch.applicationStateChanged(Qt::ApplicationInactive);
        // Where the first loss counted, lost was already 1 and must not rise. Where the focus was
        // back in Palvo it was 0, and this second loss brings it to 1.
        EXPECT_EQ(lost, 1) << c.what;
        // What is installed outlives the case. Without this the last case would find the focus of
        // the one before, whose answer is now false, and would pass without testing an absent one.
        Platform::resetForTesting();
    }
}

TEST(ActivationLossWatch, ADisarmedWatchTellsNothing)
{
    ShownWindow overlay;
    int lost = 0;
    ActivationLossWatch watch([&lost] { ++lost; });
    watch.applicationStateChanged(Qt::ApplicationInactive);
    watch.arm(overlay.window);
    overlay.activate();
    watch.disarm();
    watch.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(lost, 0);
    // The overlay is still active from before. Moving the activation away lets it become active
    // anew once the watch is armed again.
    ShownWindow other;
    other.activate();
    watch.arm(overlay.window);
    overlay.activate();
    watch.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(lost, 0) << "becoming active is no loss";
    // Being hidden counts as a loss just as being inactive does.
    watch.applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(lost, 1);
}

TEST(OverlayWindowFade, AFadeToWhereTheWindowStandsEndsAtOnce)
{
    QWindow window;
    // Already where a fade-out ends, so the callback runs inside the call to fadeOut.
    window.setOpacity(0);
    OverlayWindowFade fade(window, 0.25);
    int hidden = 0;
    fade.fadeOut([&hidden] { ++hidden; });
    EXPECT_EQ(hidden, 1) << "a window nobody sees is hidden without waiting";

    window.setOpacity(1);
    fade.fadeOut([&hidden] { ++hidden; });
    EXPECT_EQ(hidden, 1) << "a visible window fades first";
    // No events have run since the fade-out began, so the window still stands at 1 and the fade-in
    // has nowhere to go.
    fade.fadeIn();
    EXPECT_EQ(window.opacity(), 1.0);
    // Gives the overtaken fade-out a chance to run its callback, which would raise the count to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(hidden, 1) << "a fade-out overtaken by a presentation hides nothing";
}
