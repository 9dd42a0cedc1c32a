/*
 * Supplies the plain behaviour behind the dock's context menus for when no subclass is installed.
 * The application commands do real work through Qt: one reusable About box, and a quit posted to
 * the main loop. The widget data half has no source to read, so its queries answer empty and its
 * commands end in one helper that logs the request.
 */
#include "tiles/TileMenuNeighbours.h"

#include "foundation/Localization.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace palvo {

namespace {

const Logger& menuLog()
{
    static const Logger logger(QStringLiteral("TileMenu"));
    return logger;
}

} // namespace

// ---- TileApplicationCommands ----

TileApplicationCommands::~TileApplicationCommands() = default;

void TileApplicationCommands::showAboutPanel()
{
    // Widgets need a QApplication; building a message box under a plainer application object would
    // abort the process.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        menuLog().notice(QStringLiteral("No About panel without a widget application"));
        return;
    }
    // One panel, ordered front: an ordinary window rather than a modal dialog, so that
    // nothing waits in a nested event loop while it is up.
    static QPointer<QMessageBox> panel;
    // WA_DeleteOnClose deletes the box once it is closed, which clears the QPointer, so the next
    // call builds a new one. While the box is still open, a further call only brings it forward
    // again.
    if (!panel) {
        const QString version = QCoreApplication::applicationVersion();
        panel = new QMessageBox(QMessageBox::Information, localized("About Palvo"),
            version.isEmpty() ? QStringLiteral("Palvo") : QStringLiteral("Palvo %1").arg(version), QMessageBox::Ok);
        if (!QApplication::windowIcon().isNull())
            panel->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        panel->setWindowModality(Qt::NonModal);
        panel->setAttribute(Qt::WA_DeleteOnClose);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void TileApplicationCommands::terminate()
{
    // Posted rather than called directly, so the menu action that asked can return before the quit
    // begins.
    postToMain([] { QCoreApplication::quit(); });
}

// ---- TileWidgetData ----

TileWidgetData::~TileWidgetData() = default;

std::optional<QUrl> TileWidgetData::nextEventQuickJoinURL() const { return std::nullopt; }
QList<ReminderMenuItem> TileWidgetData::openReminders() const { return {}; }
std::optional<MediaFavoriteState> TileWidgetData::favoriteState(const QString&) const { return std::nullopt; }

// The argument completes the sentence, so callers pass a verb phrase: "refresh the weather" logs
// "No data service to refresh the weather".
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
