/*
 * Checks the JSON layer from text to typed fields and back. json::parse turns bytes into one
 * value, JsonReader picks typed fields out of it, and JsonWriter with json::encode produces the
 * bytes again. Failures are thrown as JsonError, which carries the path of the key that failed.
 * The tables pin down where the readers draw the line between missing, null and wrongly typed
 * values.
 */
#include "foundation/Json.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {
JsonReader reader(const char* text) { return JsonReader(json::parse(QByteArray(text))); }

// Turns a thrown path into a plain string to compare. The text "<no error>" stands for success,
// and exceptions other than JsonError pass through to the test.
std::string failurePath(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const JsonError& error) {
        return error.path().toStdString();
    }
    return "<no error>";
}
} // namespace

TEST(Json, RequiredAndOptionalFieldsTellMissingFromNullFromWrongType)
{
    struct Case {
        const char* json;
        bool requiredOk;
        bool optionalOk;
        std::optional<QString> optionalValue;
    };
    // A missing key and an explicit null both read as absent when the field is optional, and both
    // fail when it is required. A value of another type fails either way, so it is not mistaken
    // for absence.
    const Case cases[] = {
        { R"({"name":"Palvo"})", true, true, QStringLiteral("Palvo") },
        { R"({})", false, true, std::nullopt },
        { R"({"name":null})", false, true, std::nullopt },
        { R"({"name":5})", false, false, std::nullopt },
        { R"({"name":["x"]})", false, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto r = reader(c.json);
        EXPECT_EQ(failurePath([&] { r.string(QStringLiteral("name")); }) == "<no error>", c.requiredOk);
        if (c.optionalOk) {
            EXPECT_EQ(r.optionalString(QStringLiteral("name")), c.optionalValue);
        } else {
            EXPECT_THROW(r.optionalString(QStringLiteral("name")), JsonError);
        }
    }
}

TEST(Json, IntegerFieldsRejectFractionsAndRealFieldsAcceptAnyNumber)
{
    struct Case {
        const char* json;
        std::optional<qint64> integer;
        std::optional<double> real;
    };
    // 3.0 counts as an integer because its fraction is zero, while 1e300 has none either but
    // exceeds 64 bits. The last number is 2^53 + 1, which a double cannot hold: the integer must
    // come back exact, so it cannot pass through a double on the way, and the real reading is the
    // neighbour ending in 2.
    const Case cases[] = {
        { R"({"v":3})", 3, 3.0 },
        { R"({"v":3.0})", 3, 3.0 },
        { R"({"v":-12})", -12, -12.0 },
        { R"({"v":1.5})", std::nullopt, 1.5 },
        { R"({"v":1e300})", std::nullopt, 1e300 },
        { R"({"v":"3"})", std::nullopt, std::nullopt },
        { R"({"v":true})", std::nullopt, std::nullopt },
        { R"({"v":9007199254740993})", 9007199254740993LL, 9007199254740992.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto r = reader(c.json);
        if (c.integer) {
            EXPECT_EQ(r.integer(QStringLiteral("v")), *c.integer);
        } else {
            EXPECT_THROW(r.integer(QStringLiteral("v")), JsonError);
        }
        if (c.real) {
            EXPECT_DOUBLE_EQ(r.real(QStringLiteral("v")), *c.real);
        } else {
            EXPECT_THROW(r.real(QStringLiteral("v")), JsonError);
        }
    }
    EXPECT_THROW(reader(R"({"b":1})").boolean(QStringLiteral("b")), JsonError) << "a bool only from true or false";
}

TEST(Json, ErrorsNameTheFailingKeyPath)
{
    auto r = reader(R"({"items":[{"kind":"app"},{"kind":7}]})");
    // arrayOf hands each element its own path, here "items[1]" counted from zero, and the nested
    // reader adds ".kind". A callback that dropped the path would lose the position in the error.
    EXPECT_EQ(failurePath([&] {
        r.arrayOf(QStringLiteral("items"), [](const QJsonValue& v, const QString& path) { return JsonReader(v, path).string(QStringLiteral("kind")); });
    }), "items[1].kind");
    EXPECT_EQ(failurePath([&] { r.child(QStringLiteral("missing")); }), "missing");
    EXPECT_THROW(json::parse("{not json"), JsonError);
    EXPECT_EQ(json::parse("\"scalar\"").toString(), QStringLiteral("scalar"));
}

// Files written by other tools may start with a UTF-8 byte-order mark, which JSON
// readers accept; anything but exactly one value is still refused.
TEST(Json, ParsesOneValueOfAnyKindAfterAnOptionalByteOrderMark)
{
    struct Case {
        QByteArray text;
        bool ok;
    };
    // The literal before 42 is split because a hex escape takes in every hex digit that follows,
    // so "\xBF42" would be one oversized escape. One mark is skipped: a mark alone leaves no
    // value, and a second one is refused.
    const Case cases[] = {
        { "\xEF\xBB\xBF{\"name\":\"Palvo\"}", true },
        { "\xEF\xBB\xBF[1,2]", true },
        { "\xEF\xBB\xBF" "42", true },
        { " \n{\"name\":\"Palvo\"}\n", true },
        { "\xEF\xBB\xBF", false },
        { "", false },
        { "{\"a\":1}]", false },
        { "1,2", false },
        { "\xEF\xBB\xBF\xEF\xBB\xBF{}", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.ok) {
            EXPECT_NO_THROW(json::parse(c.text));
        } else {
            EXPECT_THROW(json::parse(c.text), JsonError);
        }
    }
    EXPECT_EQ(JsonReader(json::parse("\xEF\xBB\xBF{\"name\":\"Palvo\"}")).string(QStringLiteral("name")), QStringLiteral("Palvo"));
}

TEST(Json, EncodingOmitsAbsentOptionalsWritesDatesSince2001AndSortsKeys)
{
    JsonWriter writer;
    // The keys are set out of alphabetical order on purpose, so both encodings show the sorting.
    // An optional without a value leaves its key out and does not write null.
    writer.set(QStringLiteral("zeta"), 1)
        .setOptional(QStringLiteral("absent"), std::optional<QString>())
        .setOptional(QStringLiteral("present"), std::optional<QString>(QStringLiteral("x")))
        .setDate(QStringLiteral("createdAt"), QDateTime(QDate(2001, 1, 1), QTime(0, 1, 0, 500), Qt::UTC));
    // One minute and 500 ms after the start of 2001 in UTC is 60.5 seconds.
    EXPECT_EQ(json::encode(writer), QByteArray(R"({"createdAt":60.5,"present":"x","zeta":1})"));
    EXPECT_EQ(json::encode(writer, json::Format::PrettySorted), QByteArray("{\n    \"createdAt\": 60.5,\n    \"present\": \"x\",\n    \"zeta\": 1\n}"));
    EXPECT_EQ(reader(json::encode(writer)).date(QStringLiteral("createdAt")), QDateTime(QDate(2001, 1, 1), QTime(0, 1, 0, 500), Qt::UTC));
}
