#pragma once

#include "platform/PrivacyPermissions.h"

#include <QList>
#include <QQuickView>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>

namespace palvo {

class PermissionsViewModel;

// Where the onboarding window goes. Pure, so that the placement rules are tested alone.
namespace onboarding_geometry {
// The first frame: 760 × 740 centred on the screen's visible frame; without a screen, on
// a 1440 × 900 rectangle at the origin.
QRectF initialFrame(const std::optional<QRectF>& visibleFrame);
// A frame of `size` with the centre of `current`.
QRectF resized(const QRectF& current, const QSizeF& size);
} // namespace onboarding_geometry

// The onboarding and permissions window: frameless, rounded (radius 30), transparent
// around its card, 760 × 740 to start with, following the size the view measures while
// keeping its centre. The top 100 points, 88 in from each side, drag the window.
class PermissionsWindowController {
public:
    static constexpr qreal kWidth = 760;
    static constexpr qreal kHeight = 740;
    static constexpr qreal kCornerRadius = 30;
    static constexpr qreal kTitleBarDragHeight = 100;
    static constexpr qreal kTitleBarDragHorizontalInset = 88;

    // Builds the window and its content for `steps` (never empty); does not show it.
    static std::unique_ptr<PermissionsWindowController> make(const QList<Permission>& steps);
    ~PermissionsWindowController();
    PermissionsWindowController(const PermissionsWindowController&) = delete;
    PermissionsWindowController& operator=(const PermissionsWindowController&) = delete;

    // Set by the caller; runs once, after the window closed, when the walk completes.
    std::function<void()> onComplete;
    // The close button; quits the application unless replaced.
    std::function<void()> onTerminate;

    // Shows the window centred on its screen, in front, with the focus.
    void showWindow();
    void centerOnScreen();
    // Adopts the size the view measured, keeping the window's centre. Nothing for an
    // empty size or the size already adopted.
    void applyMeasuredSize(const QSizeF& size);
    // The view completed: closes the window, then runs `onComplete`.
    void finish();

    QQuickView* window() const { return window_.get(); }
    PermissionsViewModel* model() const { return model_.get(); }
    QSizeF measuredWindowSize() const { return measuredWindowSize_; }

private:
    PermissionsWindowController() = default;

    std::unique_ptr<PermissionsViewModel> model_;
    std::unique_ptr<QQuickView> window_;
    QSizeF measuredWindowSize_ { kWidth, kHeight };
    std::shared_ptr<PermissionsWindowController*> self_;
};

} // namespace palvo
