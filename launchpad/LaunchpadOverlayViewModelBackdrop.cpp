// The launchpad overlay's backdrop: the wallpaper picture, its blur and the dimming.

#include "launchpad/LaunchpadOverlayViewModel.h"

#include "dock_model/IconCacheService.h"
#include "launchpad/LaunchpadIconProvider.h"
#include "settings_store/PalvoPreferences.h"

namespace palvo {

// ---- Backdrop ----

QString LaunchpadOverlayViewModel::backdropPicturePath()
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    IconCacheService& icons = IconCacheService::shared();
    if (const std::optional<QString> chosen = prefs.launchpadBackgroundImagePath(); chosen && !chosen->isEmpty()
        && icons.imageFromFile(QUrl::fromLocalFile(*chosen)))
        return *chosen;
    if (const std::optional<QUrl>& wallpaper = LaunchpadOverlayService::shared().wallpaperURL().get();
        wallpaper && icons.imageFromFile(*wallpaper))
        return IconCacheService::fileSystemPath(*wallpaper);
    return {};
}

// Runs the two-step picture lookup again and bakes the current blur radius into the source, so a
// changed picture or blur setting shows only after another call. With no loadable picture the
// source becomes an empty QUrl, which `darkScheme` reads as nothing being drawn.
void LaunchpadOverlayViewModel::rebuildBackdrop()
{
    const QString path = backdropPicturePath();
    const QUrl source = path.isEmpty() ? QUrl() : LaunchpadIconProvider::pictureURL(path, blurRadius());
    backdropSource_ = source;
    // Sent even when the source stays the same: `dimOpacity` and `darkScheme` share this signal
    // and read the preferences on each call.
    emit backdropChanged();
}

double LaunchpadOverlayViewModel::blurRadius() const
{
    return PalvoPreferences::shared().launchpadBackgroundBlursImage() ? LaunchpadChrome::wallpaperBlurRadius : 0;
}

double LaunchpadOverlayViewModel::dimOpacity() const { return 1 - PalvoPreferences::shared().launchpadOverlayTransparency(); }

void LaunchpadOverlayViewModel::setCapturedBackdropLuminance(std::optional<double> luminance)
{
    // Two empty optionals compare equal too, so repeating "none" sends no signal.
    if (capturedBackdropLuminance_ == luminance)
        return;
    capturedBackdropLuminance_ = luminance;
    emit backdropChanged();
}

bool LaunchpadOverlayViewModel::darkScheme() const
{
    // Light labels on the pictured screen of white windows would not read.
    const double luminance = capturedBackdropLuminance_ && backdropSource_.isEmpty() ? *capturedBackdropLuminance_
                                                                                     : LaunchpadOverlayService::shared().wallpaperLuminance().get();
    // With transparency 0.8, a luminance of 0.7 gives 0.56 and the light scheme, while 0.6 gives
    // 0.48 and stays dark. A product exactly at the threshold is dark.
    const double brightness = PalvoPreferences::shared().launchpadOverlayTransparency() * luminance;
    return !(brightness > lightSchemeThreshold);
}

} // namespace palvo
