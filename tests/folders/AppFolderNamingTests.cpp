#include "folders/AppFolderNamingService.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {
QList<AppTile> apps(const QStringList& names)
{
    QList<AppTile> result;
    for (const QString& name : names)
        result.append(AppTile { QStringLiteral("com.example.") + QString::number(result.size()), name, std::nullopt });
    return result;
}
} // namespace

TEST(AppFolderNaming, FallbackNamesFromTheApplicationsNames)
{
    struct Case {
        QStringList names;
        QString expected;
    };
    const Case cases[] = {
        { {}, "Folder" },
        { { "", " \n\t " }, "Folder" },
        { { "Safari" }, "Safari" },
        { { "  Final \t Cut  " }, "Final Cut" },
        { { "", "Mail", "  " }, "Mail" },
        { { "Mail", "Safari" }, "Mail + Safari" },
        { { "Mail", "", "Safari" }, "Mail + Safari" },
        { { "Mail", "Safari", "Notes" }, "Mail + 2" },
        { { "Mail", "Safari", "Notes", "Music" }, "Mail + 3" },
        // The two-or-more forms are cleaned as titles: quotes and punctuation go from the
        // ends, and the result is cut to 28 characters.
        { { "\"Quoted\"", "Notes!" }, "Quoted\" + Notes" },
        { { "A very long application name", "Another" }, "A very long application name" },
        { { "Twenty-six characters abcd", "Notes" }, "Twenty-six characters abcd +" },
        { { "-", "." }, "+" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppFolderNamingService::fallbackFolderName(apps(c.names)), c.expected) << c.names.join(u'|').toStdString();
}

TEST(AppFolderNaming, TitlesAreCleanedAndCutByUserPerceivedCharacters)
{
    struct Case {
        QString title;
        QString expected;
    };
    const Case cases[] = {
        { "  \u201CWork Tools\u201D. ", "Work Tools" },
        { "Work\nTools", "Work Tools" },
        { "'--'", "Folder" },
        { "   ", "Folder" },
        { "Mid-word, kept", "Mid-word, kept" },
        { "abcdefghijklmnopqrstuvwxyz, next", "abcdefghijklmnopqrstuvwxyz," },
        // 27 letters and an accented letter made of two code points: one character.
        { "abcdefghijklmnopqrstuvwxyzae\u0301 more", "abcdefghijklmnopqrstuvwxyzae\u0301" },
        { "abcdefghijklmnopqrstuvwxyz1 tail", "abcdefghijklmnopqrstuvwxyz1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitizeFolderTitle(c.title, QStringLiteral("Folder")), c.expected) << c.title.toStdString();
}

TEST(AppFolderNaming, TheSuggestionArrivesLaterOnTheMainThread)
{
    std::optional<std::optional<QString>> answer;
    AppFolderNamingService::suggestFolderName(apps({ "Mail", "Safari" }), [&answer](std::optional<QString> name) { answer = std::move(name); });
    EXPECT_FALSE(answer) << "never inside the caller's stack";
    test::runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QStringLiteral("Mail + Safari")) << "without a language model, the fallback";
}
