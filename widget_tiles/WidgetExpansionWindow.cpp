/*
 * Shows an expanded widget by pushing its data into a QML root object as properties, then moving
 * and fading the window with one value animation. Both present and slideOut go through animate,
 * which replaces a running animation, and place records every step so that a slide can turn back
 * midway. Pointer enter and leave travel the other way, from a QML signal through previewHovered
 * to the controller.
 */
#include "widget_tiles/WidgetExpansionWindow.h"

#include "platform/Screens.h"
#include "widget_tiles/WidgetExpansionGeometry.h"

#include <QEasingCurve>
#include <QQuickItem>
#include <QQuickView>
#include <QVariantAnimation>

namespace palvo {

std::unique_ptr<WidgetExpansionSurface> WidgetExpansionWindow::make()
{
    std::unique_ptr<WidgetExpansionWindow> window(new WidgetExpansionWindow());
    // Made with the surface, which is itself made on the first expansion.
    if (!window->panel_.window()->rootObject())
        return nullptr;
    return window;
}

// The options are built before animation_, tileID_ and frame_ are constructed, so panelOptions
// must not touch them.
WidgetExpansionWindow::WidgetExpansionWindow()
    : panel_(panelOptions())
{
}

OverlayPanel::Options WidgetExpansionWindow::panelOptions()
{
    OverlayPanel::Options options;
    options.objectName = QStringLiteral("widgetExpansionWindow");
    options.title = QStringLiteral("Widget");
    options.flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    options.setUp = [this](QQuickView& view) {
        view.setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/WidgetTiles/WidgetExpansionWindow.qml")));
        if (view.status() == QQuickView::Error) {
            for (const QQmlError& error : view.errors())
                qWarning("WidgetExpansionWindow: %s", qPrintable(error.toString()));
            // The root object is then missing, which make() turns into a null surface.
            return;
        }
        // The signal is declared in QML and has no C++ member pointer, hence the connection by
        // name.
        if (QQuickItem* root = view.rootObject())
            connect(root, SIGNAL(previewHovered(bool)), this, SLOT(previewHovered(bool)));
    };
    options.activates = false;
    return options;
}

WidgetExpansionWindow::~WidgetExpansionWindow()
{
    // Ticks reach panel_ through place, and the QObject base deletes the child animation only
    // after panel_ is gone.
    if (animation_)
        animation_->stop();
}

void WidgetExpansionWindow::present(const Content& content, const Rect& start, const Rect& final)
{
    QQuickItem* root = view()->rootObject();
    tileID_ = content.tileID;
    // A new view for each expansion: the widget's own state (an open lyrics panel)
    // starts over.
    root->setProperty("showsContent", false);
    root->setProperty("tile", QVariant::fromValue(content.widget));
    root->setProperty("tileId", content.tileID);
    root->setProperty("span", rawValue(content.span));
    root->setProperty("cornerRadius", content.cornerRadius);
    root->setProperty("contentWidth", content.contentSize.width);
    root->setProperty("contentHeight", content.contentSize.height);
    root->setProperty("showsContent", true);
    // Position and zero opacity come before showing the panel, so the window never flashes at its
    // previous place.
    place(start);
    view()->setOpacity(0);
    panel_.present();
    animate(start, final, 0, 1, true);
}

void WidgetExpansionWindow::slideOut(const Rect& target)
{
    // Starting from the current frame and opacity avoids a jump when the slide in is still
    // running.
    animate(frame_, target, view()->opacity(), 0, false);
}

void WidgetExpansionWindow::close()
{
    if (animation_)
        animation_->stop();
    panel_.hide();
    if (QQuickItem* root = view()->rootObject())
        root->setProperty("showsContent", false);
}

bool WidgetExpansionWindow::isVisible() const { return view()->isVisible(); }

Rect WidgetExpansionWindow::frame() const { return frame_; }

void WidgetExpansionWindow::place(const Rect& frame)
{
    // Kept unrounded and with y upwards, as frame() must return it; only the copy for Qt, whose y
    // runs downwards, is flipped and rounded.
    frame_ = frame;
    const QRectF qt = frame.flipped(firstScreenHeight()).toQt();
    view()->setGeometry(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height()));
}

void WidgetExpansionWindow::animate(const Rect& from, const Rect& to, double fromOpacity, double toOpacity, bool easeOut)
{
    if (animation_)
        animation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(int(widget_expansion::presentSeconds * 1000));
    animation->setEasingCurve(easeOut ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Only the origin is interpolated; the size is that of `to` from the first tick. With y going
    // from 100 to 112 and opacity from 0 to 1, f = 0.5 gives y = 106 and opacity 0.5.
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to, fromOpacity, toOpacity](const QVariant& value) {
        const double f = value.toDouble();
        place(Rect(Point { from.origin.x + (to.origin.x - from.origin.x) * f, from.origin.y + (to.origin.y - from.origin.y) * f }, to.size));
        view()->setOpacity(fromOpacity + (toOpacity - fromOpacity) * f);
    });
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void WidgetExpansionWindow::previewHovered(bool hovered)
{
    if (auto* controller = WidgetExpansionWindowController::installed())
        controller->setPreviewHovered(hovered, tileID_);
}

} // namespace palvo
