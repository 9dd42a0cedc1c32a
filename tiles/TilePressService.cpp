/*
 * Tracks the hovered tile and the tile under a left press. Tile views report hovering through
 * setHovered(), and the monitor turns the windows' left-button events into handleMouseEvent()
 * calls. A press copies the hovered tile into the published pressed tile and a release clears it,
 * so hovering must be reported before the press for a tile to be marked.
 */
#include "tiles/TilePressService.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

namespace palvo {

namespace {

const Logger& pressLog()
{
    static const Logger logger(QStringLiteral("TilePress"));
    return logger;
}

QString describe(const std::optional<QString>& tileID) { return tileID ? *tileID : QStringLiteral("nil"); }

// Translates Qt's modifiers bit by bit into the service's flags: Shift with Alt gives 0x20000 |
// 0x80000 = 0xA0000.
std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= TilePressService::shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= TilePressService::controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= TilePressService::optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= TilePressService::commandFlag;
    return flags;
}

} // namespace

// The local monitor: an application-wide event filter that watches left-button presses
// and releases and never consumes or changes an event. Qt reports no click count, so
// the monitor counts presses that follow each other within the double-click interval.
struct TilePressService::Monitor final : QObject {
    explicit Monitor(TilePressService* service)
        : service_(service)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Monitor() override
    {
        // The application object may already be gone when the service is destroyed, and then there
        // is no filter to remove.
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every mouse event reaches the window first and then, for the items, the
        // window's content; only the window's delivery counts.
        if (!watched || !watched->isWindowType())
            return false;
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (type == QEvent::MouseButtonPress) {
            // The style hints need a GUI application; without one, 400 ms stands in.
            const int interval = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                ? QGuiApplication::styleHints()->mouseDoubleClickInterval()
                : 400;
            // The gap is measured from the previous press, not the first of the series. With a 400
            // ms interval, presses at 0, 300, 650 and 1200 ms count 1, 2, 3 and 1, as the last gap
            // is 550 ms. The timer is invalid before the first press, which therefore counts 1.
            clickCount_ = sincePress_.isValid() && sincePress_.elapsed() <= interval ? clickCount_ + 1 : 1;
            sincePress_.start();
            service_->handleMouseEvent(MouseEventKind::leftMouseDown, clickCount_, modifierFlags(mouse->modifiers()));
        } else {
            // A release carries the count of the press before it, however long the button was
            // held.
            service_->handleMouseEvent(MouseEventKind::leftMouseUp, clickCount_, modifierFlags(mouse->modifiers()));
        }
        return false;
    }

    TilePressService* service_;
    QElapsedTimer sincePress_;
    long clickCount_ = 0;
};

TilePressService::TilePressService()
{
    // Monitor's constructor uses the application object unchecked, so it is built only when there
    // is one. Otherwise events arrive only through direct handleMouseEvent() calls.
    if (QCoreApplication::instance())
        monitor_ = std::make_unique<Monitor>(this);
}

TilePressService::~TilePressService() = default;

void TilePressService::setHovered(const QString& tileID, bool hovering)
{
    if (hovering)
        hoveredTileID_ = tileID;
    else if (hoveredTileID_ == tileID)
        hoveredTileID_.reset();
}

void TilePressService::tileDidDisappear(const QString& tileID)
{
    // Clearing the hover as well keeps a later press from naming a tile that has gone.
    if (hoveredTileID_ == tileID)
        hoveredTileID_.reset();
    if (pressedTileID_.get() == tileID)
        pressedTileID_.set(std::nullopt);
}

void TilePressService::handleMouseEvent(MouseEventKind kind, long clickCount, std::uint64_t modifierFlags)
{
    switch (kind) {
    case MouseEventKind::leftMouseUp:
        pressLog().info(QStringLiteral("leftMouseUp pressedTileID=%1 clickCount=%2").arg(describe(pressedTileID_.get())).arg(clickCount));
        // Any left release clears the mark, wherever the pointer is by then; with nothing pressed,
        // nothing is published.
        if (pressedTileID_.get())
            pressedTileID_.set(std::nullopt);
        break;
    case MouseEventKind::leftMouseDown:
        pressLog().info(QStringLiteral("leftMouseDown hovered=%1 clickCount=%2 modifiers=%3")
                            .arg(describe(hoveredTileID_))
                            .arg(clickCount)
                            .arg(modifierFlags));
        // A press over no tile copies the empty value. Hover changes after the press do not move
        // the mark.
        pressedTileID_.set(hoveredTileID_);
        break;
    case MouseEventKind::other:
        break;
    }
}

} // namespace palvo
