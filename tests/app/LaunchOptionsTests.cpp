/*
 * Checks how command-line arguments become launch options and how those become arguments again for
 * a restart. A table runs accepted and refused lines through parseLaunchOptions, and a second test
 * feeds parsed options to restartArguments.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

TEST(LaunchOptions, OnlyTheDemoAndInstallOfferOptionsAreTakenBesideWhatToOpen)
{
    // The defaults let a row leave out what it does not change: nothing to open, and the install
    // offer still on. In refused rows only valid counts, as there are no options to compare.
    struct Case {
        QStringList arguments;
        bool valid;
        bool demo;
        QStringList open = {};
        bool installOffer = true;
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
        { { QStringLiteral("--no-install-offer"), QStringLiteral("palvo://dock") }, true, false, { QStringLiteral("palvo://dock") }, false },
        { { QStringLiteral("--no-install") }, false, false },
    };
    for (const auto& c : cases) {
        QString error;
        const auto options = parseLaunchOptions(c.arguments, &error);
        EXPECT_EQ(options.has_value(), c.valid) << c.arguments.join(QLatin1Char(' ')).toStdString();
        if (options) {
            EXPECT_EQ(options->demo, c.demo);
            EXPECT_EQ(options->openArguments, c.open);
            EXPECT_EQ(options->installOffer, c.installOffer);
        }
        else
            EXPECT_TRUE(error.contains(c.arguments.last())) << "the error names the argument";
    }
}

TEST(LaunchOptions, ARestartKeepsTheOptionsButNotWhatWasOpened)
{
    const auto options = parseLaunchOptions({ QStringLiteral("palvo://dock"), QStringLiteral("--no-install-offer"), QStringLiteral("--demo") }, nullptr);
    ASSERT_TRUE(options);
    // The order is fixed and does not follow the command line: "--no-install-offer" was given
    // before "--demo" but comes back after it.
    EXPECT_EQ(options->restartArguments(), (QStringList { QStringLiteral("--demo"), QStringLiteral("--no-install-offer") }));
    EXPECT_EQ(parseLaunchOptions({ QStringLiteral("theme.zip") }, nullptr)->restartArguments(), QStringList());
}

} // namespace
