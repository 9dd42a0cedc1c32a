/*
 * Runs the profile strip beside the dock: the view model measures the names and works out the
 * layout, and the controller frames, shows and masks the window from those metrics. Observers set
 * up in the constructor lead to updateWindowFrame, which passes through setDock and refresh before
 * placing the window, or to updateVisibility. Reveal changes come back through onActiveChange,
 * which holds the dock and changes the input region. Frame and region are stored first and applied
 * only if the panel has a view, so they can be worked out before the window exists.
 */
#include "dock_window/ProfileSwitcherWindowController.h"

#include "dock_window/MainWindow.h"
#include "dock_window/WindowSpaces.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/QmlBridge.h"
#include "platform/OverlayWindow.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "profiles/ProfileService.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/ResolvedColor.h"
#include "settings_store/SettingsNavigator.h"
#include "tiles/TileNeighbours.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickView>
#include <QRegion>

namespace palvo {

namespace {
const QUrl kSwitcherViewSource(QStringLiteral("qrc:/Palvo/DockWindow/ProfileSwitcherButtonView.qml"));
// Below this the dock is all but invisible, and so is the strip: it lets the pointer through.
constexpr double kMinimumInteractiveAlpha = 0.05;

// Between the names of a horizontal strip.
constexpr double kStripItemSpacing = 24;

// Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
bool isDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

} // namespace

// ---- View model ----

ProfileSwitcherButtonViewModel::ProfileSwitcherButtonViewModel(QObject* parent)
    : QObject(parent)
    , reveal_([this](bool active) {
        emit revealedChanged();
        if (onActiveChange)
            onActiveChange(active);
    })
{
}

ProfileSwitcherButtonViewModel::~ProfileSwitcherButtonViewModel() = default;

QString ProfileSwitcherButtonViewModel::manageProfilesTitle() const { return localized("Manage Profiles…"); }

double ProfileSwitcherButtonViewModel::nameWidth(const QString& name)
{
    // This font has to match the one the strip draws with, or the item centres computed in refresh
    // drift from the names on screen.
    QFont headline;
    headline.setPixelSize(13);
    headline.setBold(true);
    return QFontMetricsF(headline).horizontalAdvance(name);
}

void ProfileSwitcherButtonViewModel::setDock(ResolvedDockWindowPosition edge, double availableLength)
{
    edge_ = edge;
    availableLength_ = availableLength;
    refresh();
}

void ProfileSwitcherButtonViewModel::refresh()
{
    const ProfileService& service = ProfileService::shared();
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    std::vector<double> widths;
    std::optional<std::size_t> active;
    QVariantList list;
    for (const DockProfile& profile : service.profiles.peek()) {
        const bool isActive = profile.id == service.activeProfileID.peek();
        // Taken before the width is added, so it is the index of this profile in both widths and
        // list. It stays empty when no profile has the active id, which leaves activeIndex_ at -1
        // and activeOffset_ at 0.
        if (isActive)
            active = widths.size();
        widths.push_back(nameWidth(profile.name));
        list.append(QVariantMap { { QStringLiteral("profileID"), profile.id }, { QStringLiteral("name"), profile.name },
            { QStringLiteral("symbolName"), profile.symbolName }, { QStringLiteral("isActive"), isActive } });
    }
    metrics_ = ProfileStripMetrics::compute(edge_, availableLength_, DockSettingsService::shared().effectiveTileSize(), widths, active);
    profiles_ = list;
    activeIndex_ = active ? int(*active) : -1;
    activeOffset_ = 0;
    if (active) {
        const std::size_t index = *active;
        double centre = metrics_.leadingInset;
        if (metrics_.vertical) {
            // Vertical items share one extent: with an inset of 10, an extent of 30 and index 2,
            // the centre is 10 + 2.5 * 30 = 85. In a strip 120 long the offset is then 85 - 60 =
            // 25.
            centre += (double(index) + 0.5) * metrics_.itemExtent;
        } else {
            // Horizontal items are as wide as their names: with an inset of 10, widths 40 and 60
            // and index 1, the centre is 10 + 40 + 24 + 30 = 104.
            for (std::size_t i = 0; i < index; ++i)
                centre += widths[i] + kStripItemSpacing;
            centre += widths[index] / 2;
        }
        // Negative when the active item's centre lies in the first half of the strip's length.
        activeOffset_ = centre - metrics_.stripLength / 2;
    }
    QColor pill = resolveColor(prefs.effectiveWindowTintColor(), isDark());
    // The opacity setting scales the tint's own alpha, so 0.5 at an opacity of 0.8 gives 0.4. The
    // clamp keeps an out-of-range setting from pushing the alpha out of range.
    pill.setAlphaF(pill.alphaF() * float(std::clamp(prefs.effectiveWindowTintOpacity(), 0.0, 1.0)));
    pillColor_ = pill;
    // One signal serves all the layout properties, so it is sent after the last of them is set;
    // bindings would otherwise mix old and new values.
    emit layoutChanged();
}

void ProfileSwitcherButtonViewModel::setHoveringZone(bool hovering) { reveal_.setHoveringZone(hovering); }
void ProfileSwitcherButtonViewModel::setHoveringButton(bool hovering) { reveal_.setHoveringButton(hovering); }

void ProfileSwitcherButtonViewModel::selectProfile(const QString& profileID)
{
    ProfileService::shared().activateProfile(profileID);
    reveal_.holdAfterSelection();
}

void ProfileSwitcherButtonViewModel::scrollLanded(int index)
{
    // The index refers to profiles_ as of the last refresh; one outside that list is ignored.
    if (index < 0 || index >= profiles_.size())
        return;
    const QString id = profiles_.at(index).toMap().value(QStringLiteral("profileID")).toString();
    // Coming to rest on the active profile neither activates it again nor renews the hold, unlike
    // a click in selectProfile.
    if (id == ProfileService::shared().activeProfileID.peek())
        return;
    ProfileService::shared().activateProfile(id);
    reveal_.holdAfterSelection();
}

void ProfileSwitcherButtonViewModel::openProfilesSettings() { SettingsNavigator::shared().showSettingsWindow(QStringLiteral("profiles")); }

// ---- Window controller ----

ProfileSwitcherWindowController::ProfileSwitcherWindowController(MainWindow* mainWindow)
    : mainWindow_(mainWindow)
    , panel_(panelOptions())
{
    // The panel's set-up callback reads viewModel_, so the model must exist before
    // updateVisibility presents the window.
    viewModel_ = new ProfileSwitcherButtonViewModel(this);
    viewModel_->onActiveChange = [this](bool active) {
        setHoldingMainInteraction(active);
        updateInputRegion();
    };
    if (!mainWindow_)
        return;

    // Lays the strip out when it shows (measuring the names loads their bold font).
    updateVisibility(true);

    followWindowFrame(*mainWindow_, this, [this] { updateWindowFrame(); });
    connect(mainWindow_, &QWindow::opacityChanged, this, [this] { mainWindowAlphaDidChange(); });

    // The first function only reads: those reads name the values to follow, and the second
    // function runs when they change. The active profile is among them because the strip's scroll
    // offset depends on it.
    observations_.push_back(bridgeTrackedChanges(
        this,
        [] {
            PalvoPreferences::shared().windowPosition();
            DockSettingsService::shared().orientation();
            DockSettingsService::shared().effectiveTileSize();
            ProfileService::shared().activeProfileID();
        },
        [this] { updateWindowFrame(); }));
    observations_.push_back(bridgeTrackedChanges(
        this,
        [] {
            PalvoPreferences::shared().hidesProfileStrip();
            ProfileService::shared().profiles();
        },
        [this] {
            // A strip that comes up is laid out as it does; a hidden one measures nothing.
            const bool wasVisible = isStripVisible_;
            // Unforced, this returns early while the strip stays visible, so a changed profile
            // list reaches the view model through the refresh below.
            updateVisibility(false);
            if (wasVisible && isStripVisible_)
                viewModel_->refresh();
        }));
}

OverlayPanel::Options ProfileSwitcherWindowController::panelOptions()
{
    OverlayPanel::Options options;
    options.title = QStringLiteral("Palvo Profiles");
    options.flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    options.setUp = [this](QQuickView& view) {
        // Initial properties must be set before the source, since they are applied as the root
        // object is created.
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel_) } });
        view.setSource(kSwitcherViewSource);
        if (view.status() == QQuickView::Error)
            for (const QQmlError& error : view.errors())
                Logger(QStringLiteral("ProfileSwitcher")).error(error.toString());
        // What was decided while there was no window.
        if (mainWindow_)
            view.setOpacity(mainWindow_->opacity());
        applyInputRegion();
        observations_.push_back(followDockSpaceBehavior(this, view, [this](bool allDesktops) { onAllDesktops_ = allDesktops; }));
    };
    options.place = [this](QQuickView&) { applyWindowFrame(); };
    options.raises = false;
    options.activates = false;
    return options;
}

ProfileSwitcherWindowController::~ProfileSwitcherWindowController()
{
    // Observers go first so that none calls into a controller being torn down; cancelling the hold
    // then lets go of the dock.
    observations_.clear();
    hold_.cancel();
}

void ProfileSwitcherWindowController::updateWindowFrame()
{
    // A hidden strip is not measured; updateVisibility calls this again when it comes up.
    if (!mainWindow_ || !isStripVisible_)
        return;
    const Rect dock = mainWindow_->dockFrame();
    const ResolvedDockWindowPosition edge = resolvedDockWindowPosition();
    const bool vertical = edge == ResolvedDockWindowPosition::left || edge == ResolvedDockWindowPosition::right;
    // The length along the dock is its height on the left or right edge and its width otherwise.
    viewModel_->setDock(edge, vertical ? dock.size.height : dock.size.width);
    const Size size = viewModel_->metrics().outerSize();
    // Written as a negated comparison so that NaN is refused too; the previous frame_ then stays
    // in force.
    if (!(size.width > 0) || !(size.height > 0))
        return;
    frame_ = profileStripWindowFrame(edge, dock, size, kChromeGap);
    applyWindowFrame();
    updateInputRegion();
}

void ProfileSwitcherWindowController::applyWindowFrame()
{
    // The stored frame has y upwards while Qt counts downwards: on a first screen 1000 high, a
    // frame 50 high with its bottom at 100 gets its top at 1000 - 100 - 50 = 850.
    if (QQuickView* window = panel_.view(); window && !frame_.isEmpty())
        window->setGeometry(frame_.flipped(firstScreenHeight()).toQt().toRect());
}

void ProfileSwitcherWindowController::updateVisibility(bool force)
{
    const bool show = shouldShowProfileStrip(PalvoPreferences::shared().hidesProfileStrip.peek(), ProfileService::shared().profiles.peek().size());
    if (!force && show == isStripVisible_)
        return;
    // Set before the calls below, because updateWindowFrame and updateInputRegion both read it.
    isStripVisible_ = show;
    if (!show) {
        // A hidden strip takes no pointer, also while its window is ordered out.
        updateInputRegion();
        panel_.hide();
        // A strip can be hidden while revealed, and its hold would otherwise go on keeping the
        // dock shown.
        setHoldingMainInteraction(false);
        return;
    }
    // Framed before it is presented, so that the window comes up in its place.
    updateWindowFrame();
    panel_.present();
    // Repeated because updateWindowFrame returns before setting the region when there is no main
    // window or the size is empty.
    updateInputRegion();
}

void ProfileSwitcherWindowController::mainWindowAlphaDidChange()
{
    if (!mainWindow_)
        return;
    // With no view yet there is nothing to set; the panel's set-up copies the opacity when the
    // window is made.
    if (QQuickView* window = panel_.view())
        window->setOpacity(mainWindow_->opacity());
    updateInputRegion();
}

// Where the strip shows, the window takes the pointer: the whole strip while revealed,
// the pill's place at its centre while collapsed. Everywhere else (and while the dock is
// all but invisible) the pointer reaches the windows beneath.
void ProfileSwitcherWindowController::updateInputRegion()
{
    const ProfileStripMetrics& m = viewModel_->metrics();
    const Size outer = m.outerSize();
    QRegion region;
    const bool interactive = isStripVisible_ && (!mainWindow_ || mainWindow_->opacity() >= kMinimumInteractiveAlpha);
    if (interactive) {
        if (viewModel_->revealed()) {
            region = QRegion(0, 0, int(std::ceil(outer.width)), int(std::ceil(outer.height)));
        } else {
            const double along = m.pillLength;
            const double across = m.itemExtent;
            const double w = m.vertical ? across : along;
            const double h = m.vertical ? along : across;
            // The pill is centred in the outer size, its corner rounded down and its size up: in a
            // horizontal strip of 200 by 40, a pill of 61 by 30 gives x 69, y 5, width 61 and
            // height 30.
            region = QRegion(int(std::floor((outer.width - w) / 2)), int(std::floor((outer.height - h) / 2)), int(std::ceil(w)), int(std::ceil(h)));
        }
    }
    inputRegion_ = region;
    applyInputRegion();
}

void ProfileSwitcherWindowController::applyInputRegion()
{
    QQuickView* window = panel_.view();
    if (!window)
        return;
    // An empty mask would mean the whole window: nowhere is said by the input flag instead.
    window->setMask(inputRegion_);
    window->setFlag(Qt::WindowTransparentForInput, inputRegion_.isEmpty());
}

void ProfileSwitcherWindowController::setHoldingMainInteraction(bool active)
{
    // Asking for the state already in force changes nothing, so repeated reveals keep one hold
    // instead of beginning another.
    if (active == hold_.isActive())
        return;
    if (active)
        hold_ = DockInteractionHolds::shared().beginInteraction();
    else
        hold_.cancel();
}

} // namespace palvo
