#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace palvo {

// What the command line asks of the application: "--demo", which shows the simulated
// demo desktop in place of the user's own session; "--no-install-offer", which keeps a
// Palvo run from its build folder from offering to install itself (developers' runs and
// tests); and the URLs and files to open ("palvo:" commands, theme packages), handed over
// to a running Palvo when there is one.
struct LaunchOptions {
    bool demo = false;
    bool installOffer = true;
    QStringList openArguments;

    // The options a new start of the same Palvo keeps (a restart): all but what to open.
    QStringList restartArguments() const;
};

// Reads the arguments after the program's name (Qt has taken its own out). An argument
// that is not an option of Palvo's is an error: its text is returned in `error`.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, QString* error);

} // namespace palvo
