#pragma once

#include "foundation/Published.h"
#include "platform/linux/eds/EdsCalendars.h"

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace palvo {

// The span of time whose events are read ahead.
struct EdsEventWindow {
    QDateTime start;
    QDateTime end;

    bool operator==(const EdsEventWindow&) const = default;
    bool covers(const QDateTime& from, const QDateTime& to) const { return start <= from && to <= end; }
    // From the start of the day of `from` (on the user's clock), far enough to hold `to`.
    static EdsEventWindow around(const QDateTime& from, const QDateTime& to)
    {
        const QDateTime start = from.toLocalTime().date().startOfDay();
        return { start, std::max(start.addDays(EdsCalendars::windowDays), to) };
    }
};

// What the main thread keeps: the worker's answers and whoever waits for them.
struct EdsMainState {
    CalendarAuthorizationStatus status = CalendarAuthorizationStatus::notDetermined;
    std::vector<std::function<void(bool)>> accessWaiters;
    // The window last asked of the worker, and the events it answered for it.
    EdsEventWindow requestedWindow;
    QList<CalendarEventRecord> events;
    std::map<quint64, std::function<void(QList<ReminderRecord>)>> reminderFetches;
    std::map<quint64, std::function<void(ReminderCompletion)>> completions;
    quint64 nextRequest = 1;
    PassthroughSubject<int> changes;

    void answerAccess(bool available)
    {
        status = available ? CalendarAuthorizationStatus::fullAccess : CalendarAuthorizationStatus::noService;
        for (auto& waiter : std::exchange(accessWaiters, {}))
            waiter(available);
    }

    void receiveEvents(const EdsEventWindow& window, QList<CalendarEventRecord> read)
    {
        // A newer window is on its way; this answer is for one nobody asks about.
        if (!(window == requestedWindow) || read == events)
            return;
        events = std::move(read);
        changes.send(0);
    }

    template <class Answer, class Value>
    static void answer(std::map<quint64, Answer>& waiting, quint64 request, Value value)
    {
        auto found = waiting.find(request);
        if (found == waiting.end())
            return;
        Answer call = std::move(found->second);
        waiting.erase(found);
        call(std::move(value));
    }
};

} // namespace palvo
