#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "platform/Calendars.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// What the calendar and reminders services share of reading the calendar store for one
// kind of entry: the state they publish about it (authorization, loading, the message
// shown instead of data, the last completed read), the subscription to store changes,
// the refresh gate, what each authorization status leads to and the access request.
// The owning service says how it reads and what it drops when it cannot.
class CalendarStoreRefresh {
public:
    struct Texts {
        QString refused; // restricted, denied, or access refused when asked
        QString writeOnly;
        QString unavailable; // a status outside the known ones
        QString noService; // the desktop has no calendar service
    };
    struct Steps {
        std::function<void()> read;
        // Drops what the service shows of the store, which cannot be read now; the
        // message then shows in its place.
        std::function<void()> clear;
    };

    // Reads the status at creation and refreshes (forced) on every store change.
    CalendarStoreRefresh(CalendarEntity entity, double refreshSpan, Texts texts, Steps steps);
    CalendarStoreRefresh(const CalendarStoreRefresh&) = delete;
    CalendarStoreRefresh& operator=(const CalendarStoreRefresh&) = delete;

    // Unforced refreshes within the span of the last completed read do nothing.
    void refresh(bool force);
    Calendars& store();
    // A read that completed at `now`: no longer loading, no message, and the span of
    // unforced refreshes counts from `now`.
    void finishRead(const QDateTime& now);
    // Where a read of the next `days` days from `now` ends, by the user's own calendar.
    static QDateTime daysAhead(const QDateTime& now, int days);

    Published<CalendarAuthorizationStatus> authorizationStatus { CalendarAuthorizationStatus::notDetermined };
    Published<bool> isLoading { false };
    Published<std::optional<QString>> lastErrorDescription;
    std::optional<QDateTime> lastRefreshDate;

private:
    void requestAccessAndRefresh();
    void showUnavailable(const QString& message);

    CalendarEntity entity_;
    double refreshSpan_;
    Texts texts_;
    Steps steps_;
    Cancellable storeChanges_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace palvo
