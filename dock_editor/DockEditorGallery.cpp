/*
 * Turns palette items into gallery entries with texts, symbols, widths and search words, then
 * filters those entries into sections for a search text. Titles and subtitles are localized first,
 * because the search words are built from them. The widths an entry offers decide how many
 * variants its section gets and how each variant is named. The full list comes from a shared
 * catalog that is filled once, when the catalog is constructed.
 */
#include "dock_editor/DockEditorGallery.h"

#include "dock_model/WidgetKindInfo.h"
#include "foundation/Localization.h"
#include "platform/DesktopNames.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace palvo {

namespace {

// Joins with spaces and lower-cases by the default locale's rules. dockEditorGallerySections
// lower-cases the query the same way; if the two differed, letters with locale-specific case rules
// would stop matching.
QString searchWords(const QStringList& words) { return QLocale().toLower(words.join(QLatin1Char(' '))); }

// Shared by the variant's id and its display title, so a three-tile span reads "3x" in both.
QString tilesSuffix(TileSpan span) { return QString::number(rawValue(span)) + QLatin1Char('x'); }

} // namespace

QString galleryCategoryRawValue(DockEditorGalleryCategory category)
{
    // The switch has no default branch, so a compiler can warn when a new category is not handled.
    // The return after it covers a value outside the enumerators.
    switch (category) {
    case DockEditorGalleryCategory::all:
        return QStringLiteral("all");
    case DockEditorGalleryCategory::widgets:
        return QStringLiteral("widgets");
    case DockEditorGalleryCategory::utility:
        return QStringLiteral("utility");
    }
    return {};
}

std::optional<DockEditorGalleryCategory> galleryCategoryFromRawValue(const QString& raw)
{
    // Reverses galleryCategoryRawValue by comparing against its results, so the strings are
    // written in one place. A new category must be added to this list too, or its string is
    // answered with none. The match is exact: "Widgets" with a capital gives none.
    for (DockEditorGalleryCategory category : { DockEditorGalleryCategory::all, DockEditorGalleryCategory::widgets, DockEditorGalleryCategory::utility })
        if (galleryCategoryRawValue(category) == raw)
            return category;
    return std::nullopt;
}

QString widgetKindGallerySubtitle(const WidgetKind& kind)
{
    switch (kind.kindCase()) {
    case WidgetKind::Case::calendar:
        return localized("Shows the current date and month at a glance.");
    case WidgetKind::Case::calendarDate:
        return localized("Shows the weekday and date number at a glance.");
    case WidgetKind::Case::reminders:
        return localized("Shows your open tasks and what needs attention next.");
    case WidgetKind::Case::batteries:
        return desktopText("Shows Mac and accessory battery levels at a glance.");
    case WidgetKind::Case::systemStatus:
        return localized("Shows CPU, memory, and network activity at a glance.");
    case WidgetKind::Case::nowPlaying:
        return localized("Shows the currently playing media with quick playback control.");
    case WidgetKind::Case::weather:
        return localized("Shows current weather for your location.");
    case WidgetKind::Case::search:
        return localized("Search the web, click to open Google in your default browser.");
    case WidgetKind::Case::external:
        return localized("Community widget loaded from an external bundle.");
    }
    return {};
}

QString galleryTitle(const DockEditPaletteItem& item)
{
    switch (item.itemCase()) {
    case DockEditPaletteItem::Case::widget:
        // widgetKind() is an optional, so it is tested before it is dereferenced; without a kind
        // the title is empty.
        return item.widgetKind() ? widgetKindTitle(*item.widgetKind()) : QString();
    case DockEditPaletteItem::Case::launchpad:
        return localized("Launchpad");
    case DockEditPaletteItem::Case::startMenu:
        return localized("Start Menu");
    case DockEditPaletteItem::Case::spacer:
        return localized("Spacer");
    case DockEditPaletteItem::Case::flexibleSpacer:
        return localized("Flexible Spacer");
    case DockEditPaletteItem::Case::divider:
        return localized("Divider");
    case DockEditPaletteItem::Case::smartStack:
        return localized("Smart Stack");
    }
    return {};
}

QString gallerySubtitle(const DockEditPaletteItem& item)
{
    switch (item.itemCase()) {
    case DockEditPaletteItem::Case::widget:
        return item.widgetKind() ? widgetKindGallerySubtitle(*item.widgetKind()) : QString();
    case DockEditPaletteItem::Case::launchpad:
        return localized("Shows a fullscreen launcher with all installed apps on a blurred backdrop.");
    case DockEditPaletteItem::Case::startMenu:
        return localized("Opens a compact menu with recent files, all apps, and power options pinned next to the dock.");
    case DockEditPaletteItem::Case::spacer:
        return localized("Adds breathing room between pinned tiles or folders.");
    case DockEditPaletteItem::Case::flexibleSpacer:
        return localized("Stretches to absorb leftover space when the dock spans the full screen axis.");
    case DockEditPaletteItem::Case::divider:
        return localized("Adds a visual separator to break up sections in the dock.");
    case DockEditPaletteItem::Case::smartStack:
        return localized("Stacks available widgets into a single tile you can scroll through.");
    }
    return {};
}

QString gallerySymbolName(const DockEditPaletteItem& item)
{
    switch (item.itemCase()) {
    case DockEditPaletteItem::Case::widget:
        // The kind has to be tested before the inner switch dereferences it; an item without one
        // gets the same symbol as an external widget.
        if (!item.widgetKind())
            return QStringLiteral("puzzlepiece.extension");
        switch (item.widgetKind()->kindCase()) {
        case WidgetKind::Case::calendar:
        case WidgetKind::Case::calendarDate:
            return QStringLiteral("calendar");
        case WidgetKind::Case::reminders:
            return QStringLiteral("checklist");
        case WidgetKind::Case::batteries:
            return QStringLiteral("battery.100percent");
        case WidgetKind::Case::systemStatus:
            return QStringLiteral("gauge.with.needle");
        case WidgetKind::Case::nowPlaying:
            return QStringLiteral("waveform");
        case WidgetKind::Case::weather:
            return QStringLiteral("cloud.sun.fill");
        case WidgetKind::Case::search:
            return QStringLiteral("magnifyingglass");
        case WidgetKind::Case::external:
            // Plug-ins name no symbol of their own here.
            return QStringLiteral("puzzlepiece.extension");
        }
        // Reached when the kind matches no inner case. Without this return, control would run on
        // into the launchpad case and show its symbol.
        return QStringLiteral("puzzlepiece.extension");
    case DockEditPaletteItem::Case::launchpad:
        return QStringLiteral("square.grid.3x3.fill");
    case DockEditPaletteItem::Case::startMenu:
        return QStringLiteral("square.grid.2x2");
    case DockEditPaletteItem::Case::spacer:
        return QStringLiteral("rectangle.split.3x1");
    case DockEditPaletteItem::Case::flexibleSpacer:
        return QStringLiteral("arrow.left.and.right");
    case DockEditPaletteItem::Case::divider:
        return QStringLiteral("line.3.horizontal.decrease");
    case DockEditPaletteItem::Case::smartStack:
        return QStringLiteral("square.stack.3d.up");
    }
    return {};
}

// Falls back in steps, and each candidate must be among the offered spans. With one, two and three
// offered and a default of two, a request for four gives two; with no default it gives three, the
// last in the list.
std::optional<TileSpan> DockEditorGalleryItem::resolvedSpan(std::optional<TileSpan> requested) const
{
    if (supportedSpans.empty())
        return std::nullopt;
    auto offered = [this](TileSpan span) { return std::find(supportedSpans.begin(), supportedSpans.end(), span) != supportedSpans.end(); };
    if (requested && offered(*requested))
        return requested;
    if (defaultSpan && offered(*defaultSpan))
        return defaultSpan;
    // The list is not empty here, as the first check has returned in that case, so back() is
    // valid. It is the widest span only if the list is in ascending order.
    return supportedSpans.back();
}

DockEditorGalleryItem DockEditorGalleryItem::widgetItem(const WidgetRegistration& registration)
{
    // The palette item is set first because the title, subtitle and symbol below are all derived
    // from it. The default span is copied as registered, even if it is four, which the loop below
    // leaves out; resolvedSpan then skips it and picks the last offered span. A kind that supports
    // four alone ends up with no spans and is treated as an item without a width.
    DockEditorGalleryItem item { DockEditPaletteItem::widget(registration.ownerBundleIdentifier, registration.kind), {}, {}, {},
        DockEditorGalleryCategory::widgets, {}, registration.defaultSpan, {} };
    item.title = galleryTitle(item.paletteItem);
    item.subtitle = gallerySubtitle(item.paletteItem);
    item.iconName = gallerySymbolName(item.paletteItem);
    // The gallery offers at most three tiles.
    for (TileSpan span : widgetKindSupportedSpans(registration.kind))
        if (span != TileSpan::four)
            item.supportedSpans.push_back(span);
    // Runs after the title and subtitle are filled in, since it copies them. The fixed words
    // "widget" and the kind's raw value are not localized, so they match in any interface
    // language.
    item.searchIndex = searchWords({ item.title, item.subtitle, localized("Widgets"), widgetKindRawValue(registration.kind), QStringLiteral("widget") });
    return item;
}

DockEditorGalleryItem DockEditorGalleryItem::smartStackItem()
{
    // A single offered span means the variant's title stays plain, while its id still carries the
    // width: "smart-stack:3x".
    DockEditorGalleryItem item { DockEditPaletteItem::smartStack(), {}, {}, {}, DockEditorGalleryCategory::widgets, { TileSpan::three }, TileSpan::three, {} };
    item.title = galleryTitle(item.paletteItem);
    item.subtitle = gallerySubtitle(item.paletteItem);
    item.iconName = gallerySymbolName(item.paletteItem);
    item.searchIndex = searchWords({ item.title, item.subtitle, localized("Widgets"), QStringLiteral("stack"), QStringLiteral("smart") });
    return item;
}

DockEditorGalleryItem DockEditorGalleryItem::utilityItem(const DockEditPaletteItem& paletteItem)
{
    // The span list stays empty, so dockEditorGallerySections makes one variant without a span,
    // and that variant's id is just the item's own, such as "spacer".
    DockEditorGalleryItem item { paletteItem, galleryTitle(paletteItem), gallerySubtitle(paletteItem), gallerySymbolName(paletteItem),
        DockEditorGalleryCategory::utility, {}, std::nullopt, {} };
    item.searchIndex = searchWords({ item.title, item.subtitle, localized("Utility"), QStringLiteral("utility") });
    return item;
}

// The order of the pushes is the display order, because dockEditorGallerySections keeps the order
// of its input. Each call reads the palette registrations again and builds new items.
std::vector<DockEditorGalleryItem> DockEditorGalleryItem::makeAllItems()
{
    std::vector<DockEditorGalleryItem> items;
    for (const WidgetRegistration& registration : WidgetRegistration::paletteRegistrations())
        items.push_back(widgetItem(registration));
    items.push_back(smartStackItem());
    for (const DockEditPaletteItem& utility : { DockEditPaletteItem::launchpad(), DockEditPaletteItem::startMenu(), DockEditPaletteItem::spacer(),
             DockEditPaletteItem::flexibleSpacer(), DockEditPaletteItem::divider() })
        items.push_back(utilityItem(utility));
    return items;
}

// The reference points into the shared catalog, so it must not be kept beyond that catalog
// instance.
const std::vector<DockEditorGalleryItem>& DockEditorGalleryItem::allItems() { return DockEditorGalleryCatalog::shared().items(); }

DockEditorGalleryCatalog::DockEditorGalleryCatalog()
    : items_(DockEditorGalleryItem::makeAllItems())
{
}

QString DockEditorGalleryVariant::id() const
{
    if (!span)
        return item.id();
    return item.id() + QLatin1Char(':') + tilesSuffix(*span);
}

// With one offered width there is nothing to tell apart, so the suffix is left out. An item titled
// "Weather" that offers two widths gives "Weather 1x" and "Weather 2x" for spans of one and two
// tiles.
QString DockEditorGalleryVariant::displayTitle() const
{
    if (!span || item.supportedSpans.size() < 2)
        return item.title;
    return item.title + QLatin1Char(' ') + tilesSuffix(*span);
}

std::vector<DockEditorGallerySection> dockEditorGallerySections(const QString& searchText, const std::vector<DockEditorGalleryItem>& items)
{
    // "  Stack " becomes "stack". The query is then looked up as one unbroken piece of text, so
    // several words match when they stand in the index in that order, separated as typed.
    const QString query = QLocale().toLower(searchText.trimmed());
    std::vector<DockEditorGallerySection> sections;
    for (const DockEditorGalleryItem& item : items) {
        if (!query.isEmpty() && !item.searchIndex.contains(query))
            continue;
        DockEditorGallerySection section { item, {} };
        // Guarantees that a section has at least one variant: an item without widths gets one with
        // no span, and the loop below then adds nothing.
        if (item.supportedSpans.empty())
            section.variants.push_back({ item, std::nullopt });
        for (TileSpan span : item.supportedSpans)
            section.variants.push_back({ item, span });
        sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace palvo
