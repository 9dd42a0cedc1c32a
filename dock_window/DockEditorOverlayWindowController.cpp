/*
 * Runs the dock's edit overlay: a view model turns the shared overlay state into panel layout and
 * gallery data for QML, and a controller places and shows the window that hosts it. updateFrame()
 * works out the overlay's frame from the dock window, its screen and its edge, stores the dock's
 * frame in the state and gives the view model the size, which leads to a new layout. Search text
 * and the tile clip shape rebuild the gallery instead. Calls from QML go the other way, to
 * DockEditModeService, whose active flag then shows or hides the window.
 */
#include "dock_window/DockEditorOverlayWindowController.h"

#include "dock_editor/DockEditModeService.h"
#include "dock_window/MainWindow.h"
#include "dock_window/WindowSpaces.h"
#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/QmlBridge.h"
#include "platform/OverlayWindow.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"

#include <QQmlError>
#include <QQuickView>
#include <QVariantMap>

namespace palvo {

namespace {

const QUrl kOverlayViewSource(QStringLiteral("qrc:/Palvo/DockWindow/DockEditorOverlayView.qml"));

// Names the utility scene for the spacer and divider items. Any other item yields an empty string,
// so the result is put in the variant map next to hasTile rather than standing for the whole
// preview.
QString utilityKind(DockEditPaletteItem::Case item)
{
    switch (item) {
    case DockEditPaletteItem::Case::spacer:
        return QStringLiteral("spacer");
    case DockEditPaletteItem::Case::flexibleSpacer:
        return QStringLiteral("flexibleSpacer");
    case DockEditPaletteItem::Case::divider:
        return QStringLiteral("divider");
    default:
        return {};
    }
}

// One scale for the previews and for the placeholder metrics below, so both come out in the same
// proportions; changing it resizes them together.
constexpr DockEditorPreviewScale kCardScale = DockEditorPreviewScale::card;

} // namespace

// ---- View model ----

DockEditorOverlayViewModel::DockEditorOverlayViewModel(DockEditorOverlayState& state, QObject* parent)
    : QObject(parent)
    , state_(state)
{
    // The first lambda drops its results: reading the two values is what makes them tracked.
    // Either change runs both refreshes, since the edge decides the layout and the clip shape
    // decides the corner radius stored in each variant.
    bridgeTrackedChanges(
        this,
        [] {
            resolvedDockWindowPosition();
            PalvoPreferences::shared().effectiveTileClipShape();
        },
        [this] {
            refreshLayout();
            refreshSections();
        })
        .storeIn(cancellables_);
    bridgePublishedChanges(this, state_.dockFrame.publisher(), [this] { refreshLayout(); }).storeIn(cancellables_);
    // The state belongs to the controller and is handed out by reference, so the text can also
    // change without passing through setSearchText().
    bridgePublishedChanges(this, state_.searchText.publisher(), [this] { refreshSections(); }).storeIn(cancellables_);
    // The properties hold values before a view binds to them. This first layout is provisional,
    // because the window's size arrives later through setOverlaySize().
    refreshLayout();
    refreshSections();
}

DockEditorOverlayViewModel::~DockEditorOverlayViewModel() = default;

void DockEditorOverlayViewModel::setOverlaySize(Size size)
{
    // updateFrame() calls this on each run, so an unchanged size must not signal a layout change
    // to the view.
    if (size == overlaySize_)
        return;
    overlaySize_ = size;
    refreshLayout();
}

QString DockEditorOverlayViewModel::edge() const
{
    switch (edge_) {
    case ResolvedDockWindowPosition::left:
        return QStringLiteral("left");
    case ResolvedDockWindowPosition::right:
        return QStringLiteral("right");
    case ResolvedDockWindowPosition::top:
        return QStringLiteral("top");
    case ResolvedDockWindowPosition::bottom:
        // Bottom shares the final return, which also gives the function a result for a value
        // outside the named cases.
        break;
    }
    return QStringLiteral("bottom");
}

void DockEditorOverlayViewModel::refreshLayout()
{
    // The edge is read first because the thickness, the panel's frame and its corners all depend
    // on it. The signal comes last, so a binding that reads several of these values sees one
    // consistent layout.
    edge_ = resolvedDockWindowPosition();
    const double thickness = dockEditorDockThickness(state_.dockFrame.get(), edge_);
    panelRect_ = dockEditorPanelFrame(overlaySize_, edge_, thickness);
    corners_ = dockEditorPanelCorners(edge_);
    emit layoutChanged();
}

void DockEditorOverlayViewModel::setSearchText(const QString& text)
{
    // Stops the echo when a text field writes back the value it has just been given.
    if (text == state_.searchText.get())
        return;
    state_.searchText.set(text);
    // Rebuilding here means the sections already match the text when the setter returns, whenever
    // the subscription delivers its own change.
    refreshSections();
}

void DockEditorOverlayViewModel::refreshSections()
{
    // The typed sections are kept beside the QML list built from them, so that beginPaletteDrag()
    // can find the item and span behind an id that the view hands back.
    shownSections_ = dockEditorGallerySections(state_.searchText.get());
    const DockClipShape clip = PalvoPreferences::shared().effectiveTileClipShape();
    QVariantList sections;
    for (size_t n = 0; n < shownSections_.size(); ++n) {
        const DockEditorGallerySection& section = shownSections_[n];
        QVariantList variants;
        for (const DockEditorGalleryVariant& variant : section.variants) {
            const Size size = dockEditorPreviewSize(variant.item, variant.span, kCardScale);
            // Item and span are the same pair that gave the size, so tile and frame agree. Without
            // a tile, hasTile is false and the "tile" entry is an invalid QVariant, which leaves
            // utilityKind to tell what to draw.
            const std::optional<Tile> tile = dockEditorPreviewTile(variant.item, variant.span);
            variants.append(QVariantMap {
                { QStringLiteral("variantId"), variant.id() },
                { QStringLiteral("displayTitle"), variant.displayTitle() },
                { QStringLiteral("subtitle"), variant.item.subtitle },
                { QStringLiteral("previewWidth"), size.width },
                { QStringLiteral("previewHeight"), size.height },
                { QStringLiteral("cornerRadius"), dockEditorPreviewCornerRadius(size.height, clip) },
                { QStringLiteral("utilityKind"), utilityKind(variant.item.paletteItem.itemCase()) },
                { QStringLiteral("hasTile"), tile.has_value() },
                // Widgets and stacks stand on a soft shadow of their shape, as in the dock's chrome.
                { QStringLiteral("hasShadow"), tile && (tile->content.widget() || tile->content.smartStack()) },
                { QStringLiteral("tile"), tile ? QVariant::fromValue(*tile) : QVariant() },
            });
        }
        // A count of 1 has its own text. Otherwise the number replaces %lld after localization, so
        // a translation may put it anywhere: 3 gives "3 variants" in English.
        const int count = static_cast<int>(section.variants.size());
        sections.append(QVariantMap {
            { QStringLiteral("sectionId"), section.id() },
            { QStringLiteral("title"), section.item.title },
            { QStringLiteral("variantCountText"), count == 1 ? localized("1 variant") : localized("%lld variants").replace(QStringLiteral("%lld"), QString::number(count)) },
            { QStringLiteral("showsSeparator"), n >= 1 },
            { QStringLiteral("variants"), variants },
        });
    }
    // The finished list is stored before the signal, because searchText and isEmpty notify through
    // the same signal and are read again with it.
    sections_ = sections;
    emit sectionsChanged();
}

QString DockEditorOverlayViewModel::title() const { return localized("Edit Dock"); }
QString DockEditorOverlayViewModel::subtitle() const { return localized("Browse each dock item type below, then drag any variant directly into the dock."); }
QString DockEditorOverlayViewModel::searchPlaceholder() const { return localized("Search widgets and utility items"); }
QString DockEditorOverlayViewModel::doneTitle() const { return localized("Done"); }
QString DockEditorOverlayViewModel::emptyTitle() const { return localized("No matching items"); }
QString DockEditorOverlayViewModel::emptySubtitle() const { return localized("Try a different search term to bring sections back into view."); }
double DockEditorOverlayViewModel::minimumPreviewHeight() const { return dockEditorPreviewMetrics(kCardScale).minimumHeight; }
// These sizes are fractions of the card's tile size, so they follow the scale. For a tile size of
// 50 the placeholder would be 39 wide with a radius of 12, the flexible spacer 70, the divider 36
// and the arrow 16.
double DockEditorOverlayViewModel::placeholderTileSize() const { return 0.78 * dockEditorPreviewMetrics(kCardScale).tileSize; }
double DockEditorOverlayViewModel::placeholderTileRadius() const { return 0.24 * dockEditorPreviewMetrics(kCardScale).tileSize; }
double DockEditorOverlayViewModel::utilitySpacing() const { return dockEditorPreviewMetrics(kCardScale).utilitySpacing; }
double DockEditorOverlayViewModel::flexibleSpacerWidth() const { return 1.4 * dockEditorPreviewMetrics(kCardScale).tileSize; }
double DockEditorOverlayViewModel::dividerHeight() const { return 0.72 * dockEditorPreviewMetrics(kCardScale).tileSize; }
double DockEditorOverlayViewModel::arrowSize() const { return 0.32 * dockEditorPreviewMetrics(kCardScale).tileSize; }

// Looks the id up in the sections now shown, so a variant that the current search has filtered out
// counts as unknown.
QString DockEditorOverlayViewModel::beginPaletteDrag(const QString& variantID)
{
    for (const DockEditorGallerySection& section : shownSections_) {
        for (const DockEditorGalleryVariant& variant : section.variants) {
            if (variant.id() != variantID)
                continue;
            DockEditModeService& editing = DockEditModeService::shared();
            // Edit mode goes on before the drag is published, so whoever reacts to the drag
            // already finds editing active. The drag starts with a default point, as this call is
            // given no pointer position.
            editing.setActive(true);
            editing.setPaletteDrag(DockEditPaletteDrag { variant.item.paletteItem, variant.span, Point {} });
            return variant.id();
        }
    }
    // Reached without touching the service: an empty text means that no drag was begun.
    return {};
}

void DockEditorOverlayViewModel::paletteDragEnded() { DockEditModeService::shared().paletteDragSessionEnded(); }

void DockEditorOverlayViewModel::endEditing() { DockEditModeService::shared().endEditing(); }

// ---- Window controller ----

DockEditorOverlayWindowController::DockEditorOverlayWindowController(MainWindow* mainWindow)
    : mainWindow_(mainWindow)
    , panel_(panelOptions())
{
    // panelOptions() has already run in the initializer list, while viewModel_ was still null. Its
    // callbacks read the member when they are called, so the view model must be made before the
    // panel sets up its view.
    viewModel_ = new DockEditorOverlayViewModel(overlayState_, this);

    // The callback holds a QPointer, so a value delivered after the controller is gone does
    // nothing.
    QPointer<DockEditorOverlayWindowController> guard(this);
    DockEditModeService::shared().isActive().publisher().receiveOnMain().sink([guard](const bool& active) {
        if (guard)
            guard->setVisible(active);
    }).storeIn(cancellables_);
    if (mainWindow_)
        followWindowFrame(*mainWindow_, this, [this] { updateFrame(); });
    bridgeTrackedChanges(this, [] { resolvedDockWindowPosition(); }, [this] { updateFrame(); }).storeIn(cancellables_);
    updateFrame();
}

OverlayPanel::Options DockEditorOverlayWindowController::panelOptions()
{
    OverlayPanel::Options options;
    options.title = QStringLiteral("Palvo Edit Dock");
    options.setUp = [this](QQuickView& view) {
        // The initial properties must be set before the source: setSource() creates the root
        // object, and its bindings need the view model from the start.
        view.setInitialProperties({ { QStringLiteral("viewModel"), QVariant::fromValue(viewModel_) } });
        view.setSource(kOverlayViewSource);
        // A failed load is logged and does not stop the set-up, so these messages are the trace to
        // look for when the overlay stays blank.
        if (view.status() == QQuickView::Error)
            for (const QQmlError& error : view.errors())
                Logger(QStringLiteral("DockEditorOverlay")).error(error.toString());
        followDockSpaceBehavior(this, view, [this](bool allDesktops) { onAllDesktops_ = allDesktops; }).storeIn(cancellables_);
    };
    options.place = [this](QQuickView& view) {
        // An empty frame leaves the window where it is. Otherwise the y-up frame is flipped
        // against the first screen's height, because Qt measures y downwards.
        if (!frame_.isEmpty())
            view.setGeometry(frame_.flipped(firstScreenHeight()).toQt().toRect());
    };
    // The dock stays above its overlay, and the overlay takes the focus after it.
    options.raises = false;
    options.activates = false;
    // Only the panel takes the pointer: a click on the clear rest goes through to the
    // window below and ends editing as a click on the background does.
    options.clearPartPressed = [this] {
        if (viewModel_)
            viewModel_->endEditing();
    };
    return options;
}

// The gallery is the heaviest view of the dock and most sessions never edit: its window
// is made the first time it is needed.
QQuickView* DockEditorOverlayWindowController::window() { return panel_.window(); }

DockEditorOverlayWindowController::~DockEditorOverlayWindowController() = default;

void DockEditorOverlayWindowController::setVisible(bool visible)
{
    // Hiding leaves the search text and the selection alone, and works without a main window.
    if (!visible) {
        panel_.hide();
        return;
    }
    // The frame is brought up to date before the window appears, so it does not show first at an
    // old place. The selection is filled in even when the missing main window then prevents
    // showing.
    updateFrame();
    overlayState_.ensureSelection(DockEditorGalleryItem::allItems());
    if (!mainWindow_)
        return;
    // The order matters: presenting makes the window appear, raising the dock puts it back on top,
    // and the focus request comes last so that raising the dock cannot take it away.
    panel_.present();
    // The dock stays above its overlay.
    mainWindow_->raise();
    // The search field takes typing.
    panel_.view()->requestActivate();
}

void DockEditorOverlayWindowController::updateFrame()
{
    std::optional<Rect> screenFrame;
    std::optional<Rect> dockFrame;
    if (mainWindow_) {
        if (const std::optional<Screen> screen = mainWindow_->currentScreen())
            screenFrame = screen->frame;
        dockFrame = mainWindow_->dockFrame();
    }
    // Without a main window, or when it has no current screen, the first screen stands in. With no
    // screens at all the value stays empty and is passed on as such.
    if (!screenFrame)
        if (auto screens = Platform::find<Screens>(); screens && !screens->screens().isEmpty())
            screenFrame = screens->screens().front().frame;
    const DockEditorOverlayFrame computed = dockEditorOverlayFrame(screenFrame, resolvedDockWindowPosition(), dockFrame);
    // The dock's frame goes in before the size, so a layout caused by the new size uses the new
    // thickness. If the size is unchanged, setOverlaySize() returns early and the dock frame's
    // subscription brings the new layout.
    overlayState_.dockFrame.set(computed.dockFrame);
    frame_ = computed.overlay;
    viewModel_->setOverlaySize(frame_.size);
    // Comes last because the place callback reads frame_.
    panel_.place();
}

} // namespace palvo
