#include "workspace/RunningApp.h"

#include "tests/workspace/QtPrinters.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {
RunningApp app(const QString& bundle, std::optional<QDateTime> launched = std::nullopt)
{
    return RunningApp { bundle, bundle, 1, std::nullopt, launched, false };
}
const QDateTime kRunningT0(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
} // namespace

TEST(RunningApp, LaunchOrderTable)
{
    struct Case {
        RunningApp lhs;
        RunningApp rhs;
        bool before;
    };
    const QList<Case> cases {
        { app("z.undated"), app("a.dated", kRunningT0), true },              // no date first, whatever the identifier
        { app("a.dated", kRunningT0), app("z.undated"), false },
        { app("b"), app("a"), false },                               // both undated: by identifier
        { app("a"), app("b"), true },
        { app("late", kRunningT0.addSecs(1)), app("early", kRunningT0), false },     // earlier launch first
        { app("early", kRunningT0), app("late", kRunningT0.addSecs(1)), true },
        { app("com.Zeta", kRunningT0), app("com.alpha", kRunningT0), true },         // same instant: case-sensitive, Z before a
        { app("com.alpha", kRunningT0), app("com.Zeta", kRunningT0), false },
        { app("same", kRunningT0), app("same", kRunningT0), false },                 // never before itself
        { app("same"), app("same"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunningApp::launchOrder(c.lhs, c.rhs), c.before) << c.lhs.bundleIdentifier.toStdString() << " vs " << c.rhs.bundleIdentifier.toStdString();
}

TEST(RunningApp, IdentifiersCompareByScalarValuesNotCodeUnits)
{
    // U+FF5E (a BMP character) sorts before U+1F600 (outside the BMP), although its
    // UTF-16 code unit is larger than the surrogate that starts the other.
    EXPECT_TRUE(scalarLess(QString(QChar(0xFF5E)), QString::fromUcs4(U"\U0001F600")));
    // Canonically equal texts are equal: neither sorts before the other.
    const QString composed = QString::fromUtf8("\xC3\xA9");
    const QString decomposed = QString::fromUtf8("e\xCC\x81");
    EXPECT_FALSE(scalarLess(composed, decomposed));
    EXPECT_FALSE(scalarLess(decomposed, composed));
}

TEST(RunningApp, EqualityAndHashCoverEveryField)
{
    const RunningApp base { "com.example", "Example", 42, QUrl::fromLocalFile("/Applications/Example.app"), kRunningT0, false };
    RunningApp hidden = base;
    hidden.isHidden = true;
    RunningApp withoutURL = base;
    withoutURL.bundleURL.reset();
    RunningApp withoutDate = base;
    withoutDate.launchDate.reset();

    EXPECT_EQ(base, RunningApp(base));
    EXPECT_EQ(qHash(base), qHash(RunningApp(base)));
    for (const auto& other : { hidden, withoutURL, withoutDate })
        EXPECT_NE(base, other);
    EXPECT_NE(qHash(base), qHash(withoutURL));
    EXPECT_EQ(base.id(), QStringLiteral("com.example"));
}
