/*
 * Checks the plain values behind the tiles: what each widget kind answers about title, spans and
 * extent, how tiles compare, and which widgets the catalogue offers. Built-in kinds answer from
 * fixed data, while plug-in kinds go through the shared ExternalWidgetRegistry on each call. That
 * registry is global state, so tests that fill it affect later answers, and a test that counts
 * entries must first set it or find it empty.
 */
#include "dock_model/Tile.h"
#include "dock_model/WidgetKindInfo.h"
#include "dock_model/WidgetRegistration.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

std::vector<TileSpan> allSpans() { return { TileSpan::one, TileSpan::two, TileSpan::three, TileSpan::four }; }

// The values are chosen to differ from the answers for a plug-in that is not loaded: an upper-case
// title, spans without one and three, and a 4 x 2 extent. A test can thus tell a registry answer
// from a fallback.
ExternalWidgetRegistration plugin(const QString& identifier, std::vector<TileSpan> spans = { TileSpan::two, TileSpan::four }, bool palette = true,
    bool smartStack = true)
{
    ExternalWidgetMetadata metadata;
    metadata.identifier = identifier;
    metadata.displayName = identifier.toUpper();
    metadata.defaultSpan = TileSpan::two;
    metadata.supportedSpans = std::move(spans);
    metadata.expansionExtent = { 4, 2 };
    metadata.includesInPalette = palette;
    metadata.includesInSmartStack = smartStack;
    return { metadata };
}

// The span is stored as given, supported or not, because resolving it is what the tests examine.
WidgetTile widget(const WidgetKind& kind, TileSpan span) { return { QStringLiteral("o:") + kind.id(), QStringLiteral("t"), kind, QStringLiteral("o"), span }; }

QStringList registrationIDs(const std::vector<WidgetRegistration>& registrations)
{
    QStringList result;
    for (const auto& registration : registrations)
        result.append(registration.id());
    return result;
}

} // namespace

TEST(WidgetKindValues, BuiltInKindsHaveTheirTitlesSpansAndExtents)
{
    struct Row {
        WidgetKind kind;
        const char* title;
        std::vector<TileSpan> spans;
        WidgetExpansionExtent extent;
    };
    // The date widget is the one kind here limited to a single span, and Now Playing the one with
    // an extent other than 3 x 3.
    const Row rows[] = {
        { WidgetKind::calendar(), "Calendar", allSpans(), { 3, 3 } },
        { WidgetKind::calendarDate(), "Date", { TileSpan::one }, { 3, 3 } },
        { WidgetKind::reminders(), "Reminders", allSpans(), { 3, 3 } },
        { WidgetKind::batteries(), "Batteries", allSpans(), { 3, 3 } },
        { WidgetKind::systemStatus(), "System Status", allSpans(), { 3, 3 } },
        { WidgetKind::nowPlaying(), "Now Playing", allSpans(), { 5, 2 } },
        { WidgetKind::weather(), "Weather", allSpans(), { 3, 3 } },
        { WidgetKind::search(), "Search", allSpans(), { 3, 3 } },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(widgetKindTitle(row.kind), QString::fromLatin1(row.title)) << row.title;
        EXPECT_EQ(widgetKindSupportedSpans(row.kind), row.spans) << row.title;
        EXPECT_EQ(widgetKindExpansionExtent(row.kind), row.extent) << row.title;
    }
}

TEST(WidgetKindValues, PluginKindsAskTheRegistryEachTime)
{
    const WidgetKind kind = WidgetKind::external(QStringLiteral("clock"));
    // Not loaded: the identifier as title, every span, 3 x 3; the stored span stands.
    EXPECT_EQ(widgetKindTitle(kind), QStringLiteral("clock"));
    EXPECT_EQ(widgetKindSupportedSpans(kind), allSpans());
    EXPECT_EQ(widgetKindExpansionExtent(kind), (WidgetExpansionExtent { 3, 3 }));
    EXPECT_EQ(widget(kind, TileSpan::three).resolvedSpan(), TileSpan::three);

    // The second plug-in is loaded but supports no span at all, which is a different case from not
    // being loaded.
    ExternalWidgetRegistry::shared().setRegistrations({ plugin(QStringLiteral("clock")), plugin(QStringLiteral("empty"), {}) });
    EXPECT_EQ(widgetKindTitle(kind), QStringLiteral("CLOCK"));
    EXPECT_EQ(widgetKindSupportedSpans(kind), (std::vector<TileSpan> { TileSpan::two, TileSpan::four }));
    EXPECT_EQ(widgetKindExpansionExtent(kind), (WidgetExpansionExtent { 4, 2 }));
    // Three is not among two and four, so the last entry, four, is taken. Order in the supported
    // list therefore matters.
    EXPECT_EQ(widget(kind, TileSpan::three).resolvedSpan(), TileSpan::four) << "an unsupported span takes the last supported one";
    // With an empty list there is no last entry to take, so the result is one, whatever span was
    // stored.
    EXPECT_EQ(widget(WidgetKind::external(QStringLiteral("empty")), TileSpan::three).resolvedSpan(), TileSpan::one);

    // The same kind value is asked again, so nothing about the plug-in may be cached in it.
    ExternalWidgetRegistry::shared().setRegistrations({});
    EXPECT_EQ(widgetKindTitle(kind), QStringLiteral("clock")) << "a removed plug-in changes the answers at once";
}

TEST(WidgetKindValues, ResolvedSpanFollowsTheKindNotTheStoredSpan)
{
    // The date widget supports only span one, so a stored four gives one; Now Playing supports
    // three and keeps it.
    EXPECT_EQ(widget(WidgetKind::calendarDate(), TileSpan::four).resolvedSpan(), TileSpan::one);
    EXPECT_EQ(widget(WidgetKind::nowPlaying(), TileSpan::three).resolvedSpan(), TileSpan::three);
    // A plug-in named like a built-in kind is still the plug-in.
    EXPECT_EQ(widgetKindTitle(WidgetKind::external(QStringLiteral("calendarDate"))), QStringLiteral("calendarDate"));
}

TEST(TileValues, EqualityComparesCaseAndPayload)
{
    const Tile spacer { QStringLiteral("a"), TileContent::spacer() };
    EXPECT_EQ(spacer, (Tile { QStringLiteral("a"), TileContent::spacer() }));
    EXPECT_NE(spacer, (Tile { QStringLiteral("a"), TileContent::divider() })) << "same id, other content";
    EXPECT_NE(spacer, (Tile { QStringLiteral("b"), TileContent::spacer() }));

    // Two tiles of the same application must differ when only one shows a widget, otherwise a
    // comparison would miss the change.
    const AppTile plain { QStringLiteral("com.a"), QStringLiteral("A"), std::nullopt };
    AppTile withWidget = plain;
    withWidget.displayedWidget = widget(WidgetKind::calendar(), TileSpan::two);
    EXPECT_NE(TileContent(plain), TileContent(withWidget));
    EXPECT_EQ(TileContent(withWidget), TileContent(withWidget));

    const TileContent trash = TileContent::trash();
    EXPECT_EQ(trash.kindCase(), TileContent::Case::trash);
    EXPECT_EQ(TileContent(plain).kindCase(), TileContent::Case::app);
    // An accessor for another case returns null, so callers can test the pointer instead of
    // checking the case first.
    EXPECT_EQ(trash.app(), nullptr);

    // The same member is listed twice to show that the folder value itself does no merging.
    const AppFolderTile folder { QStringLiteral("f"), QStringLiteral("F"), { plain, plain }, AppFolderTileDisplayMode::grid, FolderTileContentViewMode::grid };
    EXPECT_EQ(folder.appBundleIdentifiers(), (QStringList { "com.a", "com.a" })) << "repeats are kept";
}

TEST(WidgetCatalogue, BuiltInPaletteAndSmartStackEntries)
{
    // The registry must be empty here, or plug-ins would be added to the exact lists below.
    EXPECT_TRUE(WidgetRegistration::externalRegistrations().empty());
    // Of the eight built-in entries the date and search widgets are left out, which gives six.
    // Smart stacks leave out Now Playing as well, which gives five.
    EXPECT_EQ(registrationIDs(WidgetRegistration::paletteRegistrations()),
        (QStringList { "com.apple.iCal:calendar", "com.apple.reminders:reminders", "verinalt.Palvo.batteries:batteries",
            "verinalt.Palvo.system-status:systemStatus", "verinalt.Palvo.weather:weather", "verinalt.Palvo.now-playing:nowPlaying" }));
    EXPECT_EQ(registrationIDs(WidgetRegistration::smartStackRegistrations()),
        (QStringList { "com.apple.iCal:calendar", "com.apple.reminders:reminders", "verinalt.Palvo.batteries:batteries",
            "verinalt.Palvo.system-status:systemStatus", "verinalt.Palvo.weather:weather" }));
    const auto& builtIn = WidgetRegistration::builtInRegistrations();
    ASSERT_EQ(builtIn.size(), 8u);
    // The list is also addressed by position, so inserting or reordering a built-in entry changes
    // these two checks.
    EXPECT_EQ(builtIn[1].id(), QStringLiteral("com.apple.iCal:calendarDate"));
    EXPECT_EQ(builtIn[7].defaultSpan, TileSpan::two);
}

TEST(WidgetCatalogue, PluginsFollowTheBuiltInEntries)
{
    // Offered in the palette but not in smart stacks, so the two lists must disagree about it: six
    // built-in entries plus one make seven, while the stack list stays at five.
    ExternalWidgetRegistry::shared().setRegistrations({ plugin(QStringLiteral("com.example.clock"), {}, true, false) });
    const auto palette = WidgetRegistration::paletteRegistrations();
    ASSERT_EQ(palette.size(), 7u);
    // The kind's id has a prefix that the owner's identifier lacks, which keeps plug-ins apart
    // from built-in kinds of the same name.
    EXPECT_EQ(palette.back().kind.id(), QStringLiteral("external:com.example.clock"));
    EXPECT_EQ(palette.back().ownerBundleIdentifier, QStringLiteral("com.example.clock"));
    // The supported list is empty here, so the default span comes from the plug-in's metadata and
    // is not derived from that list.
    EXPECT_EQ(palette.back().defaultSpan, TileSpan::two);
    EXPECT_EQ(WidgetRegistration::smartStackRegistrations().size(), 5u);
}

TEST(WidgetCatalogue, NewSmartStacksHideTheOwnersKnownAtFirstUse)
{
    // Registered before the first request, because the list is fixed at that moment. The test thus
    // relies on nothing earlier in the same process having asked for it.
    ExternalWidgetRegistry::shared().setRegistrations({ plugin(QStringLiteral("com.example.early")) });
    const QStringList first = WidgetRegistration::defaultSmartStackOwnerIdentifiers();
    // The six smart stack owners, less the calendar and weather owners that are shown by default,
    // leave these four.
    EXPECT_EQ(first, (QStringList { "com.apple.reminders", "verinalt.Palvo.batteries", "verinalt.Palvo.system-status", "com.example.early" }));

    // The early plug-in stays registered, so the late one is the only change that could alter the
    // list.
    ExternalWidgetRegistry::shared().setRegistrations({ plugin(QStringLiteral("com.example.early")), plugin(QStringLiteral("com.example.late")) });
    EXPECT_EQ(WidgetRegistration::defaultSmartStackOwnerIdentifiers(), first) << "fixed at its first use";
    // Owners shown by default are a set of their own, and the late plug-in does not join it
    // either.
    EXPECT_EQ(WidgetRegistration::defaultShownSmartStackOwnerIdentifiers(), (std::set<QString> { "com.apple.iCal", "verinalt.Palvo.weather" }));
}
