// The screens and Spaces of the user's X11 session, and the struts of Palvo's own
// windows.

#include "platform/linux/x11/X11Desktop.h"

#include "platform/linux/x11/X11PlatformAdapters.h"

#include "platform/QtScreens.h"
#include "platform/ScreenSpaceReservation.h"
#include "platform/Screens.h"
#include "platform/linux/x11/X11Struts.h"

#include <QGuiApplication>
#include <QScreen>

#include <QWindow>

namespace palvo {

// --- Screens, Spaces, permissions ---------------------------------------------------------------

// The struts of Palvo's own windows. The work area the window manager announces leaves
// them out; the screens Palvo reads give them back (see `visibleFrameWithOwnBand`).
class X11ScreenSpaceReservation final : public ScreenSpaceReservation {
public:
    explicit X11ScreenSpaceReservation(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    bool isHonoured() const override { return d_->honoursStruts(); }

    void reserve(QWindow& window, ReservedScreenEdge edge, const Rect& band) override
    {
        if (!window.handle())
            return;
        const auto existing = reserved_.constFind(&window);
        if (existing != reserved_.constEnd() && existing->edge == edge && existing->band == band)
            return;
        QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary)
            return;
        if (!reserved_.contains(&window))
            QObject::connect(&window, &QObject::destroyed, &context_, [this, key = &window] { reserved_.remove(key); });
        reserved_.insert(&window, Reservation { edge, band });
        const QRect root = primary->virtualGeometry();
        const Rect inRoot = band.flipped(primary->geometry().height());
        d_->setStrut(static_cast<xcb_window_t>(window.winId()), strutForBand(edge, inRoot, root.x() + root.width(), root.y() + root.height()));
    }

    void release(QWindow& window) override
    {
        if (!reserved_.remove(&window) || !window.handle())
            return;
        d_->setStrut(static_cast<xcb_window_t>(window.winId()), std::nullopt);
    }

    // The bands reserved now, in the screen space.
    QList<Rect> bands() const
    {
        QList<Rect> result;
        for (const Reservation& r : reserved_)
            result.append(r.band);
        return result;
    }

private:
    struct Reservation {
        ReservedScreenEdge edge;
        Rect band;
    };
    std::shared_ptr<X11Desktop> d_;
    QObject context_; // ends the windows' connections with the reservations
    QHash<QWindow*, Reservation> reserved_;
};

class X11Screens final : public Screens, public Spaces {
public:
    X11Screens(std::shared_ptr<X11Desktop> desktop, std::shared_ptr<X11ScreenSpaceReservation> reservation)
        : d_(std::move(desktop))
        , reservation_(std::move(reservation))
    {
    }

    QList<Screen> screens() const override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return {};
        const QList<QScreen*> all = QGuiApplication::screens();
        if (all.isEmpty())
            return {};
        // The primary screen comes first: it defines the flip between the spaces.
        QList<QScreen*> ordered = all;
        if (QScreen* primary = QGuiApplication::primaryScreen(); primary && ordered.first() != primary) {
            ordered.removeOne(primary);
            ordered.prepend(primary);
        }
        QList<Screen> result = screensFromQt(ordered);
        for (const Rect& band : reservation_->bands())
            for (Screen& screen : result)
                screen.visibleFrame = visibleFrameWithOwnBand(screen.frame, screen.visibleFrame, band);
        return result;
    }

    std::optional<Screen> mainScreen() const override
    {
        const auto all = screens();
        if (all.isEmpty())
            return std::nullopt;
        return all.first();
    }

    Cancellable observeScreenParameters(std::function<void()> handler) override
    {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!application)
            return {};
        auto shared = std::make_shared<std::function<void()>>(std::move(handler));
        auto context = std::make_shared<QObject>();
        auto notify = [weak = std::weak_ptr<std::function<void()>>(shared)] {
            if (auto h = weak.lock())
                (*h)();
        };
        auto watch = [context, notify](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, context.get(), notify);
            QObject::connect(screen, &QScreen::availableGeometryChanged, context.get(), notify);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        QObject::connect(application, &QGuiApplication::screenAdded, context.get(), [watch, notify](QScreen* screen) {
            watch(screen);
            notify();
        });
        QObject::connect(application, &QGuiApplication::screenRemoved, context.get(), notify);
        QObject::connect(application, &QGuiApplication::primaryScreenChanged, context.get(), notify);
        return Cancellable([shared, context]() mutable { context.reset(); shared.reset(); });
    }

    QList<std::uint64_t> spaceIdentifiers() const override
    {
        QList<std::uint64_t> result;
        for (std::uint32_t i = 0; i < d_->numberOfDesktops(); ++i)
            result.append(i + 1);
        return result;
    }
    std::uint64_t activeSpaceIdentifier() const override { return std::uint64_t(d_->currentDesktop()) + 1; }

private:
    std::shared_ptr<X11Desktop> d_;
    std::shared_ptr<X11ScreenSpaceReservation> reservation_;
};
namespace x11_platform {

ScreensAndReservation makeScreens(std::shared_ptr<X11Desktop> desktop)
{
    auto reservation = std::make_shared<X11ScreenSpaceReservation>(desktop);
    auto screens = std::make_shared<X11Screens>(std::move(desktop), reservation);
    return { reservation, screens, screens };
}

} // namespace x11_platform

} // namespace palvo
