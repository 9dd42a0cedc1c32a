// The launchpad overlay's backdrop: the wallpaper picture, its blur and the dimming.

#include "launchpad/LaunchpadOverlayViewModel.h"

#include "dock_model/IconCacheService.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

// ---- Backdrop ----

void LaunchpadOverlayViewModel::rebuildBackdrop()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    IconCacheService& icons = IconCacheService::shared();
    QString path;
    if (const std::optional<QString> chosen = prefs.launchpadBackgroundImagePath(); chosen && !chosen->isEmpty()
        && icons.imageFromFile(QUrl::fromLocalFile(*chosen)))
        path = *chosen;
    else if (const std::optional<QUrl>& wallpaper = LaunchpadOverlayService::shared().wallpaperURL().get();
        wallpaper && icons.imageFromFile(*wallpaper))
        path = IconCacheService::fileSystemPath(*wallpaper);
    const QUrl source = path.isEmpty() ? QUrl() : LaunchpadIconProvider::pictureURL(path, blurRadius());
    backdropSource_ = source;
    emit backdropChanged();
}

double LaunchpadOverlayViewModel::blurRadius() const
{
    return PalvoPreferences::shared().launchpadBackgroundBlursImage() ? LaunchpadChrome::wallpaperBlurRadius : 0;
}

double LaunchpadOverlayViewModel::dimOpacity() const { return 1 - PalvoPreferences::shared().launchpadOverlayTransparency(); }

bool LaunchpadOverlayViewModel::darkScheme() const
{
    const double brightness = PalvoPreferences::shared().launchpadOverlayTransparency()
        * LaunchpadOverlayService::shared().wallpaperLuminance().get();
    return !(brightness > lightSchemeThreshold);
}

} // namespace palvo
