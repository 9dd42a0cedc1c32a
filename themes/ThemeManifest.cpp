/*
 * Converts a theme's manifest between JSON and typed records, with a toJson and fromJson pair per
 * record. Decoding enters at decode, which parses the bytes and passes the root value to
 * ThemeManifest::fromJson; from there it descends through appearance, behavior and layout to the
 * single insertions. Encoding climbs the same tree and ends in encode. The two directions are tied
 * together only by their key strings, so a field added to one and not the other is lost on a round
 * trip.
 */
#include "themes/ThemeManifest.h"

#include "themes/ThemeRecordJson.h"

namespace palvo {

using themejson::k;
using themejson::optionalRecord;
using themejson::setRecord;

QJsonValue ThemeBehavior::toJson() const
{
    return JsonWriter()
        .setOptional(k("windowAxisSizing"), windowAxisSizing)
        .setOptional(k("tileSize"), tileSize)
        .setOptional(k("largeSize"), largeSize)
        .setOptional(k("magnification"), magnification)
        .setOptional(k("showsActivePinnedSeparator"), showsActivePinnedSeparator);
}

ThemeBehavior ThemeBehavior::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // The braces fill the members by position, so these reads must keep the order in which
    // ThemeBehavior declares its fields. Swapping the two reals or the two booleans would still
    // compile.
    return { r.optionalString(k("windowAxisSizing")), r.optionalReal(k("tileSize")), r.optionalReal(k("largeSize")),
        r.optionalBoolean(k("magnification")), r.optionalBoolean(k("showsActivePinnedSeparator")) };
}

QJsonValue ThemeLayoutInsertion::toJson() const
{
    return JsonWriter()
        .set(k("kind"), kind)
        .setOptional(k("after"), after)
        .setOptional(k("before"), before)
        .setOptional(k("span"), span);
}

ThemeLayoutInsertion ThemeLayoutInsertion::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // Positional again: "after" and "before" have the same type, so exchanging them would silently
    // reverse the anchors.
    return { r.string(k("kind")), r.optionalString(k("after")), r.optionalString(k("before")), r.optionalInteger(k("span")) };
}

QJsonValue ThemeLayout::toJson() const
{
    JsonWriter w;
    // An absent list writes no key, while a present but empty one still writes it, so the two stay
    // distinct.
    if (insertions)
        w.set(k("insertions"), json::encodeArray(*insertions));
    return w;
}

ThemeLayout ThemeLayout::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    return { r.optionalArrayOf(k("insertions"), ThemeLayoutInsertion::fromJson) };
}

QJsonValue ThemeManifest::toJson() const
{
    JsonWriter w;
    w.set(k("schemaVersion"), schemaVersion)
        .set(k("id"), id)
        .set(k("name"), name)
        .setOptional(k("author"), author)
        .setOptional(k("version"), version)
        .setOptional(k("description"), description)
        .set(k("appearance"), appearance.toJson());
    setRecord(w, k("behavior"), behavior);
    setRecord(w, k("layout"), layout);
    return w;
}

ThemeManifest ThemeManifest::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    ThemeManifest manifest;
    manifest.schemaVersion = r.integer(k("schemaVersion"));
    manifest.id = r.string(k("id"));
    manifest.name = r.string(k("name"));
    manifest.author = r.optionalString(k("author"));
    manifest.version = r.optionalString(k("version"));
    manifest.description = r.optionalString(k("description"));
    manifest.appearance = json::decodeRequired(r, k("appearance"), ThemeAppearance::fromJson);
    manifest.behavior = optionalRecord<ThemeBehavior>(r, k("behavior"));
    manifest.layout = optionalRecord<ThemeLayout>(r, k("layout"));
    return manifest;
}

ThemeManifest ThemeManifest::decode(const QByteArray& data) { return fromJson(json::parse(data)); }

QByteArray ThemeManifest::encode() const { return json::encode(toJson()); }

} // namespace palvo
