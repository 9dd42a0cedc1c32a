#pragma once

#include <QString>
#include <QUrl>

#include <optional>

typedef struct _GAppInfo GAppInfo;
typedef struct _GAppLaunchContext GAppLaunchContext;
typedef struct _GError GError;
typedef struct _GList GList;

namespace palvo {

// Where the programs Palvo starts for the user write their standard output and error:
// where the desktop's own launchers send them. A launcher that runs under systemd hands
// each program a stream of the journal, named after the application; without a journal
// the output goes nowhere. Never into Palvo's own standard error, whose lines are Palvo's.
class ChildOutput {
public:
    // The journal's stream socket on a systemd machine.
    static constexpr const char* journalStreamSocket = "/run/systemd/journal/stdout";

    // A descriptor for a child's standard output and error, for the application
    // `identifier` (its desktop entry): a journal stream whose lines are stored under that
    // identifier at the informational level, or "/dev/null". -1 only when not even
    // "/dev/null" opens. The caller closes it once the child is started.
    static int open(const QString& identifier, const char* socketPath = journalStreamSocket);

    // Starts the application as GIO starts it (field codes, Path, Terminal, D-Bus
    // activation), its output going where `open` sends it and its input reading nothing.
    static bool launch(GAppInfo* application, GList* uris, GAppLaunchContext* context, GError** error);
    // Opens an address or file with its default handler, the same way; the error's text
    // on failure.
    static std::optional<QString> openWithDefault(const QUrl& url);
};

} // namespace palvo
