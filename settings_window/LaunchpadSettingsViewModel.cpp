/*
 * Puts the launchpad preferences behind getters and setters for a settings page. No value is
 * cached: getters read the shared store, setters write to it after limiting or rounding where
 * needed, and one observation emits changed for the whole set. Getters use peek, while the
 * observation uses get to register what it depends on. Choosing a background image runs in three
 * steps: a deferred request, the dialog, and a separate function that stores the answer.
 */
#include "settings_window/LaunchpadSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/QmlBridge.h"
#include "foundation/RunLoop.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_store/model/KeyboardShortcut.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

namespace palvo {

namespace {

// The cast cuts off the fraction, so 63.9 would read "63 pt". The setters for icon size and column
// spacing round first, so values stored by them are shown exactly.
QString points(double value) { return QString::number(static_cast<qint64>(value)) + QStringLiteral(" pt"); }

} // namespace

LaunchpadSettingsViewModel::LaunchpadSettingsViewModel(QObject* parent)
    : QObject(parent)
{
    // The values read here are dropped; reading them is what makes them tracked. A preference
    // newly shown by this class needs a get() here too, or changes made to it elsewhere would not
    // emit changed.
    observation_ = bridgeTrackedChanges(
        this,
        [] {
            PalvoPreferences& p = PalvoPreferences::shared();
            p.enablesLaunchpadOverlay.get();
            p.launchpadShortcut.get();
            p.launchpadLayoutAxis.get();
            p.launchpadGridColumnCount.get();
            p.launchpadGridRowCount.get();
            p.launchpadBaseIconSize.get();
            p.launchpadColumnSpacing.get();
            p.launchpadOverlayTransparency.get();
            p.launchpadBackgroundImagePath.get();
            p.launchpadBackgroundBlursImage.get();
        },
        [this] { emit changed(); });
}

bool LaunchpadSettingsViewModel::enablesLaunchpad() const { return PalvoPreferences::shared().enablesLaunchpadOverlay.peek(); }
void LaunchpadSettingsViewModel::setEnablesLaunchpad(bool enabled) { PalvoPreferences::shared().enablesLaunchpadOverlay.set(enabled); }

int LaunchpadSettingsViewModel::shortcutKeyCode() const { return PalvoPreferences::shared().launchpadShortcut.peek().keyCode; }
// A double holds whole numbers exactly up to 2 to the power of 53, so flags within that range
// survive the trip through storeShortcut and back.
double LaunchpadSettingsViewModel::shortcutModifierFlags() const { return static_cast<double>(PalvoPreferences::shared().launchpadShortcut.peek().modifierFlagsRawValue); }

void LaunchpadSettingsViewModel::storeShortcut(int keyCode, double modifierFlags)
{
    // Checked before the casts: a key code of 65536 would wrap to 0 in 16 bits, and converting a
    // negative double to an unsigned integer is undefined. A rejected shortcut leaves the stored
    // one in place.
    if (keyCode < 0 || keyCode > 0xFFFF || modifierFlags < 0)
        return;
    PalvoPreferences::shared().launchpadShortcut.set(KeyboardShortcut { static_cast<std::uint16_t>(keyCode), static_cast<std::uint64_t>(modifierFlags) });
}

QStringList LaunchpadSettingsViewModel::axisTitles() const { return { localized("Paged"), localized("Continuous") }; }
// The index follows the order of axisTitles: 0 is paged, 1 is continuous. Changing one order means
// changing the other, along with setAxisIndex and axisDetail.
int LaunchpadSettingsViewModel::axisIndex() const { return PalvoPreferences::shared().launchpadLayoutAxis.peek() == LaunchpadLayoutAxis::vertical ? 1 : 0; }
void LaunchpadSettingsViewModel::setAxisIndex(int index)
{
    // Other values, such as the -1 a selector reports when nothing is selected, leave the axis as
    // it is.
    if (index == 0 || index == 1)
        PalvoPreferences::shared().launchpadLayoutAxis.set(index == 1 ? LaunchpadLayoutAxis::vertical : LaunchpadLayoutAxis::horizontal);
}

QString LaunchpadSettingsViewModel::axisDetail() const
{
    return axisIndex() == 1 ? localized("One tall scrollable grid with no page boundaries. Rows are unused.")
                            : localized("Pages of icons that swipe horizontally with a page indicator below.");
}

int LaunchpadSettingsViewModel::columns() const { return static_cast<int>(PalvoPreferences::shared().launchpadGridColumnCount.peek()); }
// Out-of-range input is pulled to the nearest limit instead of being refused: 0 is stored as 1 and
// 20 as 12.
void LaunchpadSettingsViewModel::setColumns(int columns) { PalvoPreferences::shared().launchpadGridColumnCount.set(std::clamp(columns, 1, 12)); }
int LaunchpadSettingsViewModel::rows() const { return static_cast<int>(PalvoPreferences::shared().launchpadGridRowCount.peek()); }
void LaunchpadSettingsViewModel::setRows(int rows) { PalvoPreferences::shared().launchpadGridRowCount.set(std::clamp(rows, 1, 10)); }
// Rows count only in the paged layout, so they are disabled for the continuous one and while the
// launchpad is off.
bool LaunchpadSettingsViewModel::rowsEnabled() const { return enablesLaunchpad() && axisIndex() == 0; }

double LaunchpadSettingsViewModel::iconSize() const { return PalvoPreferences::shared().launchpadBaseIconSize.peek(); }
// Stores whole points, so a slider position of 63.6 becomes 64.
void LaunchpadSettingsViewModel::setIconSize(double size) { PalvoPreferences::shared().launchpadBaseIconSize.set(std::round(size)); }
QString LaunchpadSettingsViewModel::iconSizeText() const { return points(iconSize()); }

double LaunchpadSettingsViewModel::columnSpacing() const { return PalvoPreferences::shared().launchpadColumnSpacing.peek(); }
void LaunchpadSettingsViewModel::setColumnSpacing(double spacing) { PalvoPreferences::shared().launchpadColumnSpacing.set(std::round(spacing)); }
QString LaunchpadSettingsViewModel::columnSpacingText() const { return points(columnSpacing()); }

double LaunchpadSettingsViewModel::transparency() const { return PalvoPreferences::shared().launchpadOverlayTransparency.peek(); }
void LaunchpadSettingsViewModel::setTransparency(double value)
{
    // NaN would pass through std::clamp unchanged, because its comparisons are all false. Infinite
    // values are ignored as well, not moved to a limit.
    if (std::isfinite(value))
        PalvoPreferences::shared().launchpadOverlayTransparency.set(std::clamp(value, 0.0, 1.0));
}

// Rounds down, so 0.299 reads "29%". The small addition lifts 0.29 times 100, which comes out just
// below 29, over the whole number; without it the text would be "28%".
QString LaunchpadSettingsViewModel::transparencyText() const
{
    // 0.29 is stored as 0.28999…: allow for that before cutting to whole percent.
    return QString::number(static_cast<qint64>(std::floor(transparency() * 100 + 1e-9))) + QStringLiteral("%");
}

// A stored path means a chosen image is in use. useDesktopWallpaper clears it, which turns this
// false.
bool LaunchpadSettingsViewModel::showsUseDesktopWallpaper() const { return PalvoPreferences::shared().launchpadBackgroundImagePath.peek().has_value(); }

QString LaunchpadSettingsViewModel::backgroundImageFileName() const
{
    const auto path = PalvoPreferences::shared().launchpadBackgroundImagePath.peek();
    return path && !path->isEmpty() ? QUrl::fromLocalFile(*path).fileName() : QString();
}

bool LaunchpadSettingsViewModel::blursBackgroundImage() const { return PalvoPreferences::shared().launchpadBackgroundBlursImage.peek(); }
void LaunchpadSettingsViewModel::setBlursBackgroundImage(bool blurs) { PalvoPreferences::shared().launchpadBackgroundBlursImage.set(blurs); }

// Picks where the dialog opens: the folder of the current image, else the first of two system
// folders that exists, else the user's pictures folder. For "/home/me/art/sea.jpg" that is
// "/home/me/art".
QString LaunchpadSettingsViewModel::backgroundImagePanelDirectory() const
{
    const auto path = PalvoPreferences::shared().launchpadBackgroundImagePath.peek();
    if (path && !path->isEmpty())
        return QFileInfo(*path).path();
    for (const QString& folder : { QStringLiteral("/usr/share/backgrounds"), QStringLiteral("/usr/share/wallpapers") })
        if (QFileInfo(folder).isDir())
            return folder;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void LaunchpadSettingsViewModel::chooseBackgroundImage()
{
    // The open panel runs an event loop of its own: never inside the click that asked for it.
    postToMain([self = QPointer<LaunchpadSettingsViewModel>(this)] {
        // The model may be destroyed before the posted call runs.
        if (self)
            self->runBackgroundImagePanel();
    });
}

void LaunchpadSettingsViewModel::runBackgroundImagePanel()
{
    QStringList patterns;
    // The filter is built from the formats Qt can read at run time, so it grows or shrinks with
    // the installed image plugins.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    QFileDialog dialog(nullptr, localized("Choose Image"), backgroundImagePanelDirectory(),
        localized("Images") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, localized("Choose Image"));
    // Above the launchpad and its inspector, which float over other windows.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // exec() blocks until the dialog closes. An accepted dialog with no file counts as cancelled,
    // since first() must not be called on an empty list.
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    applyBackgroundImagePanelResponse(accepted, accepted ? dialog.selectedFiles().first() : QString());
}

// Takes the dialog's answer as plain values, so it works without a dialog. Cancelling keeps the
// previous background.
void LaunchpadSettingsViewModel::applyBackgroundImagePanelResponse(bool accepted, const QString& path)
{
    if (accepted && !path.isEmpty())
        PalvoPreferences::shared().launchpadBackgroundImagePath.set(path);
}

void LaunchpadSettingsViewModel::useDesktopWallpaper() { PalvoPreferences::shared().launchpadBackgroundImagePath.set(std::nullopt); }

} // namespace palvo
