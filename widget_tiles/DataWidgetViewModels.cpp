/*
 * Turns what the calendar, reminders, batteries, system status and weather sources hold into maps,
 * lists and colours that QML tiles bind to. A setter that sees a new value, a deferred service
 * report and the minute redraw all end in `update`, which runs the subclass's `recompute` and then
 * emits `changed`. Each subclass constructor subscribes first and calls `update` last, so a view
 * model has content before QML sets its inputs. A refresh is asked for only in `refreshWhenShown`,
 * which `setActive(true)` runs; every other pass reuses what the service already holds.
 */
#include "widget_tiles/DataWidgetViewModels.h"

#include "foundation/Localization.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "tiles/menus/ContextMenuPresenter.h"
#include "widget_data/BatteriesService.h"
#include "widget_data/RemindersService.h"
#include "widget_data/SystemStatusService.h"
#include "widget_tiles/BatteriesWidgetModel.h"
#include "widget_tiles/CalendarWidgetModel.h"
#include "widget_tiles/LocalizedDates.h"
#include "widget_tiles/RemindersWidgetModel.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>

#include <cmath>

namespace palvo {

namespace {

void openURL(const QUrl& url, const QString& what)
{
    // A missing workspace and a refused URL end the same way: one info line in the log, and
    // nothing is reported back to the caller.
    auto workspace = Platform::find<Workspace>();
    if (!workspace || !workspace->openURL(url))
        qInfo("[Palvo] %s is not available here (%s)", qPrintable(what), qPrintable(url.toString()));
}

void copyText(const QString& text)
{
    // Without a clipboard object the copy is dropped silently.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

} // namespace

// ---- Common ----

DataWidgetViewModel::DataWidgetViewModel(QObject* parent)
    : QObject(parent)
    , pending_([this] { update(); })
{
}

DataWidgetViewModel::~DataWidgetViewModel() = default;

// Each generated setter returns early on an equal value, so a binding that writes the same value
// again costs no recompute and emits no `changed`. A new value is stored before `update`, because
// `recompute` reads the members.
#define PALVO_SETTER(name, member, type) \
    void DataWidgetViewModel::name(type value) \
    {                                          \
        if (member == value)                   \
            return;                            \
        member = value;                        \
        update();                              \
    }
// The comparison here is that of QSizeF, which is approximate, so a tiny rounding difference in
// the size counts as no change.
PALVO_SETTER(setSize, size_, QSizeF)
PALVO_SETTER(setCornerRadius, cornerRadius_, qreal)
PALVO_SETTER(setWithinStack, withinStack_, bool)
PALVO_SETTER(setExpanded, expanded_, bool)
PALVO_SETTER(setExpandedPreviewOpen, previewOpen_, bool)
#undef PALVO_SETTER

void DataWidgetViewModel::setRenderedSpan(int span)
{
    // A raw value that names no span counts as span one. The fallback comes before the comparison,
    // so an unknown number sent to a tile already at span one changes nothing.
    const TileSpan value = tileSpanFromRawValue(span).value_or(TileSpan::one);
    if (value == span_)
        return;
    span_ = value;
    update();
}

void DataWidgetViewModel::setActive(bool active)
{
    // Without this test a repeated `true` would ask the service for another refresh and replace
    // the running redraw.
    if (active == active_)
        return;
    active_ = active;
    // The repeating call only redraws, so that relative texts follow the clock. It does not run
    // `refreshWhenShown`, which happens once for each change from inactive to active.
    if (active_) {
        redraw_ = RunLoop::main().scheduleRepeating(redrawSeconds, [this] { update(); });
        refreshWhenShown();
    } else {
        // Only the clock-driven redraw stops. The subscriptions last as long as the object, so a
        // service report still recomputes a hidden widget.
        redraw_.cancel();
    }
    update();
}

void DataWidgetViewModel::update()
{
    // `recompute` has to finish first: bindings call the getters in answer to `changed` and would
    // otherwise read the values of the previous pass.
    recompute();
    emit changed();
}

// ---- Calendar ----

CalendarWidgetTileViewModel::CalendarWidgetTileViewModel(QObject* parent)
    : DataWidgetViewModel(parent)
{
    // Subscribing and the first `update` belong in the subclass constructor. `recompute` is pure
    // virtual in the base, and a virtual call made during the base constructor would not reach
    // this class.
    const CalendarService& service = CalendarService::shared();
    recomputeOnChange(service.nextEvent(), service.upcomingEvents(), service.isLoading(), service.lastErrorDescription());
    update();
}

void CalendarWidgetTileViewModel::setKind(const QString& kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    update();
}

QString CalendarWidgetTileViewModel::upNextText() const { return localized("UP NEXT"); }

QString CalendarWidgetTileViewModel::separatorText() const { return localized("\u2022"); }

bool CalendarWidgetTileViewModel::isLoading() const { return CalendarService::shared().isLoading().get(); }

QString CalendarWidgetTileViewModel::emptySymbol() const
{
    // Read from the service when QML asks, not stored by `recompute`. Bindings ask again because
    // the constructor subscribes to the error text and each pass emits `changed`.
    return CalendarService::shared().lastErrorDescription().get() ? QStringLiteral("calendar.badge.exclamationmark")
                                                                  : QStringLiteral("calendar.badge.clock");
}

void CalendarWidgetTileViewModel::refreshWhenShown() { CalendarService::shared().refresh(false); }

void CalendarWidgetTileViewModel::recompute()
{
    using namespace calendar_widget;
    const CalendarService& service = CalendarService::shared();
    // One reading of the clock serves the whole pass, so the weekday, the day number and the
    // relative times cannot fall on two sides of midnight.
    const QDateTime now = this->now();
    const CompactLayoutMetrics c = compactMetrics(offered(), span());
    metrics_ = { { "contentPadding", c.contentPadding }, { "contentSpacing", c.contentSpacing }, { "stackSpacing", c.stackSpacing },
        { "accentWidth", c.accentWidth }, { "captionFontSize", c.captionFontSize }, { "titleFontSize", c.titleFontSize },
        { "heroFontSize", c.heroFontSize }, { "detailFontSize", c.detailFontSize }, { "iconSize", c.iconSize } };
    const ExpandedLayoutMetrics e = expandedMetrics(offered());
    agendaMetrics_ = { { "contentPadding", e.contentPadding }, { "stackSpacing", e.stackSpacing }, { "sectionSpacing", e.sectionSpacing },
        { "sectionGroupSpacing", e.sectionGroupSpacing }, { "sectionTitleFontSize", e.sectionTitleFontSize },
        { "headerFontSize", e.headerFontSize }, { "eventRowSpacing", e.eventRowSpacing }, { "eventRowGap", e.eventRowGap },
        { "eventRowVerticalPadding", e.eventRowVerticalPadding }, { "eventRowHorizontalPadding", e.eventRowHorizontalPadding },
        { "eventRowCornerRadius", e.eventRowCornerRadius }, { "eventTitleFontSize", e.eventTitleFontSize },
        { "eventDetailFontSize", e.eventDetailFontSize }, { "accentWidth", e.accentWidth }, { "emptyIconSize", e.emptyIconSize } };

    const std::optional<CalendarEventSnapshot>& next = service.nextEvent().get();
    const std::optional<QString>& error = service.lastErrorDescription().get();
    // Kind "calendarDate" keeps the "date" face even when an event is waiting. With another kind,
    // a next event wins over an error, which then shows only in the texts and symbol of the empty
    // state.
    face_ = kind_ == QLatin1String("calendarDate") ? QStringLiteral("date") : next ? QStringLiteral("event") : QStringLiteral("empty");
    // Assigning a whole new map drops the event keys of the last pass. "eventTitle", "time" and
    // the others added below therefore exist only while there is a next event.
    texts_ = { { "weekday", dateFaceWeekdayText(now) }, { "dayNumber", formattedDate(now, QStringLiteral("d")) },
        { "accessibleDate", fullDateText(now) }, { "emptyTitle", emptyStateTitle(service.isLoading().get(), error) },
        { "emptyMessage", emptyStateMessage(error) }, { "showsEmptyMessage", span() != TileSpan::one },
        { "emptyMessageLines", span() == TileSpan::two ? 2 : 3 },
        { "agendaHeader", formattedDate(now, QStringLiteral("EEEE d MMM")) } };
    // Reset before the test, so that `openMeetingLink` cannot open the link of an event that is
    // gone. `eventColor_` is not reset and keeps its last value when there is no next event.
    meetingLink_.reset();
    if (next) {
        texts_.insert("eventTitle", next->title);
        texts_.insert("calendarTitle", next->calendarTitle);
        texts_.insert("time", compactTimeText(*next, now));
        texts_.insert("schedule", compactScheduleText(*next, now));
        meetingLink_ = next->quickJoinURL;
        texts_.insert("meetingLink", meetingLink_ ? meetingLinkLabel(*meetingLink_) : QString());
        eventColor_ = next->color;
    }
    // Both lists are rebuilt in one loop and must stay parallel: QML sends back the section and
    // row it took from `agendaSections_`, and `eventAt` uses them to look into `sectionEvents_`.
    agendaSections_.clear();
    sectionEvents_.clear();
    for (const AgendaSection& section : calendar_widget::agendaSections(service.upcomingEvents().get(), now)) {
        QVariantList rows;
        for (const CalendarEventSnapshot& event : section.events)
            rows.append(QVariantMap { { "title", event.title }, { "schedule", rowScheduleText(event) }, { "color", event.color } });
        // Upper-casing through the system locale follows the rules of its language; in Turkish,
        // "i" becomes "İ", which QString's own `toUpper` would not give.
        agendaSections_.append(QVariantMap { { "title", QLocale::system().toUpper(section.title) }, { "rows", rows } });
        sectionEvents_.append(section.events);
    }
}

std::optional<CalendarEventSnapshot> CalendarWidgetTileViewModel::eventAt(int section, int row) const
{
    // The indices come from QML and may belong to a list that a recompute has since shortened.
    // With two sections, section 2 or a negative index gives no event, and the callers then do
    // nothing.
    if (section < 0 || section >= sectionEvents_.size() || row < 0 || row >= sectionEvents_[section].size())
        return std::nullopt;
    return sectionEvents_[section][row];
}

void CalendarWidgetTileViewModel::openMeetingLink()
{
    if (meetingLink_)
        openURL(*meetingLink_, QStringLiteral("The meeting link"));
}

void CalendarWidgetTileViewModel::openEvent(int section, int row)
{
    if (const auto event = eventAt(section, row))
        openURL(calendar_widget::calendarEventURL(*event), QStringLiteral("A calendar application"));
}

QList<ContextAction> CalendarWidgetTileViewModel::eventMenu(const CalendarEventSnapshot& e)
{
    // The actions capture the event by value, so a chosen entry works on the event the menu was
    // opened for, even if a recompute has replaced the agenda in the meantime.
    QList<ContextAction> actions { ContextAction::makeAction(localized("Open in Calendar"), [e] { openURL(calendar_widget::calendarEventURL(e), QStringLiteral("A calendar application")); }) };
    if (e.quickJoinURL) {
        // These lambdas dereference `quickJoinURL` without a test because they are created only
        // when it is set and each holds its own constant copy. The link is copied fully encoded,
        // so spaces and non-ASCII characters stay percent-encoded when it is pasted elsewhere.
        actions << ContextAction::makeAction(localized("Join Meeting"), [e] { openURL(*e.quickJoinURL, QStringLiteral("The meeting link")); })
                << ContextAction::makeAction(localized("Copy Meeting Link"), [e] { copyText(e.quickJoinURL->toString(QUrl::FullyEncoded)); });
    }
    actions << ContextAction::makeDivider() << ContextAction::makeAction(localized("Copy Title"), [e] { copyText(e.title); });
    if (!e.location.isEmpty())
        actions << ContextAction::makeAction(localized("Copy Location"), [e] { copyText(e.location); });
    return actions;
}

void CalendarWidgetTileViewModel::showEventMenu(int section, int row)
{
    const std::optional<CalendarEventSnapshot> event = eventAt(section, row);
    if (!event)
        return;
    // The presenter releases the menu before the chosen entry runs (an entry may raise an alert).
    ContextMenuPresenter::Request request;
    request.actions = eventMenu(*event);
    // The row's geometry is not known here, so a rectangle of one by one at the pointer's global
    // position serves as the anchor.
    request.anchor = QRect(QCursor::pos(), QSize(1, 1));
    request.preferredEdge = RectEdge::minY;
    request.holdsDock = false;
    ContextMenuPresenter::shared().present(std::move(request));
}

// ---- Reminders ----

RemindersWidgetTileViewModel::RemindersWidgetTileViewModel(QObject* parent)
    : DataWidgetViewModel(parent)
{
    const RemindersService& service = RemindersService::shared();
    recomputeOnChange(service.snapshot(), service.isLoading(), service.lastErrorDescription());
    update();
}

bool RemindersWidgetTileViewModel::isLoading() const { return RemindersService::shared().isLoading().get(); }

QString RemindersWidgetTileViewModel::upNextText() const { return localized("UP NEXT"); }

void RemindersWidgetTileViewModel::refreshWhenShown() { RemindersService::shared().refresh(false); }

void RemindersWidgetTileViewModel::recompute()
{
    using namespace reminders_widget;
    const RemindersService& service = RemindersService::shared();
    const QDateTime now = this->now();
    const Metrics m = reminders_widget::metrics(offered(), span());
    // "extraInset" is half of what the corner radius exceeds the padding by, at spans three and
    // four only: a radius of 24 with a padding of 10 gives 7. Because it uses the radius,
    // `setCornerRadius` needs a recompute too.
    metrics_ = { { "padding", m.padding }, { "rowSpacing", m.rowSpacing }, { "stackSpacing", m.stackSpacing },
        { "accentBarWidth", m.accentBarWidth }, { "headerFontSize", m.headerFontSize }, { "titleFontSize", m.titleFontSize },
        { "headlineFontSize", m.headlineFontSize }, { "detailFontSize", m.detailFontSize }, { "iconSize", m.iconSize },
        { "extraInset", span() == TileSpan::three || span() == TileSpan::four ? (cornerRadius() - m.padding) * 0.5 : 0.0 } };
    const auto& snapshot = service.snapshot().get();
    std::optional<ReminderItemSnapshot> first;
    // A missing snapshot and an empty one are treated alike: `first` stays unset and the state
    // texts take over. Later items are not used by this tile.
    if (snapshot && !snapshot->items.isEmpty())
        first = snapshot->items.first();
    hasItem_ = first.has_value();
    // The tint is worked out with or without a reminder, whereas `accent_` below changes only when
    // there is one.
    tint_ = backgroundTint(first, now);
    const std::optional<QString>& error = service.lastErrorDescription().get();
    texts_ = { { "stateTitle", stateTitle(service.isLoading().get(), error) }, { "stateMessage", stateMessage(error) },
        { "stateSymbol", error ? QStringLiteral("checklist.unchecked") : QStringLiteral("checklist.checked") },
        { "showsStateMessage", span() != TileSpan::one }, { "stateMessageLines", span() == TileSpan::two ? 2 : 3 } };
    if (first) {
        accent_ = reminders_widget::accentColor(first->dueCategory(now));
        texts_.insert("title", first->title);
        texts_.insert("headline", dueHeadline(*first, now));
        texts_.insert("dueLine", span() == TileSpan::two ? twoTileDueLine(*first, now) : dueLine(*first, now));
    }
}

// ---- Batteries ----

BatteriesWidgetTileViewModel::BatteriesWidgetTileViewModel(QObject* parent)
    : DataWidgetViewModel(parent)
{
    const BatteriesService& service = BatteriesService::shared();
    recomputeOnChange(service.snapshot(), service.isLoading());
    update();
}

bool BatteriesWidgetTileViewModel::isLoading() const { return BatteriesService::shared().isLoading().get(); }

QString BatteriesWidgetTileViewModel::emptyTitle() const { return batteries_widget::emptyTitle(isLoading()); }

QString BatteriesWidgetTileViewModel::hint() const { return batteries_widget::hint(); }

void BatteriesWidgetTileViewModel::refreshWhenShown()
{
    BatteriesService& service = BatteriesService::shared();
    // A first showing refreshes, and so does one at least 60000 ms after the last refresh: 59
    // seconds after it nothing is asked, at 60 seconds it is.
    const std::optional<QDateTime> last = service.lastRefreshDate();
    if (!last || last->msecsTo(now()) >= 60000)
        service.refresh();
}

void BatteriesWidgetTileViewModel::recompute()
{
    using namespace batteries_widget;
    const auto& snapshot = BatteriesService::shared().snapshot().get();
    // The layout gets the full number of devices, not the number that fits. With 8 devices and a
    // capacity of 4, `metrics` is told 8 while the loop below passes on 4.
    const int count = snapshot ? static_cast<int>(snapshot->devices.size()) : 0;
    const Metrics m = batteries_widget::metrics(offered(), span(), count);
    metrics_ = { { "outerInset", m.outerInset }, { "columnSpacing", m.columnSpacing }, { "stackSpacing", m.stackSpacing },
        { "titleFontSize", m.titleFontSize }, { "hintFontSize", m.hintFontSize }, { "ringDiameter", m.ringDiameter },
        { "ringLineWidth", m.ringLineWidth }, { "symbolFontSize", m.symbolFontSize }, { "percentFontSize", m.percentFontSize },
        { "boltFontSize", m.boltFontSize }, { "badgeSize", m.badgeSize }, { "badgeOffset", m.badgeOffset },
        { "showsHint", !isLoading() && span() != TileSpan::one }, { "hintLines", span() == TileSpan::two ? 2 : 3 } };
    // Cleared before the early return, so that losing the snapshot empties the list instead of
    // leaving old devices on screen.
    devices_.clear();
    if (!snapshot)
        return;
    for (const BatteryDeviceSnapshot& device : snapshot->devices.mid(0, deviceCapacity(span())))
        devices_.append(QVariantMap { { "id", device.id }, { "symbol", kindSymbol(device.kind) }, { "fraction", ringFraction(device) },
            { "percentText", percentText(device) }, { "color", levelColor(device) }, { "isCharging", device.isCharging } });
}

// ---- System status ----

SystemStatusWidgetTileViewModel::SystemStatusWidgetTileViewModel(QObject* parent)
    : DataWidgetViewModel(parent)
{
    recomputeOnChange(SystemStatusService::shared().snapshot());
    update();
}

QString SystemStatusWidgetTileViewModel::title() const { return localized("System Status"); }

void SystemStatusWidgetTileViewModel::refreshWhenShown()
{
    SystemStatusService& service = SystemStatusService::shared();
    const std::optional<QDateTime> last = service.lastRefreshDate();
    if (!last || last->msecsTo(now()) >= staleSeconds * 1000)
        service.refresh();
}

void SystemStatusWidgetTileViewModel::recompute()
{
    // The shorter side is held at 1 or more, which keeps the sizes positive before a real size
    // arrives. A side of 100 gives padding 10, font 11 and bar height 3.5; at 200 the font stops
    // at 13, and at 40 the bar stays at 2 instead of 1.4.
    const double side = std::max(1.0, std::min(offered().width, offered().height));
    metrics_ = { { "padding", 0.1 * side }, { "rowSpacing", 0.05 * side }, { "fontSize", std::min(13.0, 0.11 * side) },
        { "barHeight", std::max(2.0, 0.035 * side) } };
    rows_.clear();
    const auto& snapshot = SystemStatusService::shared().snapshot().get();
    if (!snapshot)
        return;
    // The tables are built once and kept. The titles stay untranslated keys, so `localized` runs
    // on them in every pass.
    static const QHash<SystemStatusMetricKind, QString> symbols { { SystemStatusMetricKind::cpu, QStringLiteral("cpu") },
        { SystemStatusMetricKind::memory, QStringLiteral("memorychip") }, { SystemStatusMetricKind::network, QStringLiteral("network") } };
    static const QHash<SystemStatusMetricKind, const char*> titles { { SystemStatusMetricKind::cpu, "CPU" },
        { SystemStatusMetricKind::memory, "Memory" }, { SystemStatusMetricKind::network, "Network" } };
    // One tile shows the processor only; two the processor and memory.
    const int shown = span() == TileSpan::one ? 1 : isExpanded() || span() != TileSpan::two ? 3 : 2;
    // Span one wins over the expanded flag and still gives one row, while an expanded tile at span
    // two gives three. Taking the first rows relies on the order in which `palvo::metrics` returns
    // them.
    for (const SystemStatusMetricSnapshot& row : palvo::metrics(*snapshot).mid(0, shown))
        rows_.append(QVariantMap { { "id", row.id() }, { "symbol", symbols.value(row.kind) }, { "title", localized(titles.value(row.kind)) },
            { "primary", row.primaryText }, { "secondary", row.secondaryText }, { "progress", row.progress } });
}

// ---- Weather ----

WeatherWidgetData::~WeatherWidgetData() = default;

void WeatherWidgetData::publish(std::optional<WeatherSnapshot> snapshot, bool isLoading, std::optional<QString> error)
{
    // The three values are stored one after another, and a report goes out before its value is in
    // place. The view model recomputes on the next turn, so it reads all three from the same call.
    snapshot_.set(std::move(snapshot));
    isLoading_.set(isLoading);
    lastErrorDescription_.set(std::move(error));
}

WeatherWidgetTileViewModel::WeatherWidgetTileViewModel(QObject* parent)
    : DataWidgetViewModel(parent)
{
    const WeatherWidgetData& data = WeatherWidgetData::shared();
    recomputeOnChange(data.snapshot(), data.isLoading());
    update();
}

QString WeatherWidgetTileViewModel::temperatureText(std::optional<double> degrees)
{
    // Infinity and NaN have to be caught here because the result of `llround` is unspecified for
    // them.
    if (!degrees || !std::isfinite(*degrees))
        return QStringLiteral("--");
    // Halves round away from zero, so 20.5 gives "21°" and -2.5 gives "-3°". Going through an
    // integer also means that -0.4 reads "0°", without a minus sign.
    const long long rounded = std::llround(*degrees);
    return QString::number(rounded == 0 ? 0 : rounded) + QStringLiteral("\u00B0");
}

void WeatherWidgetTileViewModel::refreshWhenShown() { WeatherWidgetData::shared().refresh(); }

void WeatherWidgetTileViewModel::recompute()
{
    const WeatherWidgetData& data = WeatherWidgetData::shared();
    const double side = std::max(1.0, std::min(offered().width, offered().height));
    // The symbol and temperature sizes reach their caps at a side of 100. At 120 the padding grows
    // to 14.4, but the symbol stays at 30, the temperature at 28 and the detail font at 13.
    metrics_ = { { "padding", 0.12 * side }, { "spacing", 0.05 * side }, { "symbolSize", std::min(30.0, 0.3 * side) },
        { "temperatureFontSize", std::min(28.0, 0.28 * side) }, { "detailFontSize", std::min(13.0, 0.12 * side) } };
    const auto& snapshot = data.snapshot().get();
    hasWeather_ = snapshot.has_value();
    forecast_.clear();
    // `texts_` has two separate sets of keys: "title" and "message" without a snapshot, the
    // weather keys with one. `hasWeather_` tells QML which set is filled.
    if (!snapshot) {
        const std::optional<QString>& error = data.lastErrorDescription().get();
        texts_ = { { "title", data.isLoading().get() ? localized("Loading Weather") : localized("Weather Unavailable") },
            { "message", error.value_or(QString()) } };
        return;
    }
    texts_ = { { "location", snapshot->locationName }, { "temperature", temperatureText(snapshot->temperature) },
        { "condition", snapshot->conditionDescription }, { "symbol", snapshot->symbolName },
        { "highLow", QStringLiteral("H:%1 L:%2").arg(temperatureText(snapshot->highTemperature), temperatureText(snapshot->lowTemperature)) } };
    // At most five days are passed on; a shorter forecast gives just the days it has.
    for (const WeatherForecastDay& day : snapshot->forecast.mid(0, 5))
        forecast_.append(QVariantMap { { "day", formattedDate(day.date, QStringLiteral("EEE")) }, { "symbol", day.symbolName },
            { "high", temperatureText(day.highTemperature) }, { "low", temperatureText(day.lowTemperature) } });
}

} // namespace palvo
