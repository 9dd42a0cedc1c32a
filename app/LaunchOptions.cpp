/*
 * Sorts the command line into flags and things to open in one pass, and turns the flags back into
 * arguments for a restart, so a flag added to the parser needs its counterpart in
 * restartArguments.
 */
#include "app/LaunchOptions.h"

namespace palvo {

std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, QString* error)
{
    LaunchOptions options;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--demo")) {
            options.demo = true;
            continue;
        }
        if (argument == QLatin1String("--no-install-offer")) {
            options.installOffer = false;
            continue;
        }
        // The leading dash alone decides: a file named -x must be given as ./-x, and an empty
        // argument counts as something to open.
        if (!argument.startsWith(QLatin1Char('-'))) {
            options.openArguments << argument;
            continue;
        }
        if (error)
            *error = QStringLiteral("Unknown argument “%1”. Palvo takes the options --demo (show the demo desktop) and --no-install-offer (do not offer to install a Palvo run from its build folder), and URLs or files to open.").arg(argument);
        return std::nullopt;
    }
    return options;
}

QStringList LaunchOptions::restartArguments() const
{
    QStringList arguments;
    if (demo)
        arguments << QStringLiteral("--demo");
    if (!installOffer)
        arguments << QStringLiteral("--no-install-offer");
    return arguments;
}

} // namespace palvo
