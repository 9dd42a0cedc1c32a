#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

TEST(LaunchOptions, OnlyTheDemoOptionIsTakenBesideWhatToOpen)
{
    struct Case {
        QStringList arguments;
        bool valid;
        bool demo;
        QStringList open = {};
    };
    const Case cases[] = {
        { {}, true, false },
        { { QStringLiteral("--demo") }, true, true },
        { { QStringLiteral("--demo"), QStringLiteral("--demo") }, true, true },
        { { QStringLiteral("--dem") }, false, false },
        { { QStringLiteral("-demo") }, false, false },
        { { QStringLiteral("--demo"), QStringLiteral("/tmp/file") }, true, true, { QStringLiteral("/tmp/file") } },
        { { QStringLiteral("palvo://dock/hide"), QStringLiteral("theme.zip") }, true, false,
            { QStringLiteral("palvo://dock/hide"), QStringLiteral("theme.zip") } },
        { { QStringLiteral("palvo://dock"), QStringLiteral("--verbose") }, false, false },
    };
    for (const auto& c : cases) {
        QString error;
        const auto options = parseLaunchOptions(c.arguments, &error);
        EXPECT_EQ(options.has_value(), c.valid) << c.arguments.join(QLatin1Char(' ')).toStdString();
        if (options) {
            EXPECT_EQ(options->demo, c.demo);
            EXPECT_EQ(options->openArguments, c.open);
        }
        else
            EXPECT_TRUE(error.contains(c.arguments.last())) << "the error names the argument";
    }
}

} // namespace
