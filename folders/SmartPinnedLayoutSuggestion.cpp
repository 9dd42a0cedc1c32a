/*
 * Carries a proposed pinned dock between JSON and typed values, and describes the same JSON shape
 * as a schema. Reading goes from the outer object through its list to each item, and the small
 * property readers turn a missing or mistyped value into none, which passes up until the whole
 * answer is refused. Writing walks the same path back. The property names are repeated as literals
 * in schema, reader and writer, so a rename has to be made in all three.
 */
#include "folders/SmartPinnedLayoutSuggestion.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace palvo {

namespace {

std::optional<QString> stringProperty(const QJsonObject& object, const char* name)
{
    // A missing key gives an undefined value, which fails the type test just as a number or null
    // would. An empty string passes.
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> stringListProperty(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isArray())
        return std::nullopt;
    // An empty array gives an empty list, not none, so an item without a group still reads.
    QStringList result;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

// A whole number that fits 64 bits; 2.5, "2" or true are not integers.
std::optional<qint64> integerProperty(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound is 2 to the power 53, up to which a double holds every whole number exactly; it
    // also keeps the cast below in range. 3.0 reads as 3, since JSON numbers arrive as doubles.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

} // namespace

GenerationSchema SmartPinnedLayoutSuggestionItem::generationSchema()
{
    GenerationSchema schema;
    schema.typeName = QStringLiteral("SmartPinnedLayoutSuggestionItem");
    schema.properties = {
        { "kind", "string", "One of: app, folder, divider, spacer, widget, smartStack, launchpad." },
        { "bundleIdentifier", "string", "For app items, the bundle identifier to place." },
        { "title", "string", "For folder items, a short natural title. Leave empty for non-folder items." },
        { "bundleIdentifiers", "array<string>", "For folder items, the bundle identifiers to group. Leave empty for non-folder items." },
        { "widgetKind", "string", "For widget items, the widget kind raw value. Leave empty for non-widget items." },
        { "widgetOwnerBundleIdentifier", "string", "For widget items, the owner bundle identifier exactly as provided in the available widget list." },
        { "widgetSpan", "integer", "For widget items, the requested span 1 through 3." },
    };
    return schema;
}

std::optional<SmartPinnedLayoutSuggestionItem> SmartPinnedLayoutSuggestionItem::fromGeneratedContent(const QJsonObject& content)
{
    const auto kind = stringProperty(content, "kind");
    const auto bundleIdentifier = stringProperty(content, "bundleIdentifier");
    const auto title = stringProperty(content, "title");
    const auto bundleIdentifiers = stringListProperty(content, "bundleIdentifiers");
    const auto widgetKind = stringProperty(content, "widgetKind");
    const auto owner = stringProperty(content, "widgetOwnerBundleIdentifier");
    const auto span = integerProperty(content, "widgetSpan");
    // These test whether each value was read, not what it holds: an empty title or a span of 0
    // gets through.
    if (!kind || !bundleIdentifier || !title || !bundleIdentifiers || !widgetKind || !owner || !span)
        return std::nullopt;
    // The values are matched to the fields by position, so their order must follow the
    // declaration. Swapping two of the strings would still compile.
    return SmartPinnedLayoutSuggestionItem { *kind, *bundleIdentifier, *title, *bundleIdentifiers, *widgetKind, *owner, *span };
}

QJsonObject SmartPinnedLayoutSuggestionItem::generatedContent() const
{
    // The span goes out as a double, the form integerProperty reads back, so spans within its
    // bound survive a round trip unchanged.
    return QJsonObject {
        { "kind", kind },
        { "bundleIdentifier", bundleIdentifier },
        { "title", title },
        { "bundleIdentifiers", QJsonArray::fromStringList(bundleIdentifiers) },
        { "widgetKind", widgetKind },
        { "widgetOwnerBundleIdentifier", widgetOwnerBundleIdentifier },
        { "widgetSpan", static_cast<double>(widgetSpan) },
    };
}

GenerationSchema SmartPinnedLayoutSuggestion::generationSchema()
{
    GenerationSchema schema;
    schema.typeName = QStringLiteral("SmartPinnedLayoutSuggestion");
    schema.properties = { { "items", "array<SmartPinnedLayoutSuggestionItem>", "The organized pinned dock items in final left-to-right order." } };
    // The items property names its element type only as text; the matching definition travels
    // here, under the same type name.
    schema.nested = { SmartPinnedLayoutSuggestionItem::generationSchema() };
    return schema;
}

std::optional<SmartPinnedLayoutSuggestion> SmartPinnedLayoutSuggestion::fromGeneratedContent(const QJsonObject& content)
{
    const QJsonValue items = content.value(QLatin1String("items"));
    if (!items.isArray())
        return std::nullopt;
    SmartPinnedLayoutSuggestion suggestion;
    // Items are appended in array order, which is the dock's order. An empty array gives a
    // suggestion without items, not none.
    for (const QJsonValue& element : items.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        auto item = SmartPinnedLayoutSuggestionItem::fromGeneratedContent(element.toObject());
        if (!item)
            return std::nullopt;
        suggestion.items.append(std::move(*item));
    }
    return suggestion;
}

QJsonObject SmartPinnedLayoutSuggestion::generatedContent() const
{
    QJsonArray array;
    for (const SmartPinnedLayoutSuggestionItem& item : items)
        array.append(item.generatedContent());
    return QJsonObject { { "items", array } };
}

} // namespace palvo
