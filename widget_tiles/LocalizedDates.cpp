/*
 * Dates become text in the system locale: formattedDate() lets ICU turn a field template into the
 * locale's own pattern and falls back to Qt's formatter at each ICU failure, while the remaining
 * helpers work on Qt dates converted to local time.
 */
#include "widget_tiles/LocalizedDates.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace palvo {

namespace {

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) { return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length()); }

} // namespace

QString formattedDate(const QDateTime& date, const QString& templateText)
{
    if (!date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(QLocale::system().name().toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return QLocale::system().toString(date.toLocalTime(), templateText);
    // The template names fields, not their layout: "jmm" becomes a pattern such as "HH:mm" or
    // "h:mm a", whichever hour cycle the locale prefers.
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(templateText), status);
    if (U_FAILURE(status))
        return QLocale::system().toString(date.toLocalTime(), templateText);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return QLocale::system().toString(date.toLocalTime(), templateText);
    icu::UnicodeString result;
    // UDate counts milliseconds since the epoch, as Qt does here, so no scaling is needed.
    format.format(static_cast<UDate>(date.toMSecsSinceEpoch()), result);
    return fromIcu(result);
}

QString shortTimeText(const QDateTime& date) { return formattedDate(date, QStringLiteral("jmm")); }

QString fullDateText(const QDateTime& date) { return QLocale::system().toString(date.toLocalTime().date(), QLocale::LongFormat); }

qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to)
{
    // Dates are subtracted, not times: 23:59 to 00:01 the next day gives 1, and an earlier `to`
    // gives a negative count.
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}

bool isSameDay(const QDateTime& a, const QDateTime& b) { return a.toLocalTime().date() == b.toLocalTime().date(); }

} // namespace palvo
