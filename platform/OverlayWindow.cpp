#include "platform/OverlayWindow.h"

#include "platform/InputFocus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace palvo {

OverlayWindowFade::OverlayWindowFade(QWindow& window, double duration, Fader fader)
    : window_(window)
    , fader_(std::move(fader))
{
    if (!fader_)
        fader_ = [this](double target, std::function<void()> completion) { defaultFade(target, std::move(completion)); };
    animation_.setDuration(static_cast<int>(duration * 1000));
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { window_.setOpacity(value.toDouble()); });
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        if (auto completion = std::exchange(completion_, {}))
            completion();
    });
}

OverlayWindowFade::~OverlayWindowFade() { stop(); }

void OverlayWindowFade::fadeIn()
{
    ++generation_;
    fader_(1.0, {});
}

void OverlayWindowFade::fadeOut(std::function<void()> hidden)
{
    const quint64 generation = ++generation_;
    QPointer<OverlayWindowFade> self(this);
    fader_(0.0, [self, generation, hidden = std::move(hidden)] {
        // A later presentation owns the window now: leave it as it is.
        if (!self || self->generation_ != generation)
            return;
        if (hidden)
            hidden();
    });
}

void OverlayWindowFade::fadeTo(double target, std::function<void()> completion) { fader_(target, std::move(completion)); }

void OverlayWindowFade::stop()
{
    animation_.stop();
    completion_ = {};
}

void OverlayWindowFade::defaultFade(double target, std::function<void()> completion)
{
    // The running fade is replaced from where it stands; its completion is dropped.
    animation_.stop();
    completion_ = {};
    // Already there (a dismissal before the fade-in showed anything): nothing to wait
    // for, and a window nobody sees takes no clicks meanwhile.
    if (qFuzzyCompare(window_.opacity() + 1.0, target + 1.0)) {
        if (completion)
            completion();
        return;
    }
    completion_ = std::move(completion);
    animation_.setStartValue(window_.opacity());
    animation_.setEndValue(target);
    animation_.start();
}

ActivationLossWatch::ActivationLossWatch(std::function<void()> lost, QObject* parent)
    : QObject(parent)
    , lost_(std::move(lost))
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, &ActivationLossWatch::applicationStateChanged);
}

void ActivationLossWatch::arm(QWindow& window)
{
    disarm();
    armed_ = true;
    window_ = &window;
    windowConnection_ = connect(&window, &QWindow::activeChanged, this, &ActivationLossWatch::windowActiveChanged);
    // Only an activation from now on counts: a window shown again may still be marked
    // active from its last presentation until the window system's news of its loss of
    // focus arrives.
    windowWasActive_ = false;
}

void ActivationLossWatch::disarm()
{
    disconnect(windowConnection_);
    window_.clear();
    armed_ = false;
    windowWasActive_ = false;
}

void ActivationLossWatch::windowActiveChanged()
{
    if (armed_ && window_ && window_->isActive())
        windowWasActive_ = true;
}

void ActivationLossWatch::applicationStateChanged(Qt::ApplicationState state)
{
    if (!armed_ || state == Qt::ApplicationActive || !windowWasActive_)
        return;
    // The window system may already have given the focus back to one of Palvo's windows
    // (on a busy machine the news of the loss and of its end come late, and apart): a
    // loss counts only where the window system still says so.
    if (focusBackInPalvo())
        return;
    disarm();
    if (lost_)
        lost_();
}

QList<QMetaObject::Connection> followWindowFrame(QWindow& window, QObject* context, std::function<void()> changed)
{
    QList<QMetaObject::Connection> connections;
    for (auto signal : { &QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged })
        connections << QObject::connect(&window, signal, context, [changed] { changed(); });
    connections << QObject::connect(&window, &QWindow::screenChanged, context, [changed] { changed(); });
    return connections;
}

} // namespace palvo
