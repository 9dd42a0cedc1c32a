#include "tiles/TileMenuNeighbours.h"

#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace palvo {

namespace {

const Logger& menuLog()
{
    static const Logger logger(QStringLiteral("TileMenu"));
    return logger;
}

// Removes everything inside the folder, keeping the folder; false when something stayed.
bool removeContents(const QString& path)
{
    QDir folder(path);
    if (!folder.exists())
        return true;
    bool removedAll = true;
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                 : QFile::remove(entry.absoluteFilePath());
        removedAll = removedAll && removed;
    }
    return removedAll;
}

} // namespace

// ---- TileFinderCommands ----

TileFinderCommands::~TileFinderCommands() = default;

void TileFinderCommands::run(TileFinderCommand command, const QUrl& url)
{
    postToMain([command, url] { TileFinderCommands::shared().perform(command, url); });
}

bool TileFinderCommands::perform(TileFinderCommand command, const QUrl& url)
{
    auto workspace = Platform::find<Workspace>();
    switch (command) {
    case TileFinderCommand::reveal:
        if (!workspace || !url.isLocalFile() || !QFileInfo::exists(url.toLocalFile())) {
            reportFailure(localized("Palvo couldn't show “%1” in the file manager.").arg(url.toDisplayString(QUrl::PreferLocalFile)));
            return false;
        }
        workspace->activateFileViewerSelecting({ url });
        return true;
    case TileFinderCommand::openFolder:
        if (!workspace || !workspace->openURL(url)) {
            reportFailure(localized("Palvo couldn't open “%1”.").arg(url.toDisplayString(QUrl::PreferLocalFile)));
            return false;
        }
        return true;
    case TileFinderCommand::openTrash:
        if (!workspace || !workspace->openURL(QUrl::fromLocalFile(paths::trashFilesDirectory()))) {
            reportFailure(localized("Palvo couldn't open the Trash."));
            return false;
        }
        return true;
    case TileFinderCommand::emptyTrash: {
        if (!confirmEmptyTrash())
            return false;
        // The freedesktop Trash keeps each item in "files" and its record in "info".
        const QString files = paths::trashFilesDirectory();
        const QString info = QFileInfo(files).dir().filePath(QStringLiteral("info"));
        const bool emptied = removeContents(files);
        const bool cleaned = removeContents(info);
        if (!emptied || !cleaned) {
            reportFailure(localized("Some items in the Trash could not be deleted."));
            return false;
        }
        menuLog().info(QStringLiteral("Emptied the Trash"));
        return true;
    }
    }
    return false;
}

bool TileFinderCommands::confirmEmptyTrash()
{
    auto alerts = Platform::find<Alerts>();
    if (!alerts) {
        menuLog().error(QStringLiteral("The Trash was not emptied: no one could be asked to confirm it"));
        return false;
    }
    Alert alert;
    alert.messageText = localized("Are you sure you want to permanently erase the items in the Trash?");
    alert.informativeText = localized("You can’t undo this action.");
    alert.buttons = { localized("Empty Trash"), localized("Cancel") };
    alert.style = AlertStyle::warning;
    return alerts->runModal(alert) == 0;
}

void TileFinderCommands::reportFailure(const QString& message) const
{
    menuLog().error(message);
    if (auto alerts = Platform::find<Alerts>()) {
        Alert alert;
        alert.messageText = localized("Finder action failed");
        alert.informativeText = message;
        alert.buttons = { localized("OK") };
        alert.style = AlertStyle::warning;
        alerts->runModal(alert);
    }
}

// ---- TileApplicationCommands ----

TileApplicationCommands::~TileApplicationCommands() = default;

void TileApplicationCommands::showAboutPanel()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        menuLog().notice(QStringLiteral("No About panel without a widget application"));
        return;
    }
    const QString version = QCoreApplication::applicationVersion();
    QMessageBox::about(nullptr, localized("About Palvo"),
        version.isEmpty() ? QStringLiteral("Palvo") : QStringLiteral("Palvo %1").arg(version));
}

void TileApplicationCommands::terminate()
{
    postToMain([] { QCoreApplication::quit(); });
}

// ---- TileWidgetData ----

TileWidgetData::~TileWidgetData() = default;

std::optional<QUrl> TileWidgetData::nextEventQuickJoinURL() const { return std::nullopt; }
QList<ReminderMenuItem> TileWidgetData::openReminders() const { return {}; }
std::optional<MediaFavoriteState> TileWidgetData::favoriteState(const QString&) const { return std::nullopt; }

void TileWidgetData::unavailable(const QString& what) const { menuLog().notice(QStringLiteral("No data service to %1").arg(what)); }

void TileWidgetData::refreshCalendar() { unavailable(QStringLiteral("refresh the calendar")); }
void TileWidgetData::refreshReminders() { unavailable(QStringLiteral("refresh the reminders")); }
void TileWidgetData::completeReminder(const QString& identifier) { unavailable(QStringLiteral("complete reminder %1").arg(identifier)); }
void TileWidgetData::refreshBatteries() { unavailable(QStringLiteral("refresh the batteries")); }
void TileWidgetData::refreshSystemStatus() { unavailable(QStringLiteral("refresh the system status")); }
void TileWidgetData::refreshWeather() { unavailable(QStringLiteral("refresh the weather")); }
void TileWidgetData::previousTrack(const QString& owner) { unavailable(QStringLiteral("go to the previous track of %1").arg(owner)); }
void TileWidgetData::nextTrack(const QString& owner) { unavailable(QStringLiteral("go to the next track of %1").arg(owner)); }
void TileWidgetData::setFavorite(bool, const QString& owner) { unavailable(QStringLiteral("change the favourite of %1").arg(owner)); }

} // namespace palvo
