/*
 * Converts the appearance part of a theme between JSON and plain structs, one toJson and fromJson
 * pair per record. ThemeAppearance is the root: its fromJson reads nested objects through
 * optionalRecord and its toJson writes them through setRecord, down to records that hold plain
 * values alone. Both halves of a pair must spell a key alike, or a value read from a theme is lost
 * when written back. Each fromJson fills its struct by position, so the order of its reads must
 * follow the field order in the header.
 */
#include "themes/ThemeAppearance.h"

#include "themes/ThemeRecordJson.h"

namespace palvo {

using themejson::k;
using themejson::optionalRecord;
using themejson::setRecord;

QJsonValue ThemeTileHover::toJson() const
{
    JsonWriter w;
    w.setOptional(k("opacity"), opacity).setOptional(k("scale"), scale);
    // A colour is a record of its own and goes through the free function setRecord, which is why
    // the setOptional chain stops here and starts again below.
    setRecord(w, k("backgroundColor"), backgroundColor);
    w.setOptional(k("backgroundImage"), backgroundImage)
        .setOptional(k("backgroundOpacity"), backgroundOpacity)
        .setOptional(k("backgroundCornerRadius"), backgroundCornerRadius);
    return w;
}

ThemeTileHover ThemeTileHover::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // Opacity and scale are both optional doubles, so swapping their reads would still compile and
    // quietly exchange the values.
    return { r.optionalReal(k("opacity")), r.optionalReal(k("scale")), optionalRecord<ThemeColor>(r, k("backgroundColor")),
        r.optionalString(k("backgroundImage")), r.optionalReal(k("backgroundOpacity")),
        r.optionalReal(k("backgroundCornerRadius")) };
}

QJsonValue ThemeTileActive::toJson() const
{
    JsonWriter w;
    setRecord(w, k("backgroundColor"), backgroundColor);
    w.setOptional(k("backgroundImage"), backgroundImage)
        .setOptional(k("backgroundOpacity"), backgroundOpacity)
        .setOptional(k("backgroundCornerRadius"), backgroundCornerRadius);
    return w;
}

ThemeTileActive ThemeTileActive::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    return { optionalRecord<ThemeColor>(r, k("backgroundColor")), r.optionalString(k("backgroundImage")),
        r.optionalReal(k("backgroundOpacity")), r.optionalReal(k("backgroundCornerRadius")) };
}

QJsonValue ThemeTile::toJson() const
{
    JsonWriter w;
    w.setOptional(k("clipShape"), clipShape)
        .setOptional(k("verticalPadding"), verticalPadding)
        .setOptional(k("spacing"), spacing)
        .setOptional(k("iconPadding"), iconPadding);
    // The two states are nested objects under the tile, so a background opacity for hover and one
    // for active stay apart although both use the key backgroundOpacity.
    setRecord(w, k("hover"), hover);
    setRecord(w, k("active"), active);
    return w;
}

ThemeTile ThemeTile::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    return { r.optionalString(k("clipShape")), r.optionalReal(k("verticalPadding")), r.optionalReal(k("spacing")),
        r.optionalReal(k("iconPadding")), optionalRecord<ThemeTileHover>(r, k("hover")),
        optionalRecord<ThemeTileActive>(r, k("active")) };
}

QJsonValue ThemeWidgetSpan::toJson() const
{
    // With plain values alone no named writer is needed: one chain on a temporary builds the
    // object, and its result is converted on return.
    return JsonWriter()
        .setOptional(k("contentPadding"), contentPadding)
        .setOptional(k("cornerRadius"), cornerRadius)
        .setOptional(k("ignoresAddedPaddings"), ignoresAddedPaddings);
}

ThemeWidgetSpan ThemeWidgetSpan::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    return { r.optionalReal(k("contentPadding")), r.optionalReal(k("cornerRadius")), r.optionalBoolean(k("ignoresAddedPaddings")) };
}

QJsonValue ThemeWidgets::toJson() const
{
    JsonWriter w;
    setRecord(w, k("oneX"), oneX);
    setRecord(w, k("twoX"), twoX);
    setRecord(w, k("threeX"), threeX);
    setRecord(w, k("fourX"), fourX);
    return w;
}

ThemeWidgets ThemeWidgets::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // All four fields have the same type, so a mixed-up order goes unnoticed by the compiler. The
    // value {"twoX": {"cornerRadius": 12}} sets twoX with a radius of 12 and leaves the other
    // three spans unset.
    return { optionalRecord<ThemeWidgetSpan>(r, k("oneX")), optionalRecord<ThemeWidgetSpan>(r, k("twoX")),
        optionalRecord<ThemeWidgetSpan>(r, k("threeX")), optionalRecord<ThemeWidgetSpan>(r, k("fourX")) };
}

QJsonValue ThemeCornerValues::toJson() const
{
    return JsonWriter()
        .setOptional(k("topLeading"), topLeading)
        .setOptional(k("topTrailing"), topTrailing)
        .setOptional(k("bottomLeading"), bottomLeading)
        .setOptional(k("bottomTrailing"), bottomTrailing);
}

ThemeCornerValues ThemeCornerValues::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // The order goes row by row, the top pair and then the bottom pair, while GlassShape runs
    // clockwise with bottom right before bottom left. Copying one to the other by position would
    // exchange the two bottom corners.
    return { r.optionalReal(k("topLeading")), r.optionalReal(k("topTrailing")), r.optionalReal(k("bottomLeading")),
        r.optionalReal(k("bottomTrailing")) };
}

QJsonValue ThemeEdgeValues::toJson() const
{
    return JsonWriter()
        .setOptional(k("top"), top)
        .setOptional(k("leading"), leading)
        .setOptional(k("bottom"), bottom)
        .setOptional(k("trailing"), trailing);
}

ThemeEdgeValues ThemeEdgeValues::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    return { r.optionalReal(k("top")), r.optionalReal(k("leading")), r.optionalReal(k("bottom")), r.optionalReal(k("trailing")) };
}

QJsonValue ThemeWindow::toJson() const
{
    JsonWriter w;
    // The single corner radius and the per-corner record are written independently: when both are
    // set both are kept, and no precedence is decided here.
    w.setOptional(k("clipShape"), clipShape).setOptional(k("cornerRadius"), cornerRadius);
    setRecord(w, k("cornerRadii"), cornerRadii);
    setRecord(w, k("contentInsets"), contentInsets);
    w.setOptional(k("backgroundImage"), backgroundImage).setOptional(k("backgroundImageMode"), backgroundImageMode);
    setRecord(w, k("tintColor"), tintColor);
    w.setOptional(k("tintOpacity"), tintOpacity);
    setRecord(w, k("borderColor"), borderColor);
    w.setOptional(k("borderWidth"), borderWidth);
    return w;
}

ThemeWindow ThemeWindow::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // These reads mix texts, numbers and records. The compiler would catch a text in a number's
    // place, but not backgroundImage exchanged with backgroundImageMode, or tintColor with
    // borderColor.
    return { r.optionalString(k("clipShape")), r.optionalReal(k("cornerRadius")),
        optionalRecord<ThemeCornerValues>(r, k("cornerRadii")), optionalRecord<ThemeEdgeValues>(r, k("contentInsets")),
        r.optionalString(k("backgroundImage")), r.optionalString(k("backgroundImageMode")),
        optionalRecord<ThemeColor>(r, k("tintColor")), r.optionalReal(k("tintOpacity")),
        optionalRecord<ThemeColor>(r, k("borderColor")), r.optionalReal(k("borderWidth")) };
}

QJsonValue ThemeDivider::toJson() const
{
    JsonWriter w;
    // The mirror flag is stored beside left and right as a plain value; nothing is copied from one
    // side to the other here.
    w.setOptional(k("left"), left)
        .setOptional(k("right"), right)
        .setOptional(k("center"), center)
        .setOptional(k("mirrorLeftOnRight"), mirrorLeftOnRight)
        .setOptional(k("paddingFraction"), paddingFraction)
        .setOptional(k("offset"), offset)
        .setOptional(k("imageScale"), imageScale)
        .setOptional(k("opacity"), opacity);
    setRecord(w, k("color"), color);
    return w;
}

ThemeDivider ThemeDivider::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // The three texts come in the order left, right, center, not in the order they would stand in
    // a row.
    return { r.optionalString(k("left")), r.optionalString(k("right")), r.optionalString(k("center")),
        r.optionalBoolean(k("mirrorLeftOnRight")), r.optionalReal(k("paddingFraction")), r.optionalReal(k("offset")),
        r.optionalReal(k("imageScale")), r.optionalReal(k("opacity")), optionalRecord<ThemeColor>(r, k("color")) };
}

QJsonValue ThemeIndicators::toJson() const
{
    JsonWriter w;
    w.setOptional(k("shape"), shape).setOptional(k("image"), image);
    setRecord(w, k("color"), color);
    w.setOptional(k("offset"), offset).setOptional(k("scale"), scale);
    // The divider is nested, so its own offset and color do not collide with the indicator's keys
    // of the same names.
    setRecord(w, k("divider"), divider);
    return w;
}

ThemeIndicators ThemeIndicators::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    return { r.optionalString(k("shape")), r.optionalString(k("image")), optionalRecord<ThemeColor>(r, k("color")),
        r.optionalReal(k("offset")), r.optionalReal(k("scale")), optionalRecord<ThemeDivider>(r, k("divider")) };
}

QJsonValue ThemeShadow::toJson() const
{
    JsonWriter w;
    setRecord(w, k("color"), color);
    w.setOptional(k("radius"), radius).setOptional(k("opacity"), opacity);
    return w;
}

ThemeShadow ThemeShadow::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // The value {"radius": 8, "opacity": 0.5} gives an unset colour, a radius of 8 and an opacity
    // of 0.5; with the last two reads reversed the radius would become 0.5.
    return { optionalRecord<ThemeColor>(r, k("color")), r.optionalReal(k("radius")), r.optionalReal(k("opacity")) };
}

QJsonValue ThemeAppearance::toJson() const
{
    JsonWriter w;
    // An explicit false is a set value and is written, so it stays distinct from a theme that
    // leaves the setting out.
    w.setOptional(k("disablesGlassLook"), disablesGlassLook);
    setRecord(w, k("tile"), tile);
    setRecord(w, k("window"), window);
    setRecord(w, k("indicators"), indicators);
    setRecord(w, k("iconShadow"), iconShadow);
    setRecord(w, k("widgets"), widgets);
    return w;
}

ThemeAppearance ThemeAppearance::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonReader r(value, path);
    // A theme without widgets leaves that optional empty, which operator== treats as different
    // from a widgets record whose fields are all unset.
    return { r.optionalBoolean(k("disablesGlassLook")), optionalRecord<ThemeTile>(r, k("tile")),
        optionalRecord<ThemeWindow>(r, k("window")), optionalRecord<ThemeIndicators>(r, k("indicators")),
        optionalRecord<ThemeShadow>(r, k("iconShadow")), optionalRecord<ThemeWidgets>(r, k("widgets")) };
}

} // namespace palvo
