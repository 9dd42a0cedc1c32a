#include "tiles/TileViewModel.h"

#include "dock_model/DockBadgeService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/IconCacheService.h"
#include "dock_model/TileStore.h"
#include "foundation/Log.h"
#include "foundation/ObservationBridge.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/ResolvedColor.h"
#include "tiles/TileNeighbours.h"
#include "tiles/TilePressService.h"
#include "tiles/TrashService.h"
#include "workspace/WindowRegistry.h"
#include "workspace/WorkspaceService.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QQmlEngine>

#include <cmath>

namespace palvo {

namespace {

using Case = TileContent::Case;

const Logger& tapLog()
{
    static const Logger logger(QStringLiteral("TileTap"));
    return logger;
}

// The light or dark appearance of the desktop, from the application's palette.
bool isDarkAppearance()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

// Runs `body` with the shared instance only when it exists (a tile that goes away while
// the world is torn down must not create services).
template <class T, class Body>
void ifExists(Body body)
{
    if (SharedInstances::exists<T>())
        body(T::shared());
}

QString faceBundleIdentifier(const TileContent& content)
{
    switch (content.kindCase()) {
    case Case::app: return content.app()->bundleIdentifier;
    case Case::minimizedWindow: return content.minimizedWindow()->bundleIdentifier;
    case Case::launchpad: return TileViewModel::launchpadIconBundleIdentifier;
    case Case::startMenu: return PalvoPreferences::ownBundleIdentifier();
    default: return {};
    }
}

} // namespace

// ---- Settings of the faces ----

TileFaceSettings TileFaceSettings::read(const TileContent& content)
{
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    TileFaceSettings s;
    const QString bundle = faceBundleIdentifier(content);
    if (!bundle.isEmpty()) {
        s.appIconURL = prefs.appIconURL(bundle);
        s.appIconOverride = prefs.appIconOverride(bundle);
    }
    switch (content.kindCase()) {
    case Case::launchpad:
        s.iconOverrideURL = prefs.launchpadIconURL();
        s.iconOverridePaddingFraction = prefs.launchpadIconPaddingFraction();
        break;
    case Case::startMenu:
        s.iconOverrideURL = prefs.startMenuIconURL();
        s.iconOverridePaddingFraction = prefs.effectiveStartMenuIconPaddingFraction();
        break;
    case Case::trash:
        s.trashEmptyOverride = prefs.trashIconOverride(TrashIconState::empty);
        s.trashFullOverride = prefs.trashIconOverride(TrashIconState::full);
        break;
    case Case::divider: {
        using Slot = PalvoPreferences::DividerSlot;
        const Slot dividerSlots[] = { Slot::left, Slot::center, Slot::right };
        for (int i = 0; i < 3; ++i)
            if (const auto image = prefs.dividerImage(dividerSlots[i]))
                s.dividerImages[i] = std::make_pair(image->url, image->mirrored);
        s.dividerColor = resolveColor(prefs.effectiveDividerColor().value_or(SymbolicColor::system(SystemColor::label)), isDarkAppearance());
        s.dividerOpacity = prefs.effectiveDividerOpacity();
        s.dividerOffset = prefs.effectiveDividerOffset();
        s.dividerPaddingFraction = prefs.effectiveDividerPaddingFraction();
        s.dividerImageScale = prefs.effectiveDividerImageScale();
        break;
    }
    default:
        break;
    }
    return s;
}

bool TileViewModel::Appearance::operator==(const Appearance& o) const
{
    const TileViewMetrics& a = metrics;
    const TileViewMetrics& b = o.metrics;
    const bool sameMetrics = a.tileSize == b.tileSize && a.tilePadding == b.tilePadding && a.iconPadding == b.iconPadding
        && a.contentInset == b.contentInset && a.faceCornerRadius == b.faceCornerRadius
        && a.dropHighlightCornerRadius == b.dropHighlightCornerRadius && a.renderedWidgetSpan == b.renderedWidgetSpan
        && a.faceRect == b.faceRect;
    const RunningIndicatorLayout& i = indicator;
    const RunningIndicatorLayout& j = o.indicator;
    const bool sameIndicator = i.shape == j.shape && i.rect == j.rect && i.cornerRadius == j.cornerRadius && i.imageBox == j.imageBox
        && i.imageRotation == j.imageRotation;
    return sameMetrics && sameIndicator && showsDropHighlight == o.showsDropHighlight && faceScale == o.faceScale
        && faceOpacity == o.faceOpacity && isPressHighlighted == o.isPressHighlighted && shadowColor == o.shadowColor
        && shadowRadius == o.shadowRadius && hover == o.hover && active == o.active && showsIndicator == o.showsIndicator
        && indicatorColor == o.indicatorColor && indicatorImage == o.indicatorImage && badgeText == o.badgeText
        && badgeSpace == o.badgeSpace;
}

// ---- Life ----

TileViewModel::TileViewModel(QObject* parent)
    : QObject(parent)
    , appFace_(new AppTileViewModel(this))
    , minimizedWindowFace_(new MinimizedWindowTileViewModel(this))
    , trashFace_(new TrashTileViewModel(this))
    , dividerFace_(new DividerTileViewModel(this))
    , placeholderFace_(new PlaceholderTileViewModel(this))
    , badge_(new DockBadgeViewModel(this))
    , tooltip_(new TileTooltipPopoverPresenter(this))
{
    connectServices();
    observeSettings();
}

TileViewModel::~TileViewModel()
{
    // A tile view that goes away ends what it started, also when nobody told it that its
    // tile disappeared.
    if (hasTile_ && !hasDisappeared_)
        tileDisappeared();
}

void TileViewModel::classBegin()
{
    if (QQmlEngine* engine = qmlEngine(this))
        TileImageProvider::registerWith(*engine);
}

void TileViewModel::connectServices()
{
    QPointer<TileViewModel> guard(this);

    DockLayoutService& layout = DockLayoutService::shared();
    auto layoutChanged = [guard] {
        if (!guard)
            return;
        guard->readSettings();
        guard->recompute();
    };
    bridgePublishedChanges(this, layout.contentScale().publisher(), layoutChanged).storeIn(cancellables_);
    bridgePublishedChanges(this, layout.compactsWidgetsForOverflow().publisher(), layoutChanged).storeIn(cancellables_);

    WorkspaceService& workspace = WorkspaceService::shared();
    auto runningChanged = [guard] {
        if (!guard)
            return;
        guard->runningBundleIdentifiers_.clear();
        guard->hiddenBundleIdentifiers_.clear();
        for (const RunningApp& app : WorkspaceService::shared().runningApps().get()) {
            guard->runningBundleIdentifiers_.insert(app.bundleIdentifier);
            if (app.isHidden)
                guard->hiddenBundleIdentifiers_.insert(app.bundleIdentifier);
        }
    };
    runningChanged();
    bridgePublishedChanges(this, workspace.runningApps().publisher(), [guard, runningChanged] {
        runningChanged();
        if (guard)
            guard->recompute();
    }).storeIn(cancellables_);

    frontmostBundleIdentifier_ = workspace.frontmostBundleIdentifier().get();
    bridgePublishedChanges(this, workspace.frontmostBundleIdentifier().publisher(), [guard] {
        if (!guard)
            return;
        guard->frontmostBundleIdentifier_ = WorkspaceService::shared().frontmostBundleIdentifier().get();
        guard->recompute();
    }).storeIn(cancellables_);

    auto previewsChanged = [guard] {
        if (!guard)
            return;
        const auto& previews = WorkspaceService::shared().minimizedWindowPreviews().get();
        guard->minimizedPreviewIDs_ = QSet<QString>(previews.keyBegin(), previews.keyEnd());
        ++guard->minimizedPreviewRevision_;
    };
    previewsChanged();
    bridgePublishedChanges(this, workspace.minimizedWindowPreviews().publisher(), [guard, previewsChanged] {
        previewsChanged();
        if (guard)
            guard->recompute();
    }).storeIn(cancellables_);

    DockBadgeService& badges = DockBadgeService::shared();
    badges_ = badges.badgesByBundleID().get();
    bridgePublishedChanges(this, badges.badgesByBundleID().publisher(), [guard] {
        if (!guard)
            return;
        guard->badges_ = DockBadgeService::shared().badgesByBundleID().get();
        guard->recompute();
    }).storeIn(cancellables_);

    TilePressService& press = TilePressService::shared();
    pressedTileID_ = press.pressedTileID().get();
    bridgePublishedChanges(this, press.pressedTileID().publisher(), [guard] {
        if (!guard)
            return;
        guard->pressedTileID_ = TilePressService::shared().pressedTileID().get();
        guard->recompute();
    }).storeIn(cancellables_);

    TileWindowPreviews& previews = TileWindowPreviews::shared();
    activePreviewTileID_ = previews.activeSourceTileID().get();
    bridgePublishedChanges(this, previews.activeSourceTileID().publisher(), [guard] {
        if (!guard)
            return;
        guard->activePreviewTileID_ = TileWindowPreviews::shared().activeSourceTileID().get();
        guard->refreshTooltip();
    }).storeIn(cancellables_);

    TileDockEditing& editing = TileDockEditing::shared();
    isEditModeActive_ = editing.isEditModeActive().get();
    bridgePublishedChanges(this, editing.isEditModeActive().publisher(), [guard] {
        if (!guard)
            return;
        const bool active = TileDockEditing::shared().isEditModeActive().get();
        if (active == guard->isEditModeActive_)
            return;
        guard->isEditModeActive_ = active;
        guard->editModeChanged(active);
    }).storeIn(cancellables_);
    bridgePublishedChanges(this, editing.springLoadedTileID().publisher(), [guard] {
        if (guard)
            guard->springLoadedTileChanged(TileDockEditing::shared().springLoadedTileID().get());
    }).storeIn(cancellables_);
}

void TileViewModel::observeSettings()
{
    QPointer<TileViewModel> guard(this);
    settingsObservation_ = ObservationBridge::observe([guard] {
        if (!guard)
            return;
        guard->readSettings();
        guard->recompute();
    });
}

void TileViewModel::readSettings()
{
    themeImages_.reset();
    inputs_.settings = TileViewSettings::read();
    faceSettings_ = TileFaceSettings::read(tile_.content);
}

// ---- Inputs ----

QVariant TileViewModel::tileValue() const
{
    return hasTile_ ? QVariant::fromValue(tile_) : QVariant();
}

void TileViewModel::setTileValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Tile>())
        setTile(*static_cast<const Tile*>(value.constData()));
}

void TileViewModel::setTile(const Tile& tile)
{
    if (hasTile_ && tile == tile_)
        return;
    tile_ = tile;
    hasTile_ = true;
    tileDidChange();
}

void TileViewModel::tileDidChange()
{
    hasDisappeared_ = false;
    if (tile_.content.is(Case::trash)) {
        if (!trashObservation_.isActive()) {
            TrashService& trash = TrashService::shared();
            trashIsEmpty_ = trash.isEmpty().get();
            QPointer<TileViewModel> guard(this);
            trashObservation_ = bridgePublishedChanges(this, trash.isEmpty().publisher(), [guard] {
                if (!guard)
                    return;
                guard->trashIsEmpty_ = TrashService::shared().isEmpty().get();
                guard->recompute();
            });
        }
    } else {
        trashObservation_.cancel();
    }
    // The faces read the settings of this tile's application: track those from now on.
    observeSettings();
    emit tileChanged();
    updateTooltipPresenter();
}

void TileViewModel::setRenderedTileSize(qreal size)
{
    const std::optional<double> next = size >= 0 ? std::optional<double>(size) : std::nullopt;
    if (next == inputs_.renderedTileSize)
        return;
    inputs_.renderedTileSize = next;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setFrameSize(QSizeF size)
{
    const Size next { size.width(), size.height() };
    if (next == inputs_.frameSize)
        return;
    inputs_.frameSize = next;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setDragging(bool value)
{
    if (value == inputs_.isDragging)
        return;
    inputs_.isDragging = value;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setDocumentDropTarget(bool value)
{
    if (value == inputs_.isDocumentDropTarget)
        return;
    inputs_.isDocumentDropTarget = value;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setAppFolderDropTarget(bool value)
{
    if (value == inputs_.isAppFolderDropTarget)
        return;
    inputs_.isAppFolderDropTarget = value;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setTrashDropTarget(bool value)
{
    if (value == inputs_.isTrashDropTarget)
        return;
    inputs_.isTrashDropTarget = value;
    emit inputsChanged();
    recompute();
}

void TileViewModel::setWindowFrame(QRectF frame)
{
    const Rect next = Rect::fromQt(frame);
    if (next == windowFrame_)
        return;
    windowFrame_ = next;
    emit inputsChanged();
    if (tile_.content.is(Case::divider))
        updateFaces();
}

void TileViewModel::refresh()
{
    readSettings();
    recompute();
}

// ---- What it draws ----

QString TileViewModel::faceKind() const
{
    switch (tile_.content.kindCase()) {
    case Case::app:
        return tile_.content.app()->displayedWidget ? QStringLiteral("placeholder") : QStringLiteral("app");
    case Case::launchpad:
    case Case::startMenu:
        return QStringLiteral("app");
    case Case::minimizedWindow: return QStringLiteral("minimizedWindow");
    case Case::trash: return QStringLiteral("trash");
    case Case::divider: return QStringLiteral("divider");
    case Case::spacer:
    case Case::flexibleSpacer:
        return QStringLiteral("spacer");
    case Case::appFolder:
    case Case::widget:
    case Case::smartStack:
    case Case::folder:
        return QStringLiteral("placeholder");
    }
    return QStringLiteral("placeholder");
}

TileViewModel::Background TileViewModel::background(const TileViewSettings::Background& style, bool shown)
{
    Background result;
    result.visible = shown && style.isSet();
    if (!result.visible)
        return result;
    if (style.imageURL && themeImages_.loads(*style.imageURL))
        result.image = TileImageRequest { TileImageRequest::Source::file, IconCacheService::fileSystemPath(*style.imageURL) }.url();
    else if (style.color)
        result.color = resolveColor(*style.color, isDarkAppearance());
    else
        result.visible = false;
    result.opacity = style.opacity;
    result.radius = style.cornerRadius;
    return result;
}

void TileViewModel::recompute()
{
    const TileViewSettings& s = inputs_.settings;
    inputs_.tile = tile_;
    const TileContent& content = tile_.content;

    Appearance a;
    a.metrics = tileViewMetrics(inputs_);
    a.showsDropHighlight = content.is(Case::app) && inputs_.isAppFolderDropTarget;
    a.faceScale = isHovering_ ? s.hoverScale : 1;
    a.faceOpacity = isHovering_ ? s.hoverOpacity : 1;
    a.isPressHighlighted = palvo::isPressHighlighted(tile_, pressedTileID_, inputs_.isDocumentDropTarget);

    const IconShadow shadow = iconShadow(s);
    a.shadowColor = shadow.color ? withOpacity(resolveColor(*shadow.color, isDarkAppearance()), shadow.opacity) : QColor(Qt::transparent);
    a.shadowRadius = shadow.radius;

    a.hover = background(s.hoverBackground, isHovering_ && palvo::showsHoverBackground(content));
    a.active = background(s.activeBackground, isTileFrontmost(content, frontmostBundleIdentifier_));

    const auto& running = runningBundleIdentifiers_;
    a.showsIndicator = s.indicatorShape != DockTileIndicatorShape::none
        && showsRunningIndicator(content, [&running](const QString& bundle) { return running.contains(bundle); });
    a.indicator = runningIndicatorLayout(s, a.metrics.tileSize, inputs_.frameSize);
    a.indicatorColor = withOpacity(resolveColor(s.indicatorColor, isDarkAppearance()), 0.9);
    if (s.indicatorShape == DockTileIndicatorShape::image && s.indicatorImageURL && themeImages_.loads(*s.indicatorImageURL))
        a.indicatorImage = TileImageRequest { TileImageRequest::Source::file, IconCacheService::fileSystemPath(*s.indicatorImageURL) }.url();

    const auto& badges = badges_;
    a.badgeText = tileBadgeText(content, s.showsAppBadges, [&badges](const QString& bundle) -> std::optional<QString> {
        const auto it = badges.constFind(bundle);
        return it == badges.cend() ? std::nullopt : std::optional<QString>(*it);
    });
    a.badgeSpace = Rect(0, 0, inputs_.frameSize.width, inputs_.frameSize.height).insetBy(a.metrics.iconPadding, a.metrics.iconPadding);

    const bool changed = !(a == appearance_);
    appearance_ = std::move(a);
    updateFaces();
    if (changed)
        emit appearanceChanged();
    updateTooltipPresenter();
}

IconShadowStyle TileViewModel::shadowStyle() const
{
    IconShadowStyle style;
    style.tint = appearance_.shadowColor.rgba();
    style.radius = appearance_.shadowRadius;
    style.referenceSide = inputs_.settings.effectiveTileSize * inputs_.settings.contentScale;
    return style;
}

void TileViewModel::updateFaces()
{
    const TileContent& content = tile_.content;
    const TileViewMetrics& m = appearance_.metrics;
    const Size offered = m.faceRect.size;
    switch (content.kindCase()) {
    case Case::app:
    case Case::launchpad:
    case Case::startMenu: {
        if (content.app() && content.app()->displayedWidget)
            break;
        AppTileViewModel::Inputs in;
        in.bundleIdentifier = faceBundleIdentifier(content);
        in.clipShape = inputs_.settings.clipShape;
        in.transparencyCompensationInset = content.is(Case::app) ? std::floor(m.tileSize * 3 * 0.03125) : 0;
        if (!content.is(Case::app)) {
            in.iconOverrideURL = faceSettings_.iconOverrideURL;
            in.iconOverridePaddingFraction = faceSettings_.iconOverridePaddingFraction;
        }
        in.settingsIconURL = faceSettings_.appIconURL;
        in.userOverride = faceSettings_.appIconOverride;
        in.isApplicationHidden = hiddenBundleIdentifiers_.contains(in.bundleIdentifier);
        in.offered = offered;
        in.shadow = shadowStyle();
        appFace_->update(in);
        break;
    }
    case Case::minimizedWindow: {
        MinimizedWindowTileViewModel::Inputs in;
        in.window = *content.minimizedWindow();
        in.hasPreview = minimizedPreviewIDs_.contains(in.window.previewIdentifier());
        in.previewRevision = in.hasPreview ? minimizedPreviewRevision_ : 0;
        in.settingsIconURL = faceSettings_.appIconURL;
        in.userOverride = faceSettings_.appIconOverride;
        in.offered = offered;
        minimizedWindowFace_->update(in);
        break;
    }
    case Case::trash: {
        TrashTileViewModel::Inputs in;
        in.isEmpty = trashIsEmpty_;
        in.isDropTarget = inputs_.isTrashDropTarget;
        in.iconOverride = trashIsEmpty_ ? faceSettings_.trashEmptyOverride : faceSettings_.trashFullOverride;
        in.offered = offered;
        in.shadow = shadowStyle();
        trashFace_->update(in);
        break;
    }
    case Case::divider: {
        DividerTileViewModel::Inputs in;
        in.face.frame = offered;
        in.face.vertical = inputs_.settings.vertical();
        in.face.effectiveTileSize = inputs_.settings.effectiveTileSize;
        in.face.contentScale = inputs_.settings.contentScale;
        in.face.paddingFraction = faceSettings_.dividerPaddingFraction;
        in.face.offset = faceSettings_.dividerOffset;
        in.face.imageScale = faceSettings_.dividerImageScale;
        in.images = faceSettings_.dividerImages;
        in.color = faceSettings_.dividerColor;
        in.opacity = faceSettings_.dividerOpacity;
        in.windowFrame = windowFrame_;
        in.canvasFrame = DockLayoutService::shared().tileCanvasFrame().get();
        dividerFace_->update(in);
        break;
    }
    default:
        break;
    }

    if (faceKind() == QStringLiteral("placeholder")) {
        PlaceholderTileViewModel::Inputs in;
        in.title = tooltipText();
        in.cornerRadius = m.faceCornerRadius;
        if (const FolderTile* folder = content.folder())
            in.icon = TileImageRequest { TileImageRequest::Source::fileIcon, IconCacheService::fileSystemPath(folder->url) };
        if (const AppFolderTile* folder = content.appFolder())
            for (const AppTile& member : folder->apps.mid(0, 4))
                in.memberIcons.append({ TileImageRequest::Source::app, member.bundleIdentifier });
        placeholderFace_->update(in);
    }

    if (appearance_.badgeText)
        badge_->update(*appearance_.badgeText, appearance_.badgeSpace);
}

// ---- Hover ----

void TileViewModel::setHovering(bool hovering)
{
    if (hovering == isHovering_)
        return;
    isHovering_ = hovering;
    emit stateChanged();
    recompute();
}

void TileViewModel::handleHover(bool hovering, QPointF globalTopLeft)
{
    if (!qIsNaN(globalTopLeft.x()) && !qIsNaN(globalTopLeft.y()))
        globalTileFrame_ = screenFrame(globalTopLeft);
    const bool changed = hovering != isHovering_;
    setHovering(hovering);
    refreshTooltip();
    scheduleWindowPreview(hovering);
    if (changed)
        hoverChanged(hovering);
}

void TileViewModel::globalFrameChanged(QPointF globalTopLeft)
{
    const Rect next = screenFrame(globalTopLeft);
    if (next == globalTileFrame_)
        return;
    globalTileFrame_ = next;
    updateTooltipPresenter();
}

Rect TileViewModel::screenFrame(QPointF qtGlobalTopLeft) const
{
    double firstScreenHeight = 0;
    if (auto screens = Platform::find<Screens>()) {
        const QList<Screen> list = screens->screens();
        if (!list.isEmpty())
            firstScreenHeight = list.front().frame.height();
    }
    return Rect(Point { qtGlobalTopLeft.x(), qtGlobalTopLeft.y() }, inputs_.frameSize).flipped(firstScreenHeight);
}

void TileViewModel::hoverChanged(bool hovering)
{
    TilePressService::shared().setHovered(tile_.id, hovering);
    updateWidgetExpansion(hovering, globalTileFrame_);
}

void TileViewModel::refreshTooltip()
{
    // Nothing starts a delayed tooltip: the tooltip shows at once.
    tooltipDelayTask_.cancel();
    const bool present = isHovering_ && tileTooltipText(tile_.content).has_value() && !isFolderPopoverPresented_
        && !isFolderListMenuPresented_ && !isAppFolderPopoverPresented_ && !isAppFolderListMenuPresented_ && !isContextMenuPresented_
        && activePreviewTileID_ != tile_.id;
    setTooltipPresented(present);
}

void TileViewModel::setTooltipPresented(bool presented)
{
    if (presented == isTooltipPresented_)
        return;
    isTooltipPresented_ = presented;
    emit stateChanged();
    updateTooltipPresenter();
}

void TileViewModel::updateTooltipPresenter()
{
    double firstScreenHeight = 0;
    if (auto screens = Platform::find<Screens>()) {
        const QList<Screen> list = screens->screens();
        if (!list.isEmpty())
            firstScreenHeight = list.front().frame.height();
    }
    tooltip_->update(tooltipText(), isTooltipPresented_, preferredSurfaceEdge(inputs_.settings.edge), appearance_.metrics.tileSize,
        globalTileFrame_, firstScreenHeight);
}

void TileViewModel::scheduleWindowPreview(bool hovering)
{
    if (isContextMenuPresented_)
        return;
    windowPreviewDelayTask_.cancel();
    const QStringList identifiers = windowPreviewBundleIdentifiers(tile_.content);
    if (!identifiers.isEmpty() && !isEditModeActive_ && !isAppFolderPopoverPresented_ && !isAppFolderListMenuPresented_ && hovering) {
        const WindowRegistry& registry = WindowRegistry::shared();
        const bool anyWindows = std::any_of(identifiers.cbegin(), identifiers.cend(),
            [&registry](const QString& bundle) { return !registry.windowsForBundleIdentifier(bundle).isEmpty(); });
        if (anyWindows) {
            // The delay is read now; after it, the preview shows only while still hovering.
            QPointer<TileViewModel> guard(this);
            windowPreviewDelayTask_.start(inputs_.settings.windowPreviewHoverDelay, [guard, identifiers] {
                if (!guard || !guard->isHovering_)
                    return;
                TileWindowPreviews::shared().showPreview(identifiers, guard->tile_.id, guard->globalTileFrame_,
                    preferredSurfaceEdge(guard->inputs_.settings.edge));
            });
            return;
        }
    }
    TileWindowPreviews::shared().scheduleDismiss(tile_.id);
}

void TileViewModel::updateWidgetExpansion(bool hovering, const Rect& frame)
{
    widgetExpansionTask_.cancel();
    const TileViewSettings& s = inputs_.settings;
    const std::optional<WidgetTile> widget = expandableWidget(tile_.content);
    if (s.enablesWidgetHoverPreview && s.widgetHoverPreviewSpans.contains(expansionSpan(tile_.content, s)) && hovering && widget
        && !isContextMenuPresented_ && !isEditModeActive_) {
        QPointer<TileViewModel> guard(this);
        widgetExpansionTask_.start(s.widgetHoverPreviewDelay, [guard, widget = *widget, frame] {
            if (!guard || !guard->isHovering_ || guard->isContextMenuPresented_ || guard->isEditModeActive_)
                return;
            TileWidgetExpansions::shared().presentExpansion(widget, guard->tile_.id, guard->appearance_.metrics.faceCornerRadius,
                expansionSpan(guard->tile_.content, guard->inputs_.settings), frame);
        });
        return;
    }
    TileWidgetExpansions::shared().scheduleDismiss(tile_.id);
}

void TileViewModel::contextMenuPresentationChanged(bool presented)
{
    if (presented != isContextMenuPresented_) {
        isContextMenuPresented_ = presented;
        emit stateChanged();
    }
    refreshTooltip();
    if (!presented)
        return;
    windowPreviewDelayTask_.cancel();
    TileWindowPreviews::shared().dismissPreview(tile_.id);
    if (expandableWidget(tile_.content)) {
        widgetExpansionTask_.cancel();
        TileWidgetExpansions::shared().dismissExpansion(tile_.id);
    }
}

void TileViewModel::setFolderPopoverPresented(bool presented)
{
    if (presented == isFolderPopoverPresented_)
        return;
    isFolderPopoverPresented_ = presented;
    emit stateChanged();
    folderPopoverChanged(presented);
}

void TileViewModel::setFolderListMenuPresented(bool presented)
{
    if (presented == isFolderListMenuPresented_)
        return;
    isFolderListMenuPresented_ = presented;
    emit stateChanged();
    refreshTooltip();
}

void TileViewModel::setAppFolderPopoverPresented(bool presented)
{
    if (presented == isAppFolderPopoverPresented_)
        return;
    isAppFolderPopoverPresented_ = presented;
    emit stateChanged();
}

void TileViewModel::setAppFolderListMenuPresented(bool presented)
{
    if (presented == isAppFolderListMenuPresented_)
        return;
    isAppFolderListMenuPresented_ = presented;
    emit stateChanged();
    refreshTooltip();
}

void TileViewModel::folderPopoverChanged(bool presented)
{
    refreshTooltip();
    if (!presented)
        lastFolderPopoverDismissedAt_ = RunLoop::main().wallClock().toMSecsSinceEpoch() / 1000.0;
}

void TileViewModel::editModeChanged(bool active)
{
    if (!active)
        return;
    widgetExpansionTask_.cancel();
    TileWidgetExpansions::shared().dismissExpansion(tile_.id);
}

void TileViewModel::springLoadedTileChanged(const std::optional<QString>& tileID)
{
    if (tileID != tile_.id)
        return;
    if (tile_.content.is(Case::folder))
        setFolderPopoverPresented(true);
    else if (tile_.content.is(Case::appFolder))
        setAppFolderPopoverPresented(true);
}

void TileViewModel::tileDisappeared()
{
    hasDisappeared_ = true;
    widgetExpansionTask_.cancel();
    windowPreviewDelayTask_.cancel();
    const bool stateWasShown = isHovering_ || isTooltipPresented_ || isFolderPopoverPresented_ || isFolderListMenuPresented_
        || isAppFolderPopoverPresented_ || isAppFolderListMenuPresented_ || isContextMenuPresented_;
    isHovering_ = false;
    const QString id = tile_.id;
    ifExists<TileWidgetExpansions>([&id](TileWidgetExpansions& expansions) { expansions.dismissExpansion(id); });
    isTooltipPresented_ = false;
    isFolderPopoverPresented_ = false;
    isFolderListMenuPresented_ = false;
    isAppFolderPopoverPresented_ = false;
    isAppFolderListMenuPresented_ = false;
    isContextMenuPresented_ = false;
    ifExists<TileWindowPreviews>([&id](TileWindowPreviews& previews) { previews.dismissPreview(id); });
    ifExists<TilePressService>([&id](TilePressService& press) { press.tileDidDisappear(id); });
    // Whatever a surface of this tile still holds ends with the tile: a presenter torn
    // down with its tile would otherwise keep an autohiding dock shown for good.
    ifExists<DockInteractionHolds>([&id](DockInteractionHolds& holds) { holds.endInteractions(id); });
    if (stateWasShown) {
        emit stateChanged();
        updateTooltipPresenter();
    }
}

// ---- Taps ----

bool TileViewModel::startMenuOpensFromFinder() const
{
    return inputs_.settings.opensStartMenuFromFinderTile && inputs_.settings.enablesStartMenuOverlay;
}

void TileViewModel::closeStartMenuUnlessTargeted()
{
    TileStartMenu& startMenu = TileStartMenu::shared();
    if (!startMenu.isPresented().get())
        return;
    const AppTile* app = tile_.content.app();
    const bool targeted = tile_.content.is(Case::startMenu) || (app && app->bundleIdentifier == finderBundleIdentifier && startMenuOpensFromFinder());
    if (targeted)
        return;
    startMenu.setPresented(false);
    startMenu.setShowsAllApps(false);
}

void TileViewModel::handleTap()
{
    const TileContent& content = tile_.content;
    tapLog().info(QStringLiteral("handleTap tileID=%1 contentKind=%2").arg(tile_.id, tileContentKindName(content)));

    windowPreviewDelayTask_.cancel();
    TileWindowPreviews::shared().dismissPreview(tile_.id);
    closeStartMenuUnlessTargeted();

    const Case kind = content.kindCase();
    if (kind != Case::spacer && kind != Case::flexibleSpacer && kind != Case::divider)
        setTooltipPresented(false);

    switch (kind) {
    case Case::app: {
        const AppTile& app = *content.app();
        if (app.bundleIdentifier == finderBundleIdentifier && startMenuOpensFromFinder())
            TileStartMenu::shared().toggle();
        else
            WorkspaceService::shared().activateApplication(app.bundleIdentifier);
        break;
    }
    case Case::minimizedWindow:
        WindowRegistry::shared().focus(*content.minimizedWindow());
        break;
    case Case::appFolder:
        tapAppFolder(*content.appFolder());
        break;
    case Case::launchpad:
        if (inputs_.settings.enablesLaunchpadOverlay) {
            TileLaunchpad& launchpad = TileLaunchpad::shared();
            if (launchpad.isPresented().get())
                launchpad.setPresented(false);
            else
                launchpad.present();
        }
        break;
    case Case::startMenu:
        if (inputs_.settings.enablesStartMenuOverlay)
            TileStartMenu::shared().toggle();
        break;
    case Case::widget:
        performWidgetPrimaryAction(*content.widget());
        break;
    case Case::folder:
        tapFolder(*content.folder());
        break;
    case Case::trash:
        TileActions::shared().openTrash();
        break;
    case Case::smartStack:
    case Case::spacer:
    case Case::flexibleSpacer:
    case Case::divider:
        break;
    }
}

void TileViewModel::tapAppFolder(const AppFolderTile& folder)
{
    TileStore& store = TileStore::shared();
    switch (store.appFolderContentViewMode(tile_.id)) {
    case FolderTileContentViewMode::inline_:
        setAppFolderPopoverPresented(false);
        setAppFolderListMenuPresented(false);
        store.toggleInlineAppFolder(folder.identifier);
        break;
    case FolderTileContentViewMode::list:
        setAppFolderPopoverPresented(false);
        if (!isAppFolderListMenuPresented_)
            setAppFolderListMenuPresented(true);
        break;
    case FolderTileContentViewMode::grid:
    case FolderTileContentViewMode::fan:
        setAppFolderPopoverPresented(!isAppFolderPopoverPresented_);
        break;
    }
}

void TileViewModel::tapFolder(const FolderTile& folder)
{
    const FolderTileContentViewMode mode = TileStore::shared().folderContentViewMode(tile_.id, folder.url);
    if (mode == FolderTileContentViewMode::list) {
        setFolderPopoverPresented(false);
        if (!isFolderListMenuPresented_)
            setFolderListMenuPresented(true);
        return;
    }
    if (isFolderPopoverPresented_) {
        // An open fan stays open; the other popovers close.
        if (mode != FolderTileContentViewMode::fan)
            setFolderPopoverPresented(false);
        return;
    }
    const double now = RunLoop::main().wallClock().toMSecsSinceEpoch() / 1000.0;
    if (now - lastFolderPopoverDismissedAt_ > folderReopenGuard)
        setFolderPopoverPresented(true);
}

void TileViewModel::performWidgetPrimaryAction(const WidgetTile& widget)
{
    WorkspaceService& workspace = WorkspaceService::shared();
    switch (widget.kind.kindCase()) {
    case WidgetKind::Case::calendar:
    case WidgetKind::Case::calendarDate:
        workspace.activateApplication(QStringLiteral("com.apple.iCal"));
        break;
    case WidgetKind::Case::reminders:
        workspace.activateApplication(QStringLiteral("com.apple.reminders"));
        break;
    case WidgetKind::Case::batteries:
        TileActions::shared().openBatterySettings();
        break;
    case WidgetKind::Case::systemStatus:
        workspace.activateApplication(QStringLiteral("com.apple.ActivityMonitor"));
        break;
    case WidgetKind::Case::nowPlaying: {
        const QString owner = widget.ownerBundleIdentifier;
        postToMain([owner] { TileActions::shared().togglePlayPause(owner); });
        break;
    }
    case WidgetKind::Case::weather:
        TileActions::shared().openWeatherApp();
        break;
    case WidgetKind::Case::search:
        if (widget.resolvedSpan() == TileSpan::one)
            TileActions::shared().openSearchHomePage();
        break;
    case WidgetKind::Case::external:
        break;
    }
}

} // namespace palvo
