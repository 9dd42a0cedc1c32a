#include "platform/OverlayWindow.h"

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
    completion_ = std::move(completion);
    animation_.setStartValue(window_.opacity());
    animation_.setEndValue(target);
    animation_.start();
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
