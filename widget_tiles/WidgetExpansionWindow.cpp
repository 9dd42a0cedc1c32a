#include "widget_tiles/WidgetExpansionWindow.h"

#include "foundation/SharedQmlEngine.h"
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
    if (!window->view_->rootObject())
        return nullptr;
    return window;
}

WidgetExpansionWindow::WidgetExpansionWindow()
    : view_(std::make_unique<QQuickView>(sharedQmlEngine(), nullptr))
{
    view_->setObjectName(QStringLiteral("widgetExpansionWindow"));
    view_->setTitle(QStringLiteral("Widget"));
    view_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    view_->setColor(Qt::transparent);
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/WidgetTiles/WidgetExpansionWindow.qml")));
    if (view_->status() == QQuickView::Error) {
        for (const QQmlError& error : view_->errors())
            qWarning("WidgetExpansionWindow: %s", qPrintable(error.toString()));
        return;
    }
    if (QQuickItem* root = view_->rootObject())
        connect(root, SIGNAL(previewHovered(bool)), this, SLOT(previewHovered(bool)));
}

WidgetExpansionWindow::~WidgetExpansionWindow()
{
    if (animation_)
        animation_->stop();
}

void WidgetExpansionWindow::present(const Content& content, const Rect& start, const Rect& final)
{
    QQuickItem* root = view_->rootObject();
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
    place(start);
    view_->setOpacity(0);
    view_->show();
    view_->raise();
    animate(start, final, 0, 1, true);
}

void WidgetExpansionWindow::slideOut(const Rect& target)
{
    animate(frame_, target, view_->opacity(), 0, false);
}

void WidgetExpansionWindow::close()
{
    if (animation_)
        animation_->stop();
    view_->hide();
    if (QQuickItem* root = view_->rootObject())
        root->setProperty("showsContent", false);
}

bool WidgetExpansionWindow::isVisible() const { return view_->isVisible(); }

Rect WidgetExpansionWindow::frame() const { return frame_; }

void WidgetExpansionWindow::place(const Rect& frame)
{
    frame_ = frame;
    const QRectF qt = frame.flipped(firstScreenHeight()).toQt();
    view_->setGeometry(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height()));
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
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to, fromOpacity, toOpacity](const QVariant& value) {
        const double f = value.toDouble();
        place(Rect(Point { from.origin.x + (to.origin.x - from.origin.x) * f, from.origin.y + (to.origin.y - from.origin.y) * f }, to.size));
        view_->setOpacity(fromOpacity + (toOpacity - fromOpacity) * f);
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
