#include "platform/OverlayWindow.h"

#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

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
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(ActivationLossWatch, ALossCountsOnlyAfterTheOverlaysWindowWasActive)
{
    struct Case {
        const char* what;
        bool activateBeforeArming;
        bool activateAfterArming;
        bool dismissed;
    };
    const QList<Case> cases {
        // The window system reports, late, that an earlier window lost the activation.
        { "a loss before the overlay's window was ever active", false, false, false },
        { "a loss after the overlay's window became active", false, true, true },
        { "a loss while the overlay's window was active when it was shown", true, false, true },
    };
    for (const Case& c : cases) {
        ShownWindow other;
        ShownWindow overlay;
        other.activate();
        int lost = 0;
        ActivationLossWatch watch([&lost] { ++lost; });
        if (c.activateBeforeArming)
            overlay.activate();
        watch.arm(overlay.window);
        if (c.activateAfterArming)
            overlay.activate();
        watch.applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_EQ(lost, c.dismissed ? 1 : 0) << c.what;
        watch.applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_LE(lost, 1) << c.what << ": told once";
    }
}

TEST(ActivationLossWatch, ADisarmedWatchTellsNothing)
{
    ShownWindow overlay;
    int lost = 0;
    ActivationLossWatch watch([&lost] { ++lost; });
    watch.applicationStateChanged(Qt::ApplicationInactive);
    overlay.activate();
    watch.arm(overlay.window);
    watch.disarm();
    watch.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(lost, 0);
    watch.arm(overlay.window);
    watch.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(lost, 0) << "becoming active is no loss";
    watch.applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(lost, 1);
}

TEST(OverlayWindowFade, AFadeToWhereTheWindowStandsEndsAtOnce)
{
    QWindow window;
    window.setOpacity(0);
    OverlayWindowFade fade(window, 0.25);
    int hidden = 0;
    fade.fadeOut([&hidden] { ++hidden; });
    EXPECT_EQ(hidden, 1) << "a window nobody sees is hidden without waiting";

    window.setOpacity(1);
    fade.fadeOut([&hidden] { ++hidden; });
    EXPECT_EQ(hidden, 1) << "a visible window fades first";
    fade.fadeIn();
    EXPECT_EQ(window.opacity(), 1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(hidden, 1) << "a fade-out overtaken by a presentation hides nothing";
}
