#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace palvo {

// The words of the install offer, as this desktop names its places (an Applications
// folder, or the installed prefixes of a Linux desktop).
struct InstallOfferTexts {
    QString offerMessage;
    QString offerInformative;
    QString installButton;
    QString notNowButton;
    QString replaceMessage;
    QString replaceInformative;
    QString replaceButton;
    QString cancelButton;
    QString failureMessage;
    // Shown as it is: the failure's informative text when no folder can take a copy.
    QString noWritableFolder;
    // Logged, before the reason, when the user's own folder cannot be created.
    QString createFolderFailure;
};

// Where the application lies and how a copy of it is put in place. Paths are
// standardized absolute paths.
class ApplicationInstallation {
public:
    virtual ~ApplicationInstallation() = default;
    // What runs and would be copied; none when there is nothing to copy (then the
    // application counts as in place and nothing is offered).
    virtual std::optional<QString> bundlePath() const = 0;
    // The folders whose contents count as installed, at any depth.
    virtual QStringList applicationsFolders() const = 0;
    // The folders a copy may go into, in order of preference. The last one is the user's
    // own: it is created when it is missing.
    virtual QStringList installFolders() const = 0;
    // Where the copy of `bundle` stands once it is in `folder`.
    virtual QString destinationFor(const QString& bundle, const QString& folder) const = 0;
    // Whether a copy of the application already stands at `destination`.
    virtual bool copyExists(const QString& destination) const = 0;
    virtual bool exists(const QString& path) const = 0;
    virtual bool isWritable(const QString& path) const = 0;
    // Each answers an empty text on success, else the reason.
    virtual QString createFolder(const QString& path) = 0;
    // Puts a copy of `source` at `destination` in place of any copy already there, all
    // or nothing: when it fails, `destination` is left as it was.
    virtual QString installCopy(const QString& source, const QString& destination) = 0;
    // Opens the copy at `destination`, activated; `completion` gets an error text or
    // an empty one.
    virtual void launch(const QString& destination, std::function<void(QString error)> completion) = 0;
    virtual InstallOfferTexts texts() const = 0;
};

} // namespace palvo
