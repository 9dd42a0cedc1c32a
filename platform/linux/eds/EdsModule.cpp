// The module the dock loads on its first call into the calendars (LoadedCalendars). It
// holds the calendar service's client and nothing else: the rest of what it calls is the
// program's own, which exports it (cmake/palvo-exports.list).

#include "platform/linux/eds/EdsCalendars.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT palvo::Calendars* palvo_make_calendars()
{
    return new palvo::EdsCalendars();
}
