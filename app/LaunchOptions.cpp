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
        if (!argument.startsWith(QLatin1Char('-'))) {
            options.openArguments << argument;
            continue;
        }
        if (error)
            *error = QStringLiteral("Unknown argument “%1”. Palvo takes one option, --demo (show the demo desktop), and URLs or files to open.").arg(argument);
        return std::nullopt;
    }
    return options;
}

} // namespace palvo
