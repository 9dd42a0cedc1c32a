/*
 * Tests the gallery from which items are dragged into the dock. DockEditorGalleryItem keeps a
 * catalogue built from the palette widgets, the smart stack and the utilities;
 * dockEditorGallerySections filters it by a search text and gives every remaining item its
 * variants by width. The catalogue is made at first use and then kept, so plug-ins have to be
 * registered before anything asks for it. The helpers reduce items and sections to their
 * identifiers, which lets a test compare a whole list, order included.
 */
#include "dock_editor/DockEditorGallery.h"

#include "tests/support/TestWorld.h"
#include "widget_plugins/ExternalWidgetRegistry.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

QStringList sectionIDs(const std::vector<DockEditorGallerySection>& sections)
{
    QStringList ids;
    for (const DockEditorGallerySection& section : sections)
        ids.append(section.id());
    return ids;
}

QStringList itemIDs(const std::vector<DockEditorGalleryItem>& items)
{
    QStringList ids;
    for (const DockEditorGalleryItem& item : items)
        ids.append(item.id());
    return ids;
}

// Returns a reference into the list that allItems() keeps, so callers can hold on to it without a
// copy.
const DockEditorGalleryItem& itemWithID(const QString& id)
{
    for (const DockEditorGalleryItem& item : DockEditorGalleryItem::allItems())
        if (item.id() == id)
            return item;
    // A miss is recorded as a failure and the first item is returned in its place, so the test
    // runs on instead of crashing. This needs a catalogue that is not empty.
    ADD_FAILURE() << "no gallery item " << id.toStdString();
    return DockEditorGalleryItem::allItems().front();
}

void loadPlugin(const QString& identifier, const QString& name, std::vector<TileSpan> spans, TileSpan defaultSpan = TileSpan::three)
{
    // setRegistrations replaces the whole list, so the new plug-in is added to a copy of the
    // current one. Plug-ins loaded earlier in the test stay registered.
    std::vector<ExternalWidgetRegistration> registrations = ExternalWidgetRegistry::shared().registrations();
    ExternalWidgetRegistration plugin;
    plugin.metadata.identifier = identifier;
    plugin.metadata.displayName = name;
    plugin.metadata.supportedSpans = std::move(spans);
    plugin.metadata.defaultSpan = defaultSpan;
    registrations.push_back(plugin);
    ExternalWidgetRegistry::shared().setRegistrations(registrations);
}

// In catalogue order, because the lists are compared element by element with both the full
// catalogue and the search result.
const QStringList kUtilities { "launchpad", "start-menu", "spacer", "flexible-spacer", "divider" };

} // namespace

TEST(DockEditorGallery, CatalogueListsThePaletteWidgetsTheStackAndTheUtilities)
{
    const QStringList ids = itemIDs(DockEditorGalleryItem::allItems());
    QStringList expected;
    // The widget part is taken from the registrations, so a new palette widget needs no change
    // here. The two fixed identifiers checked below keep the comparison from passing on a list
    // that is wrong in both places.
    for (const WidgetRegistration& registration : WidgetRegistration::paletteRegistrations())
        expected.append(QStringLiteral("widget:") + registration.id());
    expected.append(QStringLiteral("smart-stack"));
    expected.append(kUtilities);
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(ids.contains(QStringLiteral("widget:com.apple.iCal:calendar")));
    EXPECT_FALSE(ids.contains(QStringLiteral("widget:com.apple.iCal:calendarDate"))) << "the date widget is not in the palette";

    const DockEditorGalleryItem& spacer = itemWithID(QStringLiteral("spacer"));
    EXPECT_EQ(spacer.title, QStringLiteral("Spacer"));
    EXPECT_EQ(spacer.subtitle, QStringLiteral("Adds breathing room between pinned tiles or folders."));
    EXPECT_EQ(spacer.iconName, QStringLiteral("rectangle.split.3x1"));
    EXPECT_EQ(spacer.category, DockEditorGalleryCategory::utility);
    const DockEditorGalleryItem& calendar = itemWithID(QStringLiteral("widget:com.apple.iCal:calendar"));
    EXPECT_EQ(calendar.category, DockEditorGalleryCategory::widgets);
    EXPECT_EQ(calendar.iconName, QStringLiteral("calendar"));
    EXPECT_EQ(calendar.subtitle, QStringLiteral("Shows the current date and month at a glance."));
}

TEST(DockEditorGallery, SearchNarrowsToMatchingSections)
{
    const std::vector<DockEditorGalleryItem>& all = DockEditorGalleryItem::allItems();
    // Collected by category, in catalogue order. The smart stack belongs to the widgets category,
    // and the assertion after the loop makes sure of it, since the row that searches for WIDGET
    // depends on it.
    QStringList widgetsAndStack;
    for (const DockEditorGalleryItem& item : all)
        if (item.category == DockEditorGalleryCategory::widgets)
            widgetsAndStack.append(item.id());
    ASSERT_TRUE(widgetsAndStack.contains(QStringLiteral("smart-stack")));

    // The query is trimmed and compared without regard to case, so WIDGET between blanks finds the
    // widgets category and a query of white space alone finds everything. Subtitle and coded kind
    // are searched as well: systemstatus finds the kind systemStatus. The width shown in a
    // variant's title is not searched, so 2x finds nothing.
    const struct {
        const char* name;
        QString query;
        QStringList expected;
    } cases[] = {
        { "empty", QString(), itemIDs(all) },
        { "white space and line breaks only", QStringLiteral("  \n\t "), itemIDs(all) },
        { "WIDGET with spaces: widgets and the stack", QStringLiteral(" WIDGET "), widgetsAndStack },
        { "utility", QStringLiteral("utility"), kUtilities },
        { "a width suffix is not a search word", QStringLiteral("2x"), {} },
        { "by subtitle", QStringLiteral("breathing room"), { QStringLiteral("spacer") } },
        { "by the kind's coded string", QStringLiteral("systemstatus"), { QStringLiteral("widget:verinalt.Palvo.system-status:systemStatus") } },
        { "nothing", QStringLiteral("zebra"), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionIDs(dockEditorGallerySections(c.query)), c.expected) << c.name;
}

TEST(DockEditorGallery, SectionsOfferOneVariantPerWidth)
{
    const std::vector<DockEditorGallerySection> sections = dockEditorGallerySections({});
    // Returns a copy of the section. An unknown identifier is recorded as a failure and answered
    // with the first section, so the comparison can still run.
    auto section = [&](const QString& id) {
        for (const DockEditorGallerySection& s : sections)
            if (s.id() == id)
                return s;
        ADD_FAILURE() << id.toStdString();
        return sections.front();
    };
    auto describe = [](const DockEditorGallerySection& s) {
        QStringList lines;
        for (const DockEditorGalleryVariant& v : s.variants)
            lines.append(v.displayTitle() + QLatin1Char('|') + v.id());
        return lines;
    };
    // With several widths, each variant carries its width in both the title and the identifier.
    // The smart stack comes in one width and shows it only in the identifier. The spacer has no
    // width, so its variant keeps the item's own identifier.
    EXPECT_EQ(describe(section(QStringLiteral("widget:com.apple.iCal:calendar"))),
        (QStringList { "Calendar 1x|widget:com.apple.iCal:calendar:1x", "Calendar 2x|widget:com.apple.iCal:calendar:2x",
            "Calendar 3x|widget:com.apple.iCal:calendar:3x" }));
    EXPECT_EQ(describe(section(QStringLiteral("smart-stack"))), QStringList { "Smart Stack|smart-stack:3x" });
    EXPECT_EQ(describe(section(QStringLiteral("spacer"))), QStringList { "Spacer|spacer" });
}

TEST(DockEditorGallery, PluginsJoinAtFirstUseOnly)
{
    // Registered before the first look at the catalogue in this test, which is the call to
    // itemWithID below. Four is both its only width and its default, so nothing is left to offer.
    loadPlugin(QStringLiteral("org.example.wide"), QStringLiteral("Wide"), { TileSpan::four }, TileSpan::four);
    const DockEditorGalleryItem& wide = itemWithID(QStringLiteral("widget:org.example.wide:external:org.example.wide"));
    EXPECT_EQ(wide.title, QStringLiteral("Wide"));
    EXPECT_TRUE(wide.supportedSpans.empty()) << "four tiles are never offered";
    EXPECT_EQ(wide.iconName, QStringLiteral("puzzlepiece.extension"));
    // The default of four does not help: with no width on offer the answer is empty, whatever the
    // plug-in declares.
    EXPECT_EQ(wide.resolvedSpan(std::nullopt), std::nullopt);
    const auto sections = dockEditorGallerySections(QStringLiteral("wide"));
    // An item without widths still gets one variant, or it could not be dragged at all. The
    // assertions on the sizes protect the index accesses that follow.
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].variants.size(), 1u);
    EXPECT_EQ(sections[0].variants[0].span, std::nullopt);
    EXPECT_EQ(sections[0].variants[0].id(), wide.id());

    // Loaded after the gallery was first made: absent until the next start.
    loadPlugin(QStringLiteral("org.example.late"), QStringLiteral("Late"), { TileSpan::one });
    // allItems() returns the list made earlier, while makeAllItems() builds a new one from the
    // current registrations. Comparing the two shows that the plug-in is registered and that only
    // the kept list lacks it.
    EXPECT_FALSE(itemIDs(DockEditorGalleryItem::allItems()).contains(QStringLiteral("widget:org.example.late:external:org.example.late")));
    EXPECT_TRUE(itemIDs(DockEditorGalleryItem::makeAllItems()).contains(QStringLiteral("widget:org.example.late:external:org.example.late")));
}

TEST(DockEditorGallery, ResolvedSpanPrefersTheRequestThenTheDefaultThenTheLast)
{
    // A separate item, so the loop can overwrite its widths without touching the shared catalogue.
    DockEditorGalleryItem item = DockEditorGalleryItem::widgetItem({ WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::three, true, true });
    ASSERT_EQ(item.supportedSpans, (std::vector<TileSpan> { TileSpan::one, TileSpan::two, TileSpan::three }));
    // A request is honoured if it is on offer. Four is not, so the default of three is used. If
    // the default is not on offer either, the last width counts: with one and two on offer and a
    // default of three, the result is two. With nothing on offer there is no width, even if one
    // was requested.
    const struct {
        const char* name;
        std::vector<TileSpan> offered;
        std::optional<TileSpan> defaultSpan;
        std::optional<TileSpan> requested;
        std::optional<TileSpan> expected;
    } cases[] = {
        { "offered request", { TileSpan::one, TileSpan::two, TileSpan::three }, TileSpan::three, TileSpan::two, TileSpan::two },
        { "four falls back to the default", { TileSpan::one, TileSpan::two, TileSpan::three }, TileSpan::three, TileSpan::four, TileSpan::three },
        { "no request: the default", { TileSpan::one, TileSpan::two }, TileSpan::one, std::nullopt, TileSpan::one },
        { "default not offered: the last", { TileSpan::one, TileSpan::two }, TileSpan::three, TileSpan::four, TileSpan::two },
        { "nothing offered", {}, std::nullopt, TileSpan::two, std::nullopt },
    };
    for (const auto& c : cases) {
        // Both fields are set in every row, so nothing carries over from the row before.
        item.supportedSpans = c.offered;
        item.defaultSpan = c.defaultSpan;
        EXPECT_EQ(item.resolvedSpan(c.requested), c.expected) << c.name;
    }
    EXPECT_EQ(itemWithID(QStringLiteral("spacer")).resolvedSpan(std::nullopt), std::nullopt);
}

TEST(DockEditorGallery, CategoriesReadOnlyTheirOwnStrings)
{
    EXPECT_EQ(galleryCategoryFromRawValue(QStringLiteral("widgets")), DockEditorGalleryCategory::widgets);
    EXPECT_EQ(galleryCategoryFromRawValue(QStringLiteral("all")), DockEditorGalleryCategory::all);
    // The comparison respects case: Utility with a capital letter is no category and gives an
    // empty result, not a fallback.
    EXPECT_EQ(galleryCategoryFromRawValue(QStringLiteral("Utility")), std::nullopt);
    EXPECT_EQ(galleryCategoryRawValue(DockEditorGalleryCategory::utility), QStringLiteral("utility"));
}
