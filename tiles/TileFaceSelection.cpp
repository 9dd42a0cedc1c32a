/*
 * Chooses the face for a tile's content and feeds it. TileFaceSettings::read() gathers the
 * preferences that matter to the tile's kind, and TileFaceSelection::update() combines them with
 * the view's settings, the services' state and the measured metrics into the inputs of the
 * matching view model. tileFaceKind() names the face and also decides in update() whether the
 * placeholder is filled, so a change to one switch has to be checked against the other. All faces
 * exist from the start, but an update reaches only those that the current content needs.
 */
#include "tiles/TileFaceSelection.h"

#include "dock_model/DockLayoutService.h"
#include "dock_model/IconCacheService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/ResolvedColor.h"
#include "tiles/TileDecorations.h"
#include "tiles/TileImages.h"

#include <cmath>

namespace palvo {

namespace {
using Case = TileContent::Case;
} // namespace

// The identifier serves both to look up the user's icon settings and to name the application icon
// that is drawn. Kinds without an application give an empty string, which read() takes as having
// no such settings.
QString tileFaceBundleIdentifier(const TileContent& content)
{
    switch (content.kindCase()) {
    case Case::app: return content.app()->bundleIdentifier;
    case Case::minimizedWindow: return content.minimizedWindow()->bundleIdentifier;
    case Case::launchpad: return TileFaceSelection::launchpadIconBundleIdentifier;
    case Case::startMenu: return PalvoPreferences::ownBundleIdentifier();
    default: return {};
    }
}

QString tileFaceKind(const TileContent& content)
{
    switch (content.kindCase()) {
    case Case::app:
        // An application that displays a widget counts as a placeholder; update() leaves its
        // application case early for the same condition.
        return content.app()->displayedWidget ? QStringLiteral("placeholder") : QStringLiteral("app");
    case Case::launchpad:
    case Case::startMenu:
        return QStringLiteral("app");
    case Case::minimizedWindow: return QStringLiteral("minimizedWindow");
    case Case::trash: return QStringLiteral("trash");
    case Case::divider: return QStringLiteral("divider");
    case Case::spacer:
    case Case::flexibleSpacer:
        return QStringLiteral("spacer");
    case Case::folder:
        return QStringLiteral("folder");
    case Case::appFolder:
        return QStringLiteral("appFolder");
    case Case::widget:
    case Case::smartStack:
        return QStringLiteral("placeholder");
    }
    // Gives a kind value outside the cases above a defined face as well.
    return QStringLiteral("placeholder");
}

TileFaceSettings TileFaceSettings::read(const TileContent& content)
{
    const PalvoPreferences& prefs = PalvoPreferences::shared();
    TileFaceSettings s;
    const QString bundle = tileFaceBundleIdentifier(content);
    // The launchpad and the start menu can pass here and still get their own override below. Both
    // are kept, and AppTileViewModel prefers the override as long as its file loads.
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
        // The order has to match the numbering of the segments, since DividerTileViewModel uses
        // the segment as an index into this array. A slot without an image leaves its entry unset,
        // and the divider is then laid out without a picture there.
        const Slot dividerSlots[] = { Slot::left, Slot::center, Slot::right };
        for (int i = 0; i < 3; ++i)
            if (const auto image = prefs.dividerImage(dividerSlots[i]))
                s.dividerImages[i] = std::make_pair(image->url, image->mirrored);
        // Without a colour of the user's the system's label colour is used. It is resolved for the
        // light or dark appearance at the time of reading, so the settings must be read again when
        // the appearance changes.
        s.dividerColor = resolveColor(prefs.effectiveDividerColor().value_or(SymbolicColor::system(SystemColor::label)),
            isDarkDesktopAppearance());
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

// The owner is handed to each face as its parent. Qt deletes children along with their parent, so
// the faces must not be used once the owner is gone.
TileFaceSelection::TileFaceSelection(QObject* owner)
    : appFace_(new AppTileViewModel(owner))
    , minimizedWindowFace_(new MinimizedWindowTileViewModel(owner))
    , trashFace_(new TrashTileViewModel(owner))
    , dividerFace_(new DividerTileViewModel(owner))
    , placeholderFace_(new PlaceholderTileViewModel(owner))
    , badge_(new DockBadgeViewModel(owner))
    , folderFace_(new FolderTileViewModel(owner))
{
}

// The tile, view, settings, services and appearance are used without a check, so the caller must
// set them all. Faces of other kinds keep their last inputs; if the tile returns to such a kind
// with equal inputs, that face's update() does nothing.
void TileFaceSelection::update(const Inputs& in)
{
    const TileContent& content = in.tile->content;
    const TileViewSettings& settings = in.view->settings;
    const TileFaceSettings& faceSettings = *in.settings;
    const TileServiceState& services = *in.services;
    const TileViewMetrics& m = in.appearance->metrics;
    const Size offered = m.faceRect.size;
    switch (content.kindCase()) {
    case Case::app:
    case Case::launchpad:
    case Case::startMenu: {
        // Leaves the switch, not the function: the placeholder block below then fills the face.
        if (content.app() && content.app()->displayedWidget)
            break;
        AppTileViewModel::Inputs face;
        face.bundleIdentifier = tileFaceBundleIdentifier(content);
        face.clipShape = settings.clipShape;
        // Rounded down to whole points: a tile size of 48 gives 4.5 and so 4, and 64 gives 6. The
        // launchpad and the start menu get no inset.
        face.transparencyCompensationInset = content.is(Case::app) ? std::floor(m.tileSize * 3 * 0.03125) : 0;
        if (!content.is(Case::app)) {
            face.iconOverrideURL = faceSettings.iconOverrideURL;
            face.iconOverridePaddingFraction = faceSettings.iconOverridePaddingFraction;
        }
        // Passed for all three kinds, as the fallback behind the override that only the launchpad
        // and the start menu receive above.
        face.settingsIconURL = faceSettings.appIconURL;
        face.userOverride = faceSettings.appIconOverride;
        face.isApplicationHidden = services.hiddenBundleIdentifiers.contains(face.bundleIdentifier);
        face.offered = offered;
        face.shadow = in.appearance->shadowStyle(settings);
        appFace_->update(face);
        break;
    }
    case Case::minimizedWindow: {
        MinimizedWindowTileViewModel::Inputs face;
        face.window = *content.minimizedWindow();
        face.hasPreview = services.minimizedPreviewIDs.contains(face.window.previewIdentifier());
        // The revision is one number for all minimized windows. Passing 0 for a window without a
        // preview keeps its inputs equal when another window's picture changes, so its update()
        // returns at once.
        face.previewRevision = face.hasPreview ? services.minimizedPreviewRevision : 0;
        face.settingsIconURL = faceSettings.appIconURL;
        face.userOverride = faceSettings.appIconOverride;
        face.offered = offered;
        minimizedWindowFace_->update(face);
        break;
    }
    case Case::trash: {
        TrashTileViewModel::Inputs face;
        face.isEmpty = services.trashIsEmpty;
        face.isDropTarget = in.view->isTrashDropTarget;
        // Picks the override by the same flag that isEmpty is set from, so the icon and the state
        // change together in one update.
        face.iconOverride = services.trashIsEmpty ? faceSettings.trashEmptyOverride : faceSettings.trashFullOverride;
        face.offered = offered;
        face.shadow = in.appearance->shadowStyle(settings);
        trashFace_->update(face);
        break;
    }
    case Case::divider: {
        DividerTileViewModel::Inputs face;
        face.face.frame = offered;
        face.face.vertical = settings.vertical();
        face.face.effectiveTileSize = settings.effectiveTileSize;
        face.face.contentScale = settings.contentScale;
        face.face.paddingFraction = faceSettings.dividerPaddingFraction;
        face.face.offset = faceSettings.dividerOffset;
        face.face.imageScale = faceSettings.dividerImageScale;
        face.images = faceSettings.dividerImages;
        face.color = faceSettings.dividerColor;
        face.opacity = faceSettings.dividerOpacity;
        // Both frames serve only to find the segment the divider stands in, so they must share one
        // coordinate system; its drawing is laid out from the offered size.
        face.windowFrame = in.windowFrame;
        face.canvasFrame = DockLayoutService::shared().tileCanvasFrame().get();
        dividerFace_->update(face);
        break;
    }
    case Case::folder:
        folderFace_->update({ *content.folder(), in.isFolderOpen, offered });
        break;
    default:
        break;
    }

    // Widgets, smart stacks and applications that display a widget arrive here. A tile without a
    // tooltip text gets an empty title.
    if (tileFaceKind(content) == QStringLiteral("placeholder")) {
        PlaceholderTileViewModel::Inputs face;
        face.title = tileTooltipText(content).value_or(QString());
        face.cornerRadius = m.faceCornerRadius;
        face.size = offered;
        if (const FolderTile* folder = content.folder())
            face.icon = TileImageRequest { TileImageRequest::Source::fileIcon, IconCacheService::fileSystemPath(folder->url) };
        if (const AppFolderTile* folder = content.appFolder())
            for (const AppTile& member : folder->apps.mid(0, 4))
                face.memberIcons.append({ TileImageRequest::Source::app, member.bundleIdentifier });
        placeholderFace_->update(face);
    }

    // Stands outside the switch because a badge does not depend on the tile's kind. An empty text
    // is passed on too, so that the badge can drop the one it showed.
    if (in.appearance->badgeText)
        badge_->update(*in.appearance->badgeText, in.appearance->badgeSpace);
}

} // namespace palvo
