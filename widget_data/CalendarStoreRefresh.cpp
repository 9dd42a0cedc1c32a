/*
 * Decides whether and how the owning service may read the calendar store. A refresh passes a time
 * gate, looks for the store, publishes the current authorization, and then runs the owner's read
 * step, asks for access, or clears the display and shows a message. The time that gate measures
 * from is set in finishRead, so a refused or unavailable store does not hold back the next
 * attempt.
 */
#include "widget_data/CalendarStoreRefresh.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"

namespace palvo {

CalendarStoreRefresh::CalendarStoreRefresh(CalendarEntity entity, double refreshSpan, Texts texts, Steps steps)
    : entity_(entity)
    , refreshSpan_(refreshSpan)
    , texts_(std::move(texts))
    , steps_(std::move(steps))
{
    // With no store present nothing is observed and the status keeps its initial notDetermined.
    if (auto calendars = Platform::find<Calendars>()) {
        authorizationStatus.set(calendars->authorizationStatus(entity_));
        storeChanges_ = calendars->observeChanges([this] { refresh(true); });
    }
}

Calendars& CalendarStoreRefresh::store()
{
    return Platform::get<Calendars>();
}

void CalendarStoreRefresh::finishRead(const QDateTime& now)
{
    lastRefreshDate = now;
    isLoading.set(false);
    lastErrorDescription.set(std::nullopt);
}

QDateTime CalendarStoreRefresh::daysAhead(const QDateTime& now, int days)
{
    // Adding calendar days in local time keeps the hour across a clock change: 30 days from 09:00
    // end at 09:00, even if that is 719 or 721 hours. The fallback counts fixed days of 86400 s.
    const QDateTime end = now.toLocalTime().addDays(days);
    return end.isValid() ? end : now.addSecs(qint64(days) * 86400);
}

void CalendarStoreRefresh::showUnavailable(const QString& message)
{
    steps_.clear();
    isLoading.set(false);
    lastErrorDescription.set(message);
}

void CalendarStoreRefresh::refresh(bool force)
{
    const QDateTime now = RunLoop::main().wallClock();
    // With a span of 300, a read 299999 ms old blocks an unforced refresh and one 300000 ms old
    // lets it through.
    if (!force && lastRefreshDate && lastRefreshDate->msecsTo(now) < qint64(refreshSpan_ * 1000))
        return;
    // Without a calendar store on this desktop there is nothing to read.
    if (!Platform::find<Calendars>()) {
        showUnavailable(texts_.noService);
        return;
    }
    const CalendarAuthorizationStatus status = store().authorizationStatus(entity_);
    authorizationStatus.set(status);
    lastErrorDescription.set(std::nullopt);
    switch (status) {
    case CalendarAuthorizationStatus::notDetermined:
        requestAccessAndRefresh();
        return;
    case CalendarAuthorizationStatus::fullAccess:
        steps_.read();
        return;
    case CalendarAuthorizationStatus::restricted:
    case CalendarAuthorizationStatus::denied:
        showUnavailable(texts_.refused);
        return;
    case CalendarAuthorizationStatus::writeOnly:
        showUnavailable(texts_.writeOnly);
        return;
    case CalendarAuthorizationStatus::noService:
        showUnavailable(texts_.noService);
        return;
    case CalendarAuthorizationStatus::unknown:
        break;
    }
    showUnavailable(texts_.unavailable);
}

void CalendarStoreRefresh::requestAccessAndRefresh()
{
    if (isLoading.get())
        return;
    isLoading.set(true);
    // The answer may arrive after this object is gone; the token expires with it.
    std::weak_ptr<bool> alive = alive_;
    store().requestFullAccess(entity_, [this, alive](bool granted) {
        if (!alive.lock())
            return;
        const CalendarAuthorizationStatus status = store().authorizationStatus(entity_);
        authorizationStatus.set(status);
        if (granted)
            steps_.read();
        else
            // A store that turned out not to be there refused nothing.
            showUnavailable(status == CalendarAuthorizationStatus::noService ? texts_.noService : texts_.refused);
    });
}

} // namespace palvo
