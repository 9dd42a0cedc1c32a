#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace palvo {

// What one URL of the "palvo" scheme asks for, read without acting on it: the fixed table
// of commands (UrlCommands carries them out). Any text may arrive as such a URL.
struct UrlRequest {
    enum class Target { none, launchpad, startMenu, dock, profile, installWidget };
    enum class Visibility { toggle, show, hide };

    Target target = Target::none;
    // The launchpad and the start menu: "/show" or "/present", "/hide" or "/dismiss";
    // the dock: "/show" or "/hide"; anything else toggles.
    Visibility visibility = Visibility::toggle;

    // A profile: by the query's first "id", else its first "name" (each when it is not
    // empty), else by the path's word ("next", "previous", "prev", an id or a name).
    std::optional<QString> profileID;
    std::optional<QString> profileName;
    QString profileWord;

    // A widget to install: its https download and, when the link gives one, its SHA-256
    // digest (lower-case hex). A link without a valid download or with a malformed digest
    // is refused, with the alert that says so.
    struct Refusal {
        QString message;
        QString informative;
        bool operator==(const Refusal&) const = default;
    };
    QUrl download;
    std::optional<QByteArray> sha256;
    std::optional<Refusal> refusal;

    bool operator==(const UrlRequest&) const = default;
};

// The request a URL makes; `Target::none` for a URL of another scheme or an unknown command.
UrlRequest readUrlRequest(const QUrl& url);

// The arguments of a start (or of a second start handed over): "palvo:" URLs, "file:"
// URLs and file paths (made whole against `workingFolder`); anything else is left out.
QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingFolder);

} // namespace palvo
