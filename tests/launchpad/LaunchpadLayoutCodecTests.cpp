/*
 * Checks the JSON form in which an arrangement is stored: what decoding accepts or refuses, what
 * encoding writes, and how items are identified and compared. Arrangements are written in a short
 * text form that the test helpers convert: items are separated by spaces and a folder reads
 * id:name=members, so "a F:Games=b,c" is the application a followed by a folder of two. Decoding
 * is all or nothing, so one bad item makes the whole document fail.
 */
#include "launchpad/LaunchpadLayout.h"
#include "tests/launchpad/LaunchpadTestSupport.h"
#include "tests/workspace/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// A layout of std::nullopt means the document must be refused, while an empty string is an
// accepted arrangement without items, as in EmptyItems.
struct DecodeCase {
    const char* name;
    const char* json;
    // Expected: the arrangement in text form, or the error's description.
    std::optional<QString> layout;
    // Left empty where only the failure matters; the test then accepts whatever message comes, as
    // long as there is one.
    QString error = {};
};

class LaunchpadLayoutDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LaunchpadLayoutDecoding, ReadsTheWholeArrangementOrNothing)
{
    const DecodeCase& c = GetParam();
    QString error;
    const std::optional<LaunchpadLayout> decoded = LaunchpadLayout::decode(QByteArray(c.json), &error);
    if (c.layout) {
        // Stops here on failure, because the next line dereferences the result.
        ASSERT_TRUE(decoded.has_value()) << error.toStdString();
        EXPECT_EQ(textOf(*decoded), *c.layout);
    } else {
        EXPECT_FALSE(decoded.has_value());
        if (!c.error.isEmpty())
            EXPECT_EQ(error, c.error);
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

// Given for no known key as well as for two. Only "app" and "folder" count: an element with just
// "application" has none, while "app" beside "note" has one and is accepted.
const QString kInvalidKeys = QStringLiteral("Invalid number of keys found, expected one.");

// The expected " " of RepeatsAndEmptyStringsAccepted is two empty identifiers with the separator
// between them. EmptyElement has a good item first, to show that it is not kept when a later one
// fails. A folder's members are read from inside "_0"; placed directly under "folder" they are not
// found. The raw strings pass the backslashes on, so it is the decoder that resolves the escapes.
INSTANTIATE_TEST_SUITE_P(Documents, LaunchpadLayoutDecoding,
    ::testing::Values(
        DecodeCase { "EmptyItems", R"({"items":[]})", QString() },
        DecodeCase { "AppsAndFolder",
            R"({"items":[{"app":{"bundleID":"a"}},{"folder":{"_0":{"id":"F","name":"Games","bundleIDs":["b","c"]}}}]})",
            QStringLiteral("a F:Games=b,c") },
        DecodeCase { "MembersInAnyOrderAndEscapes",
            R"({"other":1,"items":[{"folder":{"_0":{"bundleIDs":[],"name":"a\/b \u00e9","id":"F"}}}]})",
            QStringLiteral("F:a/b é=") },
        DecodeCase { "ExtraMemberBesideAppIsDropped", R"({"items":[{"app":{"bundleID":"a","x":2},"note":"x"}]})", QStringLiteral("a") },
        DecodeCase { "RepeatsAndEmptyStringsAccepted", R"({"items":[{"app":{"bundleID":""}},{"app":{"bundleID":""}}]})", QStringLiteral(" ") },
        DecodeCase { "BothKeys", R"({"items":[{"app":{"bundleID":"a"},"folder":{"_0":{"id":"F","name":"n","bundleIDs":[]}}}]})", std::nullopt, kInvalidKeys },
        DecodeCase { "EmptyElement", R"({"items":[{"app":{"bundleID":"a"}},{}]})", std::nullopt, kInvalidKeys },
        DecodeCase { "OnlyUnknownKeys", R"({"items":[{"application":{"bundleID":"a"}}]})", std::nullopt, kInvalidKeys },
        DecodeCase { "FolderWithoutMembers", R"({"items":[{"folder":{"_0":{"id":"F","name":"n"}}}]})", std::nullopt },
        DecodeCase { "FolderWithoutPayloadName", R"({"items":[{"folder":{"id":"F","name":"n","bundleIDs":[]}}]})", std::nullopt },
        DecodeCase { "NullBundleID", R"({"items":[{"app":{"bundleID":null}}]})", std::nullopt },
        DecodeCase { "NumberMember", R"({"items":[{"folder":{"_0":{"id":"F","name":"n","bundleIDs":["a",3]}}}]})", std::nullopt },
        DecodeCase { "ItemsNotArray", R"({"items":{}})", std::nullopt },
        DecodeCase { "NoItems", R"({})", std::nullopt },
        DecodeCase { "TopLevelArray", R"([])", std::nullopt },
        DecodeCase { "NotJson", "{\"items\":[", std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchpadLayoutCodec, RoundTripKeepsOrderNamesAndMembers)
{
    // The first folder lists c twice, so a codec that removed repeats or sorted the members would
    // fail.
    const LaunchpadLayout layout = layoutFrom(QStringLiteral("z F2:Work=c,a,c F1:=b y"));
    const QByteArray data = layout.encode();
    EXPECT_EQ(LaunchpadLayout::decode(data), layout);
    EXPECT_FALSE(data.contains('\n'));
    // Works as a test of the compact form only because no name in this arrangement contains a
    // space.
    EXPECT_FALSE(data.contains(' ')) << "compact form";
}

TEST(LaunchpadLayoutCodec, WritesExactlyTheStoredShape)
{
    const LaunchpadLayout layout = layoutFrom(QStringLiteral("a F:n=b,c"));
    // Both sides are compared as parsed objects, so the order of members within an object does not
    // matter, while the order of items and bundle identifiers does.
    const QJsonObject written = QJsonDocument::fromJson(layout.encode()).object();
    const QJsonObject expected = QJsonDocument::fromJson(
        R"({"items":[{"app":{"bundleID":"a"}},{"folder":{"_0":{"id":"F","name":"n","bundleIDs":["b","c"]}}}]})")
                                     .object();
    EXPECT_EQ(written, expected);
}

TEST(LaunchpadLayoutCodec, IdentitiesAndEquality)
{
    const LaunchpadLayout layout = layoutFrom(QStringLiteral("Com.Example.App com.example.app F1:x=a,b"));
    // The prefix is part of the identity, and it keeps applications and folders apart even when
    // the rest is equal.
    EXPECT_EQ(layout.items.at(0).id(), QStringLiteral("app:Com.Example.App"));
    EXPECT_NE(layout.items.at(0), layout.items.at(1)) << "case-sensitive";
    EXPECT_EQ(layout.items.at(2).id(), QStringLiteral("folder:F1"));
    // A folder whose id equals a bundle identifier never collides with the application.
    EXPECT_NE(LaunchpadLayoutItem::app(QStringLiteral("x")).id(), LaunchpadLayoutItem::folder({ QStringLiteral("x"), {}, {} }).id());
    EXPECT_NE(layoutFrom(QStringLiteral("F:n=a,b")), layoutFrom(QStringLiteral("F:n=b,a"))) << "member order counts";
    EXPECT_NE(layoutFrom(QStringLiteral("F:n=a,b")), layoutFrom(QStringLiteral("F:m=a,b")));
}

} // namespace
