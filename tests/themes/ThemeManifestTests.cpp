/*
 * Checks how theme manifests are decoded, written back and compared, and how a theme colour
 * becomes a concrete one. JSON text goes through ThemeManifest::decode, which either yields a
 * whole manifest or throws JsonError; the round trip then goes through toJson and encode and back
 * into decode. The colour tests call namedThemeColor and resolved() on plain values. The tests
 * share no state, so they can run in any order.
 */
#include "foundation/Json.h"
#include "themes/ThemeColor.h"
#include "themes/ThemeManifest.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace palvo {
namespace {

// Only JsonError counts as a refusal. Another exception type escapes from here and fails the
// calling test, so a crash-like failure cannot pass for strict decoding.
bool decodes(const char* json)
{
    try {
        (void)ThemeManifest::decode(QByteArray(json));
        return true;
    } catch (const JsonError&) {
        return false;
    }
}

// A manifest is read whole or not at all: a missing or null required key, or a value of
// the wrong type at any depth, fails it; unknown keys and nulls for optional keys do not.
TEST(ThemeManifest, StrictDecoding)
{
    struct Case {
        const char* name;
        const char* json;
        bool accepted;
    };
    // Rows come in near pairs that pin down one rule each: version 2 is accepted but 1.5 is not,
    // since the version must be a whole number, while the literal 12 is fine where a real is
    // expected. An unknown clipShape text passes because decoding checks the type, not the choice.
    const Case cases[] = {
        { "the four required keys", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{}})", true },
        { "schema version 2", R"({"schemaVersion":2,"id":"a","name":"A","appearance":{}})", true },
        { "schema version 1.5", R"({"schemaVersion":1.5,"id":"a","name":"A","appearance":{}})", false },
        { "schema version as text", R"({"schemaVersion":"1","id":"a","name":"A","appearance":{}})", false },
        { "numeric id", R"({"schemaVersion":1,"id":3,"name":"A","appearance":{}})", false },
        { "no appearance", R"({"schemaVersion":1,"id":"a","name":"A"})", false },
        { "null appearance", R"({"schemaVersion":1,"id":"a","name":"A","appearance":null})", false },
        { "null author", R"({"schemaVersion":1,"id":"a","name":"A","author":null,"appearance":{}})", true },
        { "unknown keys at any depth", R"({"schemaVersion":1,"id":"a","name":"A","x":1,"appearance":{"tile":{"y":2,"hover":{"z":3}}}})", true },
        { "text for a number deep down", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{"tile":{"hover":{"opacity":"0.5"}}}})", false },
        { "number for a Boolean", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{"disablesGlassLook":1}})", false },
        { "object for a text", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{"window":{"clipShape":{}}}})", false },
        { "integer literal for a real", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{"window":{"cornerRadius":12}}})", true },
        { "unknown choice text", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{"window":{"clipShape":"Circle"}}})", true },
        { "insertion without kind", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{},"layout":{"insertions":[{"after":"x"}]}})", false },
        { "insertion span 1.5", R"({"schemaVersion":1,"id":"a","name":"A","appearance":{},"layout":{"insertions":[{"kind":"divider","span":1.5}]}})", false },
        { "not an object", R"([1])", false },
        { "not JSON", "{", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodes(c.json), c.accepted) << c.name;
}

TEST(ThemeManifest, WritesOnlySetFieldsAndReadsBackEqual)
{
    // Both mirrorLeftOnRight and mirrorsLeftDividerOnRight are given, with opposite values, so a
    // decoder that mixed up the two keys would be caught by the check for true below.
    const QByteArray json = R"({"schemaVersion":1,"id":"glass","name":"Glass","author":"Me","extra":true,
        "appearance":{"disablesGlassLook":true,
            "tile":{"clipShape":"circle","spacing":6,"hover":{"opacity":0.8,"backgroundColor":{"name":"systemBlue"}},"active":{"backgroundImage":"assets/a.png"}},
            "window":{"cornerRadius":40,"cornerRadii":{"topLeading":0},"contentInsets":{"top":3},"tintColor":{"r":1,"g":0,"b":0},"borderWidth":2},
            "indicators":{"shape":"pill","divider":{"mirrorLeftOnRight":true,"center":"assets/d.png","mirrorsLeftDividerOnRight":false}},
            "iconShadow":{"radius":3},
            "widgets":{"twoX":{"contentPadding":-4,"ignoresAddedPaddings":true}}},
        "behavior":{"windowAxisSizing":"fullAxis","tileSize":52,"largeSize":80,"magnification":true},
        "layout":{"insertions":[{"kind":"divider","after":"com.apple.finder"},{"kind":"weather","before":"x","span":9}]}})";
    const ThemeManifest manifest = ThemeManifest::decode(json);
    EXPECT_EQ(manifest.appearance.tile->hover->backgroundColor->name, QStringLiteral("systemBlue"));
    EXPECT_EQ(manifest.appearance.indicators->divider->mirrorLeftOnRight, true);
    // Numbers are kept as written, without a range check at this stage: the padding stays -4 and
    // the second insertion's span stays 9.
    EXPECT_EQ(manifest.appearance.widgets->twoX->contentPadding, -4);
    EXPECT_EQ(manifest.behavior->tileSize, 52);
    EXPECT_EQ(manifest.layout->insertions->at(1).span, 9);

    const QJsonObject written = manifest.toJson().toObject();
    EXPECT_FALSE(written.contains("extra"));
    EXPECT_FALSE(written.contains("version"));
    // The input sets only the radius, so the other shadow fields must be absent from the output,
    // not written as null.
    EXPECT_EQ(written.value("appearance").toObject().value("iconShadow").toObject().keys(), QStringList { "radius" });
    // Manifests are compared rather than bytes, because the input's unknown key is dropped and the
    // layout of the text may differ.
    EXPECT_EQ(ThemeManifest::decode(manifest.encode()), manifest);

    // The input has topLeading 0 and the copy gets 1. The two differ only if comparison reaches
    // the innermost values and the copy does not share them with the original.
    ThemeManifest other = manifest;
    other.appearance.window->cornerRadii->topLeading = 1;
    EXPECT_NE(other, manifest);
}

TEST(ThemeColor, NamesAreMatchedAfterLowerCasingOnly)
{
    struct Case {
        const char* name;
        std::optional<SystemColor> expected;
    };
    // Three spellings lead to controlAccent: accent, tint and controlAccent. Blanks and hyphens
    // are not stripped, so " systemblue" finds nothing although "SYSTEMBLUE" does.
    const Case cases[] = {
        { "systemBlue", SystemColor::systemBlue },
        { "SYSTEMBLUE", SystemColor::systemBlue },
        { "accent", SystemColor::controlAccent },
        { "Tint", SystemColor::controlAccent },
        { "controlAccent", SystemColor::controlAccent },
        { "secondaryLabel", SystemColor::secondaryLabel },
        { "white", SystemColor::white },
        { "clear", SystemColor::clear },
        { "system blue", std::nullopt },
        { " systemblue", std::nullopt },
        { "system-blue", std::nullopt },
        { "windowBackground", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(namedThemeColor(QString::fromLatin1(c.name)), c.expected) << c.name;
}

TEST(ThemeColor, ANameWinsThenAllThreeComponents)
{
    using C = ThemeColor;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((C { 1, 0, 0, QStringLiteral("SystemBlue") }).resolved(), SymbolicColor::system(SystemColor::systemBlue));
    EXPECT_EQ((C { 1, 0, 0, QStringLiteral("crimson") }).resolved(), SymbolicColor::deviceRGB(1, 0, 0));
    // An unknown name falls back to the components, but with blue missing there is no partial
    // colour.
    EXPECT_EQ((C { 1, 0, std::nullopt, QStringLiteral("crimson") }).resolved(), std::nullopt);
    // Components outside 0 to 1 pass through unclamped: 2 and -1 arrive as they are.
    EXPECT_EQ((C { 2, -1, 0.5, std::nullopt }).resolved(), SymbolicColor::deviceRGB(2, -1, 0.5));
    EXPECT_EQ((C {}).resolved(), std::nullopt);
}

} // namespace
} // namespace palvo
