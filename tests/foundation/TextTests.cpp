/*
 * Checks the text helpers on the cases where plain QString operations would differ: locale-aware
 * ordering, composed against decomposed accents, UUID format, and trimming with or without line
 * breaks.
 */
#include "foundation/Text.h"

#include <gtest/gtest.h>

using namespace palvo;

TEST(Text, LocalizedCaseInsensitiveSortIsStable)
{
    std::vector<std::pair<QString, int>> apps { { QStringLiteral("safari"), 1 }, { QStringLiteral("Mail"), 2 }, { QStringLiteral("Safari"), 3 }, { QStringLiteral("Äpfel"), 4 }, { QStringLiteral("zed"), 5 } };
    // "Äpfel" sorts among the A words, ahead of "Mail". "safari" and "Safari" compare equal, so 1
    // stays before 3 as in the input.
    text::stableSortLocalized(apps, [](const auto& app) { return app.first; });
    std::vector<int> order;
    for (const auto& app : apps)
        order.push_back(app.second);
    EXPECT_EQ(order, (std::vector<int> { 4, 2, 1, 3, 5 }));
    EXPECT_EQ(text::localizedCaseInsensitiveCompare(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
}

TEST(Text, CanonicalEquivalence)
{
    // The same accented letter as one code point and as e followed by a combining acute accent.
    EXPECT_TRUE(text::canonicallyEqual(QStringLiteral("Caf\u00e9"), QStringLiteral("Cafe\u0301")));
    EXPECT_FALSE(text::canonicallyEqual(QStringLiteral("Cafe"), QStringLiteral("Caf\u00e9")));
}

TEST(Text, UpperCaseUuids)
{
    const QString uuid = text::newUuidString();
    // 32 hex digits plus four hyphens, which leaves no room for the braces QUuid adds by default.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_FALSE(uuid.contains(QLatin1Char('{')));
    EXPECT_NE(uuid, text::newUuidString());
}

TEST(Text, TrimsWhitespaceWithAndWithoutNewlines)
{
    // Mixes a no-break space and an em space with ASCII blanks at the ends. The double space
    // inside the name must survive both trims.
    const QString s = QStringLiteral("\n \t\u00a0Folder  name\u2003\t\n");
    EXPECT_EQ(text::trimmingWhitespace(s), s) << "a leading line break stops the plain trim";
    EXPECT_EQ(text::trimmingWhitespace(QStringLiteral(" \tA B\u00a0")), QStringLiteral("A B"));
    EXPECT_EQ(text::trimmingWhitespace(QStringLiteral("\nA\n")), QStringLiteral("\nA\n")) << "newlines are not plain whitespace";
    EXPECT_EQ(text::trimmingWhitespaceAndNewlines(s), QStringLiteral("Folder  name"));
    EXPECT_EQ(text::trimmingWhitespaceAndNewlines(QStringLiteral(" \n\r ")), QString());
}
