#pragma once

#include "foundation/Shared.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace palvo {

// What the context menus of the dock open or run that other subsystems own: the
// settings window, the file manager's commands, the application's own About panel and
// quit, and the widgets' data services. Each is a shared instance with a plain
// behaviour of its own; the subsystem that owns the real thing installs its subclass
// (SharedInstances::install) and tests install recording ones. Main thread only.

// The settings window (settings_window).
// The application's own panel and its end (app).
class TileApplicationCommands {
    PALVO_SHARED_INSTANCE(TileApplicationCommands)

public:
    virtual ~TileApplicationCommands();

    // Brings the application forward and shows its About panel.
    virtual void showAboutPanel();
    // Asks the application to quit; its termination runs as for any quit.
    virtual void terminate();

protected:
    TileApplicationCommands() = default;
};

// One open reminder as the reminders widget's menu lists it.
enum class ReminderDueCategory { overdue, today, upcoming, unscheduled };

struct ReminderMenuItem {
    QString identifier;
    QString title;
    QString listTitle;
    ReminderDueCategory dueCategory = ReminderDueCategory::unscheduled;
    bool operator==(const ReminderMenuItem&) const = default;
};

// The favourite state of a player's current item, when the player supports favourites.
struct MediaFavoriteState {
    bool isFavorite = false;
    bool operator==(const MediaFavoriteState&) const = default;
};

// What the widget tiles' menus read of the widgets' data services and ask them to do
// (widget_data). Until those services are installed there is no next event, no
// reminder and no favourite, and the commands are logged.
class TileWidgetData {
    PALVO_SHARED_INSTANCE(TileWidgetData)

public:
    virtual ~TileWidgetData();

    // The join address of the next calendar event, when it has one.
    virtual std::optional<QUrl> nextEventQuickJoinURL() const;
    // The open reminders in the snapshot's order; none without a snapshot.
    virtual QList<ReminderMenuItem> openReminders() const;
    // The favourite state for the widget's owner; none when the player has no state or
    // does not support favourites.
    virtual std::optional<MediaFavoriteState> favoriteState(const QString& ownerBundleIdentifier) const;

    virtual void refreshCalendar();
    virtual void refreshReminders();
    virtual void completeReminder(const QString& identifier);
    virtual void refreshBatteries();
    virtual void refreshSystemStatus();
    virtual void refreshWeather();
    virtual void previousTrack(const QString& ownerBundleIdentifier);
    virtual void nextTrack(const QString& ownerBundleIdentifier);
    virtual void setFavorite(bool favorite, const QString& ownerBundleIdentifier);

protected:
    TileWidgetData() = default;
    void unavailable(const QString& what) const;
};

} // namespace palvo
