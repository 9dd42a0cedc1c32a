// The screens (the session's monitors) and Spaces of the user's X11 session, and the
// struts of Palvo's own windows.

#include "platform/linux/x11/X11Desktop.h"

#include "platform/linux/x11/X11PlatformAdapters.h"

#include "platform/QtScreens.h"
#include "platform/ScreenSpaceReservation.h"
#include "platform/Screens.h"
#include "platform/linux/x11/X11Monitors.h"
#include "platform/linux/x11/X11Struts.h"

#include <QGuiApplication>
#include <QScreen>

#include <QWindow>

#ifdef PALVO_HAS_XCB_XINERAMA
#include <xcb/xinerama.h>
#endif

#include <cstdlib>

namespace palvo {

// --- Screens, Spaces, permissions ---------------------------------------------------------------

namespace {

// Qt's screens with the primary one first: it defines the flip between the spaces.
QList<QScreen*> orderedQtScreens()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QList<QScreen*> ordered = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && !ordered.isEmpty() && ordered.first() != primary) {
        ordered.removeOne(primary);
        ordered.prepend(primary);
    }
    return ordered;
}

// The root window's size as Qt's screens span it.
Size rootSize(const QList<QScreen*>& screens)
{
    if (screens.isEmpty())
        return {};
    const QRect root = screens.front()->virtualGeometry();
    return Size { double(root.x() + root.width()), double(root.y() + root.height()) };
}

// The heads Xinerama reports (root coordinates), on a server that joins its screens with
// Xinerama and has no RandR (a server with RandR reports its monitors through it, and
// follows their changes there); none elsewhere.
QList<Rect> xineramaHeads(xcb_connection_t* connection)
{
    QList<Rect> heads;
#ifdef PALVO_HAS_XCB_XINERAMA
    constexpr char kRandr[] = "RANDR";
    auto* randr = xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof kRandr - 1, kRandr), nullptr);
    const bool hasRandr = randr && randr->present;
    std::free(randr);
    if (hasRandr)
        return heads;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xinerama_id);
    if (!extension || !extension->present)
        return heads;
    auto* active = xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr);
    const bool isActive = active && active->state;
    std::free(active);
    if (!isActive)
        return heads;
    auto* reply = xcb_xinerama_query_screens_reply(connection, xcb_xinerama_query_screens(connection), nullptr);
    if (!reply)
        return heads;
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(reply);
    for (int i = 0; i < xcb_xinerama_query_screens_screen_info_length(reply); ++i)
        heads.append(Rect { double(info[i].x_org), double(info[i].y_org), double(info[i].width), double(info[i].height) });
    std::free(reply);
#else
    (void)connection;
#endif
    return heads;
}

} // namespace

// The monitors of the session, each a screen with its own frame and usable area.
class X11Monitors {
public:
    explicit X11Monitors(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
        , heads_(xineramaHeads(d_->connection().get()))
    {
    }

    struct Monitor {
        QString identifier;
        QString name;
        Rect frame; // root coordinates
        Rect qtAvailable; // Qt's available geometry (root coordinates); only for Qt's screens
        double scale = 1;
    };

    // In the order of the screens (the primary one first).
    QList<Monitor> monitors() const
    {
        const QList<QScreen*> qt = orderedQtScreens();
        QList<Rect> qtFrames;
        for (QScreen* screen : qt)
            qtFrames.append(Rect::fromQt(QRectF(screen->geometry())));
        const QList<Rect> chosen = chooseMonitors(qtFrames, heads_);
        QList<Monitor> result;
        if (chosen == qtFrames) {
            for (QScreen* screen : qt)
                result.append(Monitor { screen->name(), screen->model().isEmpty() ? screen->name() : screen->model(),
                    Rect::fromQt(QRectF(screen->geometry())), Rect::fromQt(QRectF(screen->availableGeometry())), screen->devicePixelRatio() });
            return result;
        }
        const double scale = qt.isEmpty() ? 1 : qt.front()->devicePixelRatio();
        for (qsizetype i = 0; i < chosen.size(); ++i)
            result.append(Monitor { QStringLiteral("xinerama-%1").arg(i), QStringLiteral("Monitor %1").arg(i + 1), chosen.at(i), Rect::null(), scale });
        return result;
    }

    QList<Rect> frames() const
    {
        QList<Rect> result;
        for (const Monitor& monitor : monitors())
            result.append(monitor.frame);
        return result;
    }

    Size root() const { return rootSize(orderedQtScreens()); }
    X11Desktop& desktop() const { return *d_; }

private:
    std::shared_ptr<X11Desktop> d_;
    QList<Rect> heads_;
};

// The struts of Palvo's own windows. A strut runs from the root window's edge: where the
// dock's band lies along a monitor edge with another monitor beyond it, no strut can
// keep the band free without taking that monitor's space too, and none is set (the
// window reservation service moves maximized windows out of the band instead).
class X11ScreenSpaceReservation final : public ScreenSpaceReservation {
public:
    explicit X11ScreenSpaceReservation(std::shared_ptr<X11Monitors> monitors)
        : monitors_(std::move(monitors))
    {
    }

    bool isHonoured() const override { return monitors_->desktop().honoursStruts(); }

    bool canReserve(ReservedScreenEdge edge, const Rect& band) const override { return isHonoured() && strutFor(edge, band).has_value(); }

    void reserve(QWindow& window, ReservedScreenEdge edge, const Rect& band) override
    {
        if (!window.handle())
            return;
        const QList<Rect> monitors = monitors_->frames();
        const auto existing = reserved_.constFind(&window);
        if (existing != reserved_.constEnd() && existing->edge == edge && existing->band == band && existing->monitors == monitors)
            return;
        if (!reserved_.contains(&window))
            QObject::connect(&window, &QObject::destroyed, &context_, [this, key = &window] { reserved_.remove(key); });
        const std::optional<WindowStrut> strut = strutFor(edge, band);
        reserved_.insert(&window, Reservation { edge, band, monitors, strut.has_value() });
        monitors_->desktop().setStrut(static_cast<xcb_window_t>(window.winId()), strut);
    }

    void release(QWindow& window) override
    {
        if (!reserved_.remove(&window) || !window.handle())
            return;
        monitors_->desktop().setStrut(static_cast<xcb_window_t>(window.winId()), std::nullopt);
    }

    // The bands reserved through struts now, in the screen space.
    QList<Rect> bands() const
    {
        QList<Rect> result;
        for (const Reservation& r : reserved_)
            if (r.expressed)
                result.append(r.band);
        return result;
    }

private:
    // The strut that keeps `band` (the screen space) free, where one can say it.
    std::optional<WindowStrut> strutFor(ReservedScreenEdge edge, const Rect& band) const
    {
        const QList<Rect> monitors = monitors_->frames();
        if (monitors.isEmpty())
            return std::nullopt;
        const Size root = monitors_->root();
        return strutForBandOnMonitors(edge, band.flipped(monitors.front().height()), monitors, root.width, root.height);
    }

    struct Reservation {
        ReservedScreenEdge edge;
        Rect band;
        QList<Rect> monitors; // the monitors it was judged against
        bool expressed = false;
    };
    std::shared_ptr<X11Monitors> monitors_;
    QObject context_; // ends the windows' connections with the reservations
    QHash<QWindow*, Reservation> reserved_;
};

class X11Screens final : public Screens, public Spaces {
public:
    X11Screens(std::shared_ptr<X11Desktop> desktop, std::shared_ptr<X11Monitors> monitors, std::shared_ptr<X11ScreenSpaceReservation> reservation)
        : d_(std::move(desktop))
        , monitors_(std::move(monitors))
        , reservation_(std::move(reservation))
    {
    }

    QList<Screen> screens() const override
    {
        const QList<X11Monitors::Monitor> monitors = monitors_->monitors();
        if (monitors.isEmpty())
            return {};
        const double flip = monitors.front().frame.height();
        const Size root = monitors_->root();
        QList<Screen> result;
        for (const X11Monitors::Monitor& monitor : monitors) {
            Screen screen;
            screen.identifier = monitor.identifier;
            screen.localizedName = monitor.name;
            screen.frame = monitor.frame.flipped(flip);
            screen.backingScaleFactor = monitor.scale;
            if (monitors.size() == 1 && !monitor.qtAvailable.isNull()) {
                // One monitor: the window manager's work area, which also leaves out what
                // it keeps for itself (its own panels), with Palvo's own bands given back.
                screen.visibleFrame = monitor.qtAvailable.flipped(flip);
                for (const Rect& band : reservation_->bands())
                    screen.visibleFrame = visibleFrameWithOwnBand(screen.frame, screen.visibleFrame, band);
            } else {
                // The work area is one rectangle for the whole root: each monitor is its
                // own frame less the bands other panels and docks keep on it.
                screen.visibleFrame = monitorUsableArea(monitor.frame, d_->othersStruts(), root.width, root.height).flipped(flip);
            }
            result.append(screen);
        }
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
        // Another panel's or dock's reserved space changes the usable areas.
        auto struts = std::make_shared<Cancellable>(d_->observeStruts(notify));
        return Cancellable([shared, context, struts]() mutable {
            struts->cancel();
            context.reset();
            shared.reset();
        });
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
    std::shared_ptr<X11Monitors> monitors_;
    std::shared_ptr<X11ScreenSpaceReservation> reservation_;
};
namespace x11_platform {

ScreensAndReservation makeScreens(std::shared_ptr<X11Desktop> desktop)
{
    auto monitors = std::make_shared<X11Monitors>(desktop);
    auto reservation = std::make_shared<X11ScreenSpaceReservation>(monitors);
    auto screens = std::make_shared<X11Screens>(std::move(desktop), std::move(monitors), reservation);
    return { reservation, screens, screens };
}

} // namespace x11_platform

} // namespace palvo
