#pragma once

#include "dock_window/ChromeGeometry.h"
#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// What `MainWindowView.qml` draws: the hosting area inside the window's content
// insets, and the chrome in it (its rectangle against the dock's edge, lengthened by
// magnification, its corners, tint or background image, and border). Every value is
// computed here from the settings, the system Dock mirror and the dock's layout,
// chrome-metrics and magnification services, and recomputed when one of them changes.
// Main thread only.
class MainWindowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dock window creates its view model.")
    Q_PROPERTY(QRectF hostRect READ hostRect NOTIFY hostRectChanged FINAL)
    Q_PROPERTY(QString edge READ edge NOTIFY changed FINAL)
    Q_PROPERTY(bool vertical READ vertical NOTIFY changed FINAL)
    Q_PROPERTY(QRectF chromeRect READ chromeRect NOTIFY chromeRectChanged FINAL)
    Q_PROPERTY(bool animatesChromeResize READ animatesChromeResize NOTIFY animatesChromeResizeChanged FINAL)
    Q_PROPERTY(qreal radiusTopLeft READ radiusTopLeft NOTIFY changed FINAL)
    Q_PROPERTY(qreal radiusTopRight READ radiusTopRight NOTIFY changed FINAL)
    Q_PROPERTY(qreal radiusBottomRight READ radiusBottomRight NOTIFY changed FINAL)
    Q_PROPERTY(qreal radiusBottomLeft READ radiusBottomLeft NOTIFY changed FINAL)
    Q_PROPERTY(QColor tintColor READ tintColor NOTIFY changed FINAL)
    Q_PROPERTY(QUrl backgroundImage READ backgroundImage NOTIFY changed FINAL)
    Q_PROPERTY(bool spriteImage READ spriteImage NOTIFY changed FINAL)
    Q_PROPERTY(qreal spriteCapWidth READ spriteCapWidth NOTIFY changed FINAL)
    Q_PROPERTY(qreal imageRotation READ imageRotation NOTIFY changed FINAL)
    Q_PROPERTY(int borderKind READ borderKind NOTIFY changed FINAL)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal borderWidth READ borderWidth NOTIFY changed FINAL)
    Q_PROPERTY(bool glassLayer READ glassLayer NOTIFY changed FINAL)
    Q_PROPERTY(int chromeAnimationMilliseconds READ chromeAnimationMilliseconds CONSTANT FINAL)

public:
    // The chrome's resize animation (ease in and out).
    static constexpr double chromeResizeAnimationDuration = 0.18;

    explicit MainWindowViewModel(QObject* parent = nullptr);
    ~MainWindowViewModel() override;

    // The window's size in points; the dock window sets it whenever it changes.
    void setWindowSize(Size size);

    QRectF hostRect() const { return hostRect_.toQt(); }
    QString edge() const;
    bool vertical() const;
    QRectF chromeRect() const { return chromeRect_.toQt(); }
    bool animatesChromeResize() const { return animatesChromeResize_; }
    qreal radiusTopLeft() const { return radii_.topLeading; }
    qreal radiusTopRight() const { return radii_.topTrailing; }
    qreal radiusBottomRight() const { return radii_.bottomTrailing; }
    qreal radiusBottomLeft() const { return radii_.bottomLeading; }
    QColor tintColor() const { return tintColor_; }
    QUrl backgroundImage() const { return backgroundImage_; }
    bool spriteImage() const { return spriteImage_; }
    qreal spriteCapWidth() const { return spriteCapWidth_; }
    qreal imageRotation() const { return imageRotation_; }
    int borderKind() const { return static_cast<int>(border_.kind); }
    QColor borderColor() const { return borderColor_; }
    qreal borderWidth() const { return border_.width; }
    bool glassLayer() const { return glassLayer_; }
    int chromeAnimationMilliseconds() const { return static_cast<int>(chromeResizeAnimationDuration * 1000); }

    const Rect& hostArea() const { return hostRect_; }
    const Rect& chromeArea() const { return chromeRect_; }
    const ChromeCornerRadii& radii() const { return radii_; }
    const ChromeBorder& border() const { return border_; }

    // Reads every input again (the observations call it; tests call it directly).
    void update();

signals:
    // The look: the edge, the radii, colours, image and border.
    void changed();
    // Where the chrome stands: at every step of magnification.
    void hostRectChanged();
    void chromeRectChanged();
    void animatesChromeResizeChanged();

private:
    void scheduleUpdate();

    Size windowSize_;
    Rect hostRect_;
    Rect chromeRect_;
    ResolvedDockWindowPosition edge_ = ResolvedDockWindowPosition::bottom;
    bool animatesChromeResize_ = false;
    bool hadChromeSize_ = false;
    bool updated_ = false;
    ChromeCornerRadii radii_;
    QColor tintColor_;
    QUrl backgroundImage_;
    bool spriteImage_ = false;
    qreal spriteCapWidth_ = 1;
    qreal imageRotation_ = 0;
    ChromeBorder border_;
    QColor borderColor_;
    bool glassLayer_ = false;
    CoalescedMainCall scheduledUpdate_ { [this] { update(); } };
    CancellableSet cancellables_;
};

} // namespace palvo
