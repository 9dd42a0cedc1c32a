/*
 * Joins the widget tiles to the shared data services through two adapters. One answers the tile
 * menus from what the services currently hold and passes on refreshes, completed reminders and
 * track commands; the other passes on taps. Neither adapter keeps any state: each call looks up
 * the shared service again, so there is nothing here to keep in step with it. The install function
 * at the end hands both to SharedInstances, where the tiles' side finds them by interface.
 */
#include "app/WidgetDataTiles.h"

#include "tiles/TileMenuNeighbours.h"
#include "tiles/TileNeighbours.h"
#include "widget_data/BatteriesService.h"
#include "widget_data/CalendarService.h"
#include "widget_data/MediaPlaybackService.h"
#include "widget_data/RemindersService.h"
#include "widget_data/SystemStatusService.h"
#include "widget_data/WeatherService.h"

#include "foundation/RunLoop.h"

namespace palvo {

namespace {

// Has no default case, so a compiler that checks enum switches can point out a newly added state.
// The unscheduled state leaves the switch and shares the final return.
ReminderDueCategory menuCategory(ReminderDueState state)
{
    switch (state) {
    case ReminderDueState::overdue:
        return ReminderDueCategory::overdue;
    case ReminderDueState::dueToday:
        return ReminderDueCategory::today;
    case ReminderDueState::upcoming:
        return ReminderDueCategory::upcoming;
    case ReminderDueState::unscheduled:
        break;
    }
    return ReminderDueCategory::unscheduled;
}

class ServiceWidgetData final : public TileWidgetData {
public:
    std::optional<QUrl> nextEventQuickJoinURL() const override
    {
        const auto& next = CalendarService::shared().nextEvent().get();
        return next ? next->quickJoinURL : std::nullopt;
    }

    QList<ReminderMenuItem> openReminders() const override
    {
        QList<ReminderMenuItem> items;
        const auto& snapshot = RemindersService::shared().snapshot().get();
        // Without a snapshot the list is empty, just as for a snapshot with no items; the caller
        // cannot tell the two apart.
        if (!snapshot)
            return items;
        // Read once before the loop, so that all items are judged against the same moment even if
        // midnight passes meanwhile.
        const QDateTime now = RunLoop::main().wallClock();
        for (const ReminderItemSnapshot& item : snapshot->items)
            items.append({ item.identifier, item.title, item.listTitle, menuCategory(item.dueCategory(now)) });
        return items;
    }

    void refreshCalendar() override { CalendarService::shared().refresh(true); }
    void refreshReminders() override { RemindersService::shared().refresh(true); }
    void completeReminder(const QString& identifier) override { RemindersService::shared().completeReminder(identifier); }
    void refreshBatteries() override { BatteriesService::shared().refresh(); }
    void refreshSystemStatus() override { SystemStatusService::shared().refresh(); }
    void refreshWeather() override { WeatherService::shared().refreshWeather(true); }

    std::optional<MediaFavoriteState> favoriteState(const QString& owner) const override
    {
        // An empty result covers both an owner without a playback state and one that does not
        // support favorites. A supported track that is not a favorite still gives a value, holding
        // false.
        const std::optional<MediaPlaybackState> state = MediaPlaybackService::shared().ownerState(owner);
        if (!state || !state->supportsFavorite)
            return std::nullopt;
        return MediaFavoriteState { state->isFavorite };
    }
    void previousTrack(const QString& owner) override { MediaPlaybackService::shared().previousTrack(owner); }
    void nextTrack(const QString& owner) override { MediaPlaybackService::shared().nextTrack(owner); }
    void setFavorite(bool favorite, const QString& owner) override { MediaPlaybackService::shared().setFavorite(favorite, owner); }
};

// Taps on widget tiles and the play/pause entry reach the services.
class ServiceTileActions final : public TileActions {
public:
    void openBatterySettings() override { BatteriesService::shared().openBatterySettings(); }
    bool canOpenBatterySettings() const override { return BatteriesService::shared().canOpenBatterySettings(); }
    void openWeatherApp() override { WeatherService::shared().openWeatherApp(); }
    void togglePlayPause(const QString& owner) override { MediaPlaybackService::shared().togglePlayPause(owner); }
};

} // namespace

// Ownership of both adapters passes to SharedInstances. Building them calls no service; that
// happens when a tile first uses one.
void installWidgetDataTiles()
{
    SharedInstances::install<TileWidgetData>(std::make_unique<ServiceWidgetData>());
    SharedInstances::install<TileActions>(std::make_unique<ServiceTileActions>());
}

} // namespace palvo
