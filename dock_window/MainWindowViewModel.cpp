/*
 * Turns the window's size, the settings and the dock services' values into the rectangles and
 * colours that the QML scene binds to. Everything funnels into `update()`, which runs at once for
 * a new window size and through a coalesced request when the layout or metrics service publishes.
 * A pass copies the old values, overwrites the members and then emits a signal for each group that
 * differs. Data also flows outward: the hosting area goes to the layout service as the tile
 * canvas, and the dock window reads both rectangles to shape its input region.
 */
#include "dock_window/MainWindowViewModel.h"
#include "settings_store/ResolvedColor.h"

#include "dock_model/DockChromeMetricsService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/DockMagnificationService.h"
#include "foundation/ObservationBridge.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "platform/PictureFiles.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "themes/PalvoGlass.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

#include <tuple>
#include <utility>


namespace palvo {

namespace {

// The light or dark appearance of the desktop, from the application's palette.
bool isDarkAppearance()
{
    // The palette belongs to a GUI application: under a plain core application, or none, the cast
    // gives null and the answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, so a window colour of #202020 (32) counts as dark and #f0f0f0
    // (240) as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

MainWindowViewModel::MainWindowViewModel(QObject* parent)
    : QObject(parent)
{
    QPointer<MainWindowViewModel> guard(this);
    ObservationBridge::observe([guard] {
        if (guard)
            guard->update();
    }).storeIn(cancellables_);
    // The frame code sets the content scale and then the chrome size, so these changes request an
    // update instead of computing one each.
    auto schedule = [guard] {
        if (guard)
            guard->scheduleUpdate();
    };
    DockLayoutService& layout = DockLayoutService::shared();
    bridgePublishedChanges(this, layout.contentScale().publisher(), schedule).storeIn(cancellables_);
    bridgePublishedChanges(this, layout.chromeSize().publisher(), schedule).storeIn(cancellables_);
    bridgePublishedChanges(this, DockChromeMetricsService::shared().alongAxisGrowth().publisher(), schedule)
        .storeIn(cancellables_);
}

// Members go in reverse order of declaration: the subscriptions first, then the scheduled call
// they request.
MainWindowViewModel::~MainWindowViewModel() = default;

void MainWindowViewModel::setWindowSize(Size size)
{
    // The frame code and the resize handler can both report the same size; the repeat ends here.
    if (windowSize_ == size)
        return;
    windowSize_ = size;
    // Not scheduled: the rectangles must fit the new size by the time the caller reads them.
    update();
}

void MainWindowViewModel::scheduleUpdate()
{
    scheduledUpdate_.request();
}

void MainWindowViewModel::update()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    DockSettingsService& dock = DockSettingsService::shared();
    DockLayoutService& layout = DockLayoutService::shared();
    // A magnified dock changes the chrome's length at every frame, and rarely anything
    // else: each is announced when it changed, so that bindings on the others stay put.
    auto look = [this] {
        // The tuple holds copies, so one taken before the recomputation can be compared with one
        // taken after. A value notified by `changed` has to be listed here, or its bindings would
        // miss a change.
        return std::tuple(edge_, radii_, tintColor_, backgroundImage_, spriteImage_, spriteCapWidth_, imageRotation_, border_,
            borderColor_, glassLayer_);
    };
    const Rect hostBefore = hostRect_;
    const Rect chromeBefore = chromeRect_;
    const bool animatesBefore = animatesChromeResize_;
    const auto lookBefore = look();

    edge_ = resolvedDockWindowPosition();
    const bool vertical = edge_ == ResolvedDockWindowPosition::left || edge_ == ResolvedDockWindowPosition::right;
    const bool fullAxis = prefs.effectiveWindowAxisSizing() == DockWindowAxisSizing::fullAxis;

    // The hosting area: the window less its content insets (none for a full-axis dock).
    EdgeInsets insets;
    if (!fullAxis)
        insets = { prefs.effectiveWindowContentInsetTop(), prefs.effectiveWindowContentInsetLeading(),
            prefs.effectiveWindowContentInsetBottom(), prefs.effectiveWindowContentInsetTrailing() };
    // Insets wider than the window leave an empty area, not a negative one: 100 points less 60 and
    // 60 gives 0.
    hostRect_ = Rect { insets.left, insets.top, std::max(0.0, windowSize_.width - insets.left - insets.right),
        std::max(0.0, windowSize_.height - insets.top - insets.bottom) };
    // The tile container fills the hosting area: that is the tile canvas.
    layout.updateTileCanvasFrame(hostRect_);

    // The chrome's size, lengthened by what magnification adds along the dock.
    const bool magnification = dock.magnification.get();
    // Until both sides are positive there is no chrome size, and `frameSize` stays empty.
    const Size published = layout.chromeSize().get();
    std::optional<Size> frameSize;
    if (published.width > 0 && published.height > 0)
        frameSize = DockChromeMetricsService::displayedChromeSize(published,
            DockChromeMetricsService::shared().alongAxisGrowth().get(), vertical ? MagnificationAxis::y : MagnificationAxis::x,
            magnification, fullAxis);
    // The chrome's first size is never animated (it would grow out of nothing).
    const bool hadChrome = hadChromeSize_ && frameSize.has_value();
    // Written after `hadChrome` has read the previous pass's value. A chrome that loses its size
    // clears the flag, so its return is not animated either.
    hadChromeSize_ = frameSize.has_value();
    // Qualified because the member `chromeRect()` hides the free function. The result is relative
    // to the hosting area; the dock window adds that area's origin.
    chromeRect_ = palvo::chromeRect(hostRect_.size, frameSize, edge_);
    animatesChromeResize_ = hadChrome
        && chromeResizeAnimates(magnification, DockMagnificationService::shared().pointerLocation().has_value());

    const double scale = layout.contentScale().get();
    const double limit = chromeCornerRadiusLimit(dock.effectiveTileSize(), scale, prefs.effectiveTileVerticalPadding());
    // The corners go by position, clockwise from top leading.
    radii_ = chromeCornerRadii(limit,
        { prefs.effectiveWindowCornerRadiusTopLeading(), prefs.effectiveWindowCornerRadiusTopTrailing(),
            prefs.effectiveWindowCornerRadiusBottomTrailing(), prefs.effectiveWindowCornerRadiusBottomLeading() });

    const bool dark = isDarkAppearance();
    QColor tint = resolveColor(prefs.effectiveWindowTintColor(), dark);
    // The opacity scales the colour's own alpha: 0.5 at an opacity of 0.5 gives 0.25. Clamping
    // makes a setting of 1.5 count as 1.
    tint.setAlphaF(tint.alphaF() * static_cast<float>(std::clamp(prefs.effectiveWindowTintOpacity(), 0.0, 1.0)));
    tintColor_ = tint;

    // The background image, when its file reads as an image; else the tint shows.
    backgroundImage_ = QUrl();
    // Reset on every pass, so that an image removed or no longer readable leaves no sprite values
    // behind.
    spriteImage_ = false;
    spriteCapWidth_ = 1;
    // A theme or a setting names the file: only a regular file of a picture's size is opened.
    const std::optional<QUrl> url = prefs.effectiveWindowBackgroundImageURL();
    if (const std::unique_ptr<PictureFile> picture = url ? PictureFile::open(url->toLocalFile()) : nullptr) {
        const QSize size = picture->reader.size();
        // The size is needed too, since the sprite's cap width is derived from it.
        if (picture->reader.canRead() && size.isValid()) {
            backgroundImage_ = *url;
            spriteImage_ = prefs.effectiveWindowBackgroundImageMode() == DockBackgroundImageMode::sprite;
            spriteCapWidth_ = chromeSpriteCapWidth(Size { double(size.width()), double(size.height()) });
        }
    }
    imageRotation_ = chromeBackgroundImageRotation(edge_);

    border_ = chromeBorder(prefs.effectiveWindowBorderColor(), prefs.effectiveWindowBorderWidth(),
        prefs.effectiveDisablesGlassLook());
    // White stands in when the border names no colour, so the previous one does not linger.
    borderColor_ = border_.color ? resolveColor(*border_.color, dark) : QColor(Qt::white);
    glassLayer_ = chromeGlassLayerApplies(prefs.effectiveDisablesGlassLook(), platformGlassAvailable());

    // The first pass emits all four signals, even for values equal to their defaults. Signals come
    // after every member is written, so a handler never reads a half-updated state.
    const bool firstUpdate = std::exchange(updated_, true) == false;
    if (firstUpdate || hostRect_ != hostBefore)
        emit hostRectChanged();
    if (firstUpdate || chromeRect_ != chromeBefore)
        emit chromeRectChanged();
    if (firstUpdate || animatesChromeResize_ != animatesBefore)
        emit animatesChromeResizeChanged();
    if (firstUpdate || look() != lookBefore)
        emit changed();
}

QString MainWindowViewModel::edge() const
{
    switch (edge_) {
    case ResolvedDockWindowPosition::left: return QStringLiteral("left");
    case ResolvedDockWindowPosition::right: return QStringLiteral("right");
    case ResolvedDockWindowPosition::top: return QStringLiteral("top");
    // Leaves the switch for the shared return, which also gives every path a value.
    case ResolvedDockWindowPosition::bottom: break;
    }
    return QStringLiteral("bottom");
}

bool MainWindowViewModel::vertical() const
{
    // Follows the edge stored by the last update, so it changes together with `edge()` and under
    // the same signal.
    return edge_ == ResolvedDockWindowPosition::left || edge_ == ResolvedDockWindowPosition::right;
}

} // namespace palvo
