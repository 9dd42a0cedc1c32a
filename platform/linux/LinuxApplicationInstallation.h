#pragma once

#include "platform/ApplicationInstallation.h"

namespace palvo {

// Installing Palvo on a Linux desktop. The Applications folders are the program folders
// of the installed prefixes (~/.local/bin, /usr/local/bin, /usr/bin); a copy goes into
// the user's own prefix, ~/.local. Only a Palvo run from its CMake build folder has
// something to install. The copy is what `cmake --install` lays down from that folder:
// staged inside the prefix, then moved in file by file, each file it replaces kept aside
// until the last one is in, so that a failure puts every file back as it was.
class LinuxApplicationInstallation final : public ApplicationInstallation {
public:
    // Starts the installed copy's program once this process has let the session go (one
    // Palvo runs per session); `completion` gets an error text or an empty one.
    using Launcher = std::function<void(const QString& program, std::function<void(QString)> completion)>;

    // `program` is the running Palvo; `home` the user's home folder.
    LinuxApplicationInstallation(QString program, QString home, Launcher launcher);

    std::optional<QString> bundlePath() const override;
    QStringList applicationsFolders() const override;
    QStringList installFolders() const override;
    // The copy fills the prefix itself.
    QString destinationFor(const QString& bundle, const QString& folder) const override;
    bool copyExists(const QString& destination) const override;
    bool exists(const QString& path) const override;
    bool isWritable(const QString& path) const override;
    QString createFolder(const QString& path) override;
    QString installCopy(const QString& source, const QString& destination) override;
    void launch(const QString& destination, std::function<void(QString)> completion) override;
    InstallOfferTexts texts() const override;

    // The Palvo program of the prefix `prefix`.
    static QString programIn(const QString& prefix);
    // Moves every file below `from` to the same place below `into`, creating folders as
    // needed; a file it replaces goes below `aside` first. All or nothing: on failure every
    // file moved so far goes back below `from`, the replaced ones return and the folders
    // it made go away.
    // Answers an empty text on success, else the reason.
    static QString moveFilesInto(const QString& from, const QString& into, const QString& aside);

private:
    QString program_;
    QString home_;
    Launcher launcher_;
};

} // namespace palvo
