/*
 * Exercises the models behind the calendar, reminders, batteries, search and smart stack tiles.
 * Most tests call pure functions with a fixed "now" and hand-built snapshots, so texts, sizes and
 * colours depend on nothing but their arguments; where wording follows the locale, just the stable
 * part is compared. The search and stack tests drive objects with state, where the order of calls
 * and the time between them matter. The last test gathers symbol names from the widgets and looks
 * each one up in the picture table.
 */
#include "platform/symbols/SymbolImages.h"
#include "tests/support/TestWorld.h"
#include "widget_data/WeatherForecast.h"
#include "widget_tiles/BatteriesWidgetModel.h"
#include "widget_tiles/CalendarWidgetModel.h"
#include "widget_tiles/DataWidgetViewModels.h"
#include "widget_tiles/LocalizedDates.h"
#include "widget_tiles/RemindersWidgetModel.h"
#include "widget_tiles/SearchWidgetModel.h"
#include "widget_tiles/SearchWidgetTileViewModel.h"
#include "widget_tiles/SmartStackTileViewModel.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Dates in local time, as the widgets judge days.
QDateTime local(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }

// The title doubles as the identifier and the end is an hour after the start, even for an all-day
// event, so a test states just what it cares about.
CalendarEventSnapshot event(const QString& title, QDateTime start, bool allDay = false)
{
    CalendarEventSnapshot e;
    e.eventIdentifier = title;
    e.title = title;
    e.startDate = start;
    e.endDate = start.addSecs(3600);
    e.isAllDay = allDay;
    return e;
}

TEST(CalendarWidgetTexts, RelativeStart)
{
    const QDateTime now = local(10, 9);
    // Units are cut off, not rounded: 90 seconds is "in 1m" and 50 hours "in 2d". "Tomorrow" goes
    // by elapsed time, from a day up to 48 hours: 47 hours after 09:00 on the 10th is 08:00 on the
    // 12th, yet still reads "tomorrow". Whole hours drop the minutes.
    const std::pair<qint64, const char*> cases[] = { { -5, "now" }, { 0, "now" }, { 30, "in 0m" }, { 90, "in 1m" }, { 7200, "in 2h" },
        { 7500, "in 2h 5m" }, { 30 * 3600, "tomorrow" }, { 47 * 3600, "tomorrow" }, { 48 * 3600, "in 2d" }, { 50 * 3600, "in 2d" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(calendar_widget::relativeStartText(event("e", now.addSecs(seconds)), now), QString::fromLatin1(text)) << seconds;
}

TEST(CalendarWidgetTexts, MeetingLinkLabelDropsOnlyALeadingWww)
{
    const std::pair<const char*, const char*> cases[] = { { "https://www.example.com/j/1", "example.com" },
        { "https://awww.example.com/j/1", "awww.example.com" }, { "https://meet.www.example.com", "meet.www.example.com" },
        { "zoommtg:join?confno=1", "zoommtg:join?confno=1" } };
    for (const auto& [url, label] : cases)
        EXPECT_EQ(calendar_widget::meetingLinkLabel(QUrl(QString::fromLatin1(url))), QString::fromLatin1(label)) << url;
}

TEST(CalendarWidgetTexts, AllDayAndEmptyStates)
{
    const QDateTime now = local(10, 9);
    EXPECT_EQ(calendar_widget::compactTimeText(event("e", local(10, 0), true), now), "ALL DAY");
    EXPECT_EQ(calendar_widget::compactScheduleText(event("e", local(10, 0), true), now), "Today, all day");
    // The day in front is worded by the locale, so the comparison covers the ending alone.
    EXPECT_TRUE(calendar_widget::compactScheduleText(event("e", local(12, 0), true), now).endsWith(", all day"));
    EXPECT_EQ(calendar_widget::rowScheduleText(event("e", local(12, 0), true)), "All day");
    EXPECT_TRUE(calendar_widget::rowScheduleText(event("e", local(12, 9))).contains(QStringLiteral(" \u2013 ")));
    // Loading takes precedence over an error message, and an error over the plain empty state.
    EXPECT_EQ(calendar_widget::emptyStateTitle(true, QStringLiteral("x")), "Loading Calendar");
    EXPECT_EQ(calendar_widget::emptyStateTitle(false, QStringLiteral("x")), "Calendar Unavailable");
    EXPECT_EQ(calendar_widget::emptyStateTitle(false, std::nullopt), "No Upcoming Events");
    EXPECT_EQ(calendar_widget::emptyStateMessage(std::nullopt), QStringLiteral("You\u2019re clear for now."));
}

TEST(CalendarWidgetTexts, CompactMetrics)
{
    const calendar_widget::CompactLayoutMetrics m = calendar_widget::compactMetrics({ 136, 64 }, TileSpan::two);
    // The small sizes scale with the height of 64: 0.12 * 64 = 7.68 for the padding and 0.17 * 64
    // = 10.88 for the title. At 200 points the title meets its cap, 14 for one tile and 16 for
    // two.
    EXPECT_DOUBLE_EQ(m.contentPadding, 7.68);
    EXPECT_DOUBLE_EQ(m.accentWidth, 5.76);
    EXPECT_DOUBLE_EQ(m.titleFontSize, 10.88);
    EXPECT_DOUBLE_EQ(m.iconSize, 17.92);
    EXPECT_DOUBLE_EQ(calendar_widget::compactMetrics({ 200, 200 }, TileSpan::one).titleFontSize, 14);
    EXPECT_DOUBLE_EQ(calendar_widget::compactMetrics({ 200, 200 }, TileSpan::two).titleFontSize, 16);
    const calendar_widget::ExpandedLayoutMetrics e = calendar_widget::expandedMetrics({ 240, 240 });
    // These scale with the 240 point size too: 0.07 gives the padding of 16.8, 0.018 the row
    // spacing of 4.32 and 0.15 the icon of 36.
    EXPECT_DOUBLE_EQ(e.contentPadding, 16.8);
    EXPECT_DOUBLE_EQ(e.eventRowSpacing, 4.32);
    EXPECT_DOUBLE_EQ(e.emptyIconSize, 36);
}

TEST(CalendarAgenda, GroupsByTheDayEventsStart)
{
    const QDateTime now = local(10, 8);
    // Event "e" is on the 10th but comes last in the list, after other days. It must still join
    // "Today" as the third entry, so grouping cannot rely on neighbours sharing a day.
    const QList<CalendarEventSnapshot> events { event("a", local(10, 9)), event("b", local(10, 14)), event("c", local(11, 10)),
        event("d", local(13, 10)), event("e", local(10, 20)) };
    const QList<calendar_widget::AgendaSection> sections = calendar_widget::agendaSections(events, now);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title, "Today");
    EXPECT_EQ(sections[0].events.size(), 3);
    EXPECT_EQ(sections[0].events[2].title, "e");
    EXPECT_EQ(sections[1].title, "Tomorrow");
    // The heading for a later day depends on the locale, so it just has to exist and differ from
    // "Tomorrow".
    EXPECT_FALSE(sections[2].title.isEmpty());
    EXPECT_NE(sections[2].title, "Tomorrow");
}

TEST(CalendarAgenda, EventAddressEscapesTheIdentifier)
{
    CalendarEventSnapshot e = event("x", local(10, 9));
    // Each of these marks has a meaning in a URL: a bare slash would split the path, "?" would
    // start the query and "#" a fragment. Escaped, the identifier stays one path segment and the
    // real query survives.
    e.eventIdentifier = QStringLiteral("AB/CD?x=1#y");
    const QUrl url = calendar_widget::calendarEventURL(e);
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.host(), "ekevent");
    EXPECT_EQ(url.path(QUrl::FullyEncoded), "/AB%2FCD%3Fx%3D1%23y");
    EXPECT_EQ(url.query(), "method=show&options=more");
    EXPECT_EQ(url.fragment(), QString());
}

TEST(CalendarAgenda, RowMenu)
{
    CalendarEventSnapshot plain = event("x", local(10, 9));
    // The outline lists the titles in order, with "---" for a separator. Entries for joining
    // appear once there is a meeting link, and the one for the location once there is a location,
    // so no row acts on a missing value.
    EXPECT_EQ(ContextAction::outline(CalendarWidgetTileViewModel::eventMenu(plain)), (QStringList { "Open in Calendar", "---", "Copy Title" }));
    plain.quickJoinURL = QUrl("https://meet.example.com/1");
    plain.location = "Room 1";
    EXPECT_EQ(ContextAction::outline(CalendarWidgetTileViewModel::eventMenu(plain)),
        (QStringList { "Open in Calendar", "Join Meeting", "Copy Meeting Link", "---", "Copy Title", "Copy Location" }));
}

// Takes the due date and the "has a time" flag separately: a due date at midnight without the flag
// means some time that day, not 00:00.
ReminderItemSnapshot reminder(std::optional<QDateTime> due, bool hasTime, QString list = QStringLiteral("Work"))
{
    ReminderItemSnapshot r;
    r.identifier = "r";
    r.title = "Task";
    r.dueDate = due;
    r.hasDueTime = hasTime;
    r.listTitle = list;
    return r;
}

TEST(RemindersWidgetTexts, DueTextsPerSpan)
{
    const QDateTime now = local(10, 9);
    struct Case {
        const char* name;
        ReminderItemSnapshot item;
        QString headline;
        QString dueLine;
        QString twoTile;
    };
    // Taken from the same formatter the widget uses, since the clock style varies by locale. The
    // next check makes sure that it shows no seconds.
    const QString laterToday = shortTimeText(local(10, 17));
    EXPECT_FALSE(laterToday.contains(QStringLiteral(":00:00")));
    // The list name follows the day, and without a due date it stands alone in the two-tile line.
    // If that is missing too, "No due date" is used so that the line is never blank.
    const Case cases[] = {
        { "today with a time", reminder(local(10, 17), true), laterToday.toUpper(), laterToday, laterToday + " \u2022 Work" },
        { "today without a time", reminder(local(10, 0), false), "TODAY", "Today in Work", "Today \u2022 Work" },
        { "tomorrow", reminder(local(11, 0), false), "TOM", "Tomorrow in Work", "Tomorrow \u2022 Work" },
        { "no due date", reminder(std::nullopt, false, "Home"), "TO DO", "No due date", "Home" },
        { "no due date, no list", reminder(std::nullopt, false, ""), "TO DO", "No due date", "No due date" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reminders_widget::dueHeadline(c.item, now), c.headline) << c.name;
        EXPECT_EQ(reminders_widget::dueLine(c.item, now), c.dueLine) << c.name;
        EXPECT_EQ(reminders_widget::twoTileDueLine(c.item, now), c.twoTile) << c.name;
    }
    const ReminderItemSnapshot overdue = reminder(local(9, 0), false);
    EXPECT_EQ(reminders_widget::dueHeadline(overdue, now), "OVERDUE");
    // The date in the middle follows the locale, so the start and the end are compared separately.
    EXPECT_TRUE(reminders_widget::dueLine(overdue, now).startsWith(QStringLiteral("Overdue \u2022 ")));
    EXPECT_TRUE(reminders_widget::dueLine(overdue, now).endsWith(" in Work"));
    // Weeks overdue: a weekday, never a month and day.
    const ReminderItemSnapshot longOverdue = reminder(local(1, 0).addDays(-20), false);
    EXPECT_EQ(reminders_widget::dateLabel(longOverdue, now), formattedDate(*longOverdue.dueDate, "EEE"));
    EXPECT_EQ(reminders_widget::stateTitle(false, std::nullopt), "All Clear");
    EXPECT_EQ(reminders_widget::stateTitle(false, QStringLiteral("no")), "Reminders Unavailable");
    EXPECT_EQ(reminders_widget::stateTitle(true, std::nullopt), "Loading Reminders");
}

// Takes the levels as a list because one device can report several parts, or none.
BatteryDeviceSnapshot device(QList<BatteryLevelSnapshot> levels, bool charging)
{
    BatteryDeviceSnapshot d;
    d.id = "d";
    d.levels = std::move(levels);
    d.isCharging = charging;
    return d;
}

TEST(BatteriesWidget, RingsAndColours)
{
    using C = BatteryLevelSnapshot::Component;
    const QColor green(48, 209, 88), orange(255, 159, 10), red(255, 69, 58);
    // The ring shows the mean, (90 + 90 + 15) / 3 = 65. The colour is orange all the same, which
    // fits the weakest part deciding it and not the mean.
    const BatteryDeviceSnapshot headphones = device({ { C::left, 90 }, { C::right, 90 }, { C::caseBattery, 15 } }, false);
    EXPECT_DOUBLE_EQ(batteries_widget::ringFraction(headphones), 0.65);
    EXPECT_EQ(batteries_widget::percentText(headphones), "65%");
    EXPECT_EQ(batteries_widget::levelColor(headphones), orange);
    // Charging turns a level of 15 green but leaves 10 red.
    EXPECT_EQ(batteries_widget::levelColor(device({ { C::main, 15 } }, true)), green);
    EXPECT_EQ(batteries_widget::levelColor(device({ { C::main, 10 } }, true)), red);
    // The ring stops at a full circle, while the text repeats the reported number, even above 100.
    const BatteryDeviceSnapshot over = device({ { C::main, 120 } }, false);
    EXPECT_DOUBLE_EQ(batteries_widget::ringFraction(over), 1);
    EXPECT_EQ(batteries_widget::percentText(over), "120%");
    // With no levels there is nothing to average, so the text is a placeholder and the ring is
    // empty; dividing by the count would fail here.
    EXPECT_EQ(batteries_widget::percentText(device({}, false)), "--");
    EXPECT_DOUBLE_EQ(batteries_widget::ringFraction(device({}, false)), 0);
}

TEST(BatteriesWidget, MetricsByDevicesShown)
{
    // One device at span four: a ring sized for one column.
    const batteries_widget::Metrics one = batteries_widget::metrics({ 400, 100 }, TileSpan::four, 1);
    EXPECT_DOUBLE_EQ(one.ringDiameter, 76 * 0.52);
    // Six devices are limited to the four that the span holds. The width less 24 leaves 176, and
    // three gaps of 8 leave 152 for four rings, 38 each. That is less than the 39.52 the height
    // allows, so the width decides.
    const batteries_widget::Metrics four = batteries_widget::metrics({ 200, 100 }, TileSpan::four, 6);
    EXPECT_DOUBLE_EQ(four.ringDiameter, (176 - 8 * 3) / 4.0);
    // An empty size is computed as one point and a count of zero does no harm: the result stays
    // small and positive.
    EXPECT_DOUBLE_EQ(batteries_widget::metrics({ 0, 0 }, TileSpan::one, 0).ringDiameter, 0.6 * 0.76);
    EXPECT_EQ(batteries_widget::deviceCapacity(TileSpan::two), 2);
}

TEST(SearchWidget, EncodesTheWholeTextAsOneValue)
{
    // "&", "=" and "+" have to be escaped, or the search would end early or read the plus as a
    // space. "/" and "?" are legal inside a query and stay as they are. Outer blanks are trimmed,
    // and a text with nothing left opens the start page.
    const std::pair<const char*, const char*> cases[] = {
        { "  cats and dogs  ", "https://www.google.com/search?q=cats%20and%20dogs" },
        { "a&b=c+d", "https://www.google.com/search?q=a%26b%3Dc%2Bd" },
        { "what?/why", "https://www.google.com/search?q=what?/why" },
        { "caf\u00e9", "https://www.google.com/search?q=caf%C3%A9" },
        { "   ", "https://www.google.com/" },
        { "", "https://www.google.com/" },
    };
    for (const auto& [query, url] : cases)
        EXPECT_EQ(search_widget::searchURL(QString::fromUtf8(query)).toString(QUrl::FullyEncoded), QString::fromLatin1(url)) << query;
    EXPECT_EQ(search_widget::submit("  x ").remainingQuery, "");
    // A blank search has nothing to send, so the text is left in the field; a real one clears it.
    EXPECT_EQ(search_widget::submit("   ").remainingQuery, "   ");
}

TEST(SearchWidget, FocusSetsTheSwitchAtOnceAndTheKeyWindowNext)
{
    QStringList events;
    // Both hooks write to one list, which makes their order relative to each other visible.
    SearchWidgetTileViewModel::installKeyWindowHooks({ [&events](bool v) { events << QStringLiteral("allows %1").arg(v); },
        [&events](bool v) { events << QStringLiteral("key %1").arg(v); } });
    SearchWidgetTileViewModel search;
    search.setRenderedSpan(3);
    search.setFieldFocused(true);
    EXPECT_TRUE(SearchWidgetTileViewModel::allowsKeyWindow());
    // The switch has changed within the call, while the key window request still waits for the run
    // loop. A window asked to become key has to find the switch already set.
    EXPECT_EQ(events, (QStringList { "allows 1" }));
    search.setQuery("x");
    search.submit();
    EXPECT_FALSE(search.isFieldFocused());
    EXPECT_EQ(search.query(), "");
    runUntilIdle();
    // Submitting gave up focus before the run loop ran, so both switch changes come first and the
    // two key requests follow in the order they were made.
    EXPECT_EQ(events, (QStringList { "allows 1", "allows 0", "key 1", "key 0" }));
    // The hooks hold a reference to the local list, so they have to go before it does.
    SearchWidgetTileViewModel::installKeyWindowHooks({});
}

// Each test begins with three pages and the first one selected.
class SmartStackPaging : public ::testing::Test {
protected:
    SmartStackPager pager;
    void SetUp() override { pager.appeared({ "a", "b", "c" }); }
};

TEST_F(SmartStackPaging, GathersDeltasThenPagesOnceAndSwallowsForAMoment)
{
    // Deltas add up: after -3 the page stands, and at -4.5 it turns once and the sum starts again
    // from zero. The result says whether the scroll was used, not whether the page changed.
    EXPECT_TRUE(pager.handleScroll(0, -1.5));
    EXPECT_TRUE(pager.handleScroll(0, -1.5));
    EXPECT_EQ(pager.selection(), 0);
    EXPECT_TRUE(pager.handleScroll(0, -1.5));
    EXPECT_EQ(pager.selection(), 1);
    EXPECT_DOUBLE_EQ(pager.accumulatedScrollOffset(), 0);
    EXPECT_TRUE(pager.showsPagingIndicator());
    // Within 0.2 s: used, but nothing gathered.
    advance(0.1);
    EXPECT_TRUE(pager.handleScroll(0, -10));
    EXPECT_EQ(pager.selection(), 1);
    EXPECT_DOUBLE_EQ(pager.accumulatedScrollOffset(), 0);
    // 0.25 seconds after the page turn, but just 0.15 after the swallowed scroll: scrolling during
    // the pause does not prolong it.
    advance(0.15);
    // The axis with the larger movement counts, so -5 sideways pages on although the vertical
    // delta points the other way.
    EXPECT_TRUE(pager.handleScroll(-5, 2));
    EXPECT_EQ(pager.selection(), 2);
    // At the end: no wrap, but the indicator shows and the gate closes again.
    advance(0.3);
    EXPECT_TRUE(pager.handleScroll(3, -3 - 2));
    EXPECT_EQ(pager.selection(), 2);
    EXPECT_TRUE(pager.showsPagingIndicator());
    // The two steps bracket the indicator's life, which ends about 0.8 seconds after the last
    // paging attempt.
    advance(0.79);
    EXPECT_TRUE(pager.showsPagingIndicator());
    advance(0.02);
    EXPECT_FALSE(pager.showsPagingIndicator());
    // Back up.
    EXPECT_TRUE(pager.handleScroll(0, 4));
    EXPECT_EQ(pager.selection(), 1);
    // A scroll without movement is not used, even right after a page turn when others would be
    // swallowed.
    EXPECT_FALSE(pager.handleScroll(0, 0));
}

TEST_F(SmartStackPaging, ListChanges)
{
    pager.widgetIdentifiersChanged({ "a", "b", "c", "d" });
    // A widget that was added becomes the selected page, and the indicator shows that the stack
    // has moved.
    EXPECT_EQ(pager.selection(), 3);
    EXPECT_TRUE(pager.showsPagingIndicator());
    advance(1);
    pager.widgetIdentifiersChanged({ "a", "b", "c" });
    // The selected page is gone, so the selection drops to the last one left, this time without
    // the indicator.
    EXPECT_EQ(pager.selection(), 2);
    EXPECT_FALSE(pager.showsPagingIndicator());
    pager.widgetIdentifiersChanged({ "a" });
    EXPECT_EQ(pager.selection(), 0);
    // With a single widget there is nothing to page through, so the scroll is not used and may
    // serve something else.
    EXPECT_FALSE(pager.handleScroll(0, -10));
}

} // namespace

namespace {

// The identifier also serves as the name, and the order of the list is the order of the pages.
SmartStackTile stackOf(QStringList ids)
{
    SmartStackTile stack;
    stack.identifier = "stack";
    for (const QString& id : ids)
        stack.widgets.append(WidgetTile { id, id, WidgetKind::calendar(), "verinalt.Palvo", TileSpan::one });
    return stack;
}

TEST(SmartStackTileModel, StartsOnTheFirstWidgetAndJumpsToAnAddedOne)
{
    SmartStackTileViewModel model;
    model.setActive(true);
    model.setStack(QVariant::fromValue(stackOf({ "a", "b" })));
    EXPECT_EQ(model.currentIdentifier(), "a");
    // Filling the stack for the first time is not treated as adding widgets: it neither jumps to
    // the last one nor shows the indicator.
    EXPECT_FALSE(model.showsPagingIndicator());
    EXPECT_TRUE(model.handleScroll(0, -5));
    EXPECT_EQ(model.currentIdentifier(), "b");
    model.setStack(QVariant::fromValue(stackOf({ "a", "b", "c" })));
    EXPECT_EQ(model.currentIdentifier(), "c");
    // Hides the indicator at once; no time is advanced here for it to run out.
    model.setActive(false);
    EXPECT_FALSE(model.showsPagingIndicator());
    // An empty stack has no current widget, so the model returns an invalid variant and its
    // readers must check for that.
    model.setStack(QVariant::fromValue(stackOf({})));
    EXPECT_FALSE(model.currentWidget().isValid());
}

} // namespace

namespace {

// Every symbol a widget face names has a picture to draw (a name without one would
// draw a plain circle in its place).
TEST(WidgetSymbols, EverySymbolAWidgetNamesHasAPicture)
{
    // These names are listed by hand, so a symbol newly used by a widget has to be added here to
    // be covered. The battery and weather names below come from the functions that choose them.
    QStringList names { QStringLiteral("play.fill"), QStringLiteral("pause.fill"), QStringLiteral("backward.fill"), QStringLiteral("forward.fill"),
        QStringLiteral("heart"), QStringLiteral("heart.fill"), QStringLiteral("quote.bubble.fill"), QStringLiteral("xmark"),
        QStringLiteral("magnifyingglass"), QStringLiteral("calendar.badge.clock"), QStringLiteral("calendar.badge.exclamationmark"),
        QStringLiteral("bolt.fill"), QStringLiteral("checklist.checked"), QStringLiteral("checklist.unchecked"), QStringLiteral("square.stack.3d.up"),
        QStringLiteral("cpu"), QStringLiteral("memorychip"), QStringLiteral("network"), QStringLiteral("location.slash") };
    using Kind = BatteryDeviceSnapshot::Kind;
    for (Kind kind : { Kind::mac, Kind::keyboard, Kind::trackpad, Kind::mouse, Kind::headphones, Kind::accessory })
        names << batteries_widget::kindSymbol(kind);
    // Runs through the codes 0 to 99 with both values of the flag, so codes without a symbol of
    // their own must also lead to a name that has a picture.
    for (int code = 0; code < 100; ++code)
        names << weather::weatherSymbolName(code, true) << weather::weatherSymbolName(code, false);
    // Many codes share a symbol; without this one missing picture would be reported many times
    // over.
    names.removeDuplicates();
    for (const QString& name : names)
        EXPECT_TRUE(SymbolImages::isKnown(name)) << name.toStdString();
}

} // namespace
