#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {
PlistValue sample()
{
    PlistValue::Dictionary nested { { QStringLiteral("flag"), false }, { QStringLiteral("list"), PlistValue(QStringList { QStringLiteral("a"), QStringLiteral("é") }) } };
    return PlistValue(PlistValue::Dictionary {
        { QStringLiteral("bool"), true },
        { QStringLiteral("int"), 42 },
        { QStringLiteral("negative"), -7 },
        { QStringLiteral("big"), qint64(1) << 40 },
        { QStringLiteral("real"), 0.15 },
        { QStringLiteral("string"), QStringLiteral("Tab\t<&> \"quoted\" 100%") },
        { QStringLiteral("data"), QByteArray("\x00\x01\xff", 3) },
        { QStringLiteral("date"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC) },
        { QStringLiteral("nested"), nested },
        { QStringLiteral("emptyArray"), PlistValue::Array {} },
    });
}
} // namespace

TEST(PropertyList, XmlAndBinaryRoundTripEveryKind)
{
    const PlistValue value = sample();
    for (const QByteArray& bytes : { plist::toXml(value), plist::toBinary(value) }) {
        QString error;
        auto parsed = plist::parse(bytes, &error);
        ASSERT_TRUE(parsed) << error.toStdString();
        EXPECT_TRUE(*parsed == value);
        EXPECT_EQ(parsed->value(QStringLiteral("negative")).asInteger(), -7);
        EXPECT_EQ(parsed->value(QStringLiteral("date")).asDate(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    }
    EXPECT_TRUE(plist::toXml(value).startsWith("<?xml"));
}

TEST(PropertyList, RejectsWhatIsNotAPropertyList)
{
    for (const QByteArray& bytes : { QByteArray(), QByteArray("garbage"), QByteArray("{\"json\": true}"),
             QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>"), QByteArray("bplist00\x01\x02", 10) }) {
        QString error;
        EXPECT_FALSE(plist::parse(bytes, &error)) << bytes.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PropertyList, ReadsAHandWrittenXmlDocument)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>autohide</key><true/>
  <key>tilesize</key><real>48</real>
  <key>orientation</key><string>left</string>
  <key>persistent-apps</key><array><dict><key>tile-type</key><string>file-tile</string></dict></array>
</dict></plist>)";
    auto parsed = plist::parse(xml);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value(QStringLiteral("autohide")).asBool(), true);
    EXPECT_EQ(parsed->value(QStringLiteral("tilesize")).asInteger(), 48) << "an integral real reads as an integer";
    EXPECT_EQ(parsed->value(QStringLiteral("persistent-apps")).array().size(), 1u);
}

TEST(PropertyList, StrictAccessorsRejectOtherKinds)
{
    struct Case {
        PlistValue value;
        bool isBool, isInteger, isReal, isString;
    };
    const Case cases[] = {
        { true, true, false, false, false },
        { 1, false, true, true, false },
        { 2.0, false, true, true, false },
        { 2.5, false, false, true, false },
        { QStringLiteral("1"), false, false, false, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asBool().has_value(), c.isBool);
        EXPECT_EQ(c.value.asInteger().has_value(), c.isInteger);
        EXPECT_EQ(c.value.asReal().has_value(), c.isReal);
        EXPECT_EQ(c.value.asString().has_value(), c.isString);
    }
    EXPECT_FALSE(PlistValue(PlistValue::Array { PlistValue(QStringLiteral("a")), PlistValue(1) }).asStringList());
}
