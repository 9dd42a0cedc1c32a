#pragma once

#include "platform/OverlayPanel.h"
#include "widget_tiles/WidgetExpansionWindowController.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QQuickView;
class QVariantAnimation;

namespace palvo {

// The expansion's one window: a frameless, transparent Qt Quick window above the dock
// that draws the widget through the dispatcher, slides and fades in and out, and reports
// the pointer entering and leaving it to the controller.
class WidgetExpansionWindow final : public QObject, public WidgetExpansionSurface {
    Q_OBJECT

public:
    // Null when the window's view cannot be loaded.
    static std::unique_ptr<WidgetExpansionSurface> make();
    ~WidgetExpansionWindow() override;

    void present(const Content& content, const Rect& start, const Rect& final) override;
    void slideOut(const Rect& target) override;
    void close() override;
    bool isVisible() const override;
    Rect frame() const override;

    QQuickView* view() const { return panel_.view(); }

private slots:
    void previewHovered(bool hovered);

private:
    WidgetExpansionWindow();
    OverlayPanel::Options panelOptions();
    void animate(const Rect& from, const Rect& to, double fromOpacity, double toOpacity, bool easeOut);
    void place(const Rect& frame);

    // Neither faded nor held by the host: the window slides and fades itself, and the
    // controller holds the dock.
    OverlayPanel panel_;
    QPointer<QVariantAnimation> animation_;
    QString tileID_;
    Rect frame_;
};

} // namespace palvo
