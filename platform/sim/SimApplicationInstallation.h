#pragma once

#include "platform/ApplicationInstallation.h"

#include <QSet>
#include <QStringList>

namespace palvo {

// The simulated desktop's file system as far as moving the application goes: a set of
// paths (a bundle is one path; a copy adds the destination), folders that are writable,
// the Trash, and operations that can be made to fail. Every operation is recorded.
// A bundle goes into an Applications folder under its own name; a copy it replaces goes
// to the Trash.
class SimApplicationInstallation final : public ApplicationInstallation {
public:
    explicit SimApplicationInstallation(QString bundle = QStringLiteral("/Applications/Palvo.app"), QString home = QStringLiteral("/Users/demo"));

    // The world.
    QString bundle;
    QString home;
    QSet<QString> paths;          // what exists
    QSet<QString> writableFolders;
    QStringList trash;            // what was moved to the Trash, in order
    QSet<QString> failingOperations; // "copy", "trash", "rename", "createFolder", "launch"
    QStringList operations;       // "copy <from> <to>", "trash <path>", ...
    QStringList launched;

    std::optional<QString> bundlePath() const override { return bundle; }
    // "/Applications", then the home folder's "Applications"; copies go into either.
    QStringList applicationsFolders() const override;
    QStringList installFolders() const override { return applicationsFolders(); }
    QString destinationFor(const QString& bundle, const QString& folder) const override;
    bool copyExists(const QString& destination) const override { return exists(destination); }
    bool exists(const QString& path) const override { return paths.contains(path); }
    bool isWritable(const QString& path) const override { return writableFolders.contains(path); }
    QString createFolder(const QString& path) override;
    // The copy is made beside the destination first, so a copy that fails leaves the
    // installed one as it was; then the old copy goes to the Trash and the new one takes
    // its name.
    QString installCopy(const QString& source, const QString& destination) override;
    void launch(const QString& destination, std::function<void(QString)> completion) override;
    InstallOfferTexts texts() const override;

private:
    QString fail(const QString& operation) const;
    QString copy(const QString& source, const QString& destination);
    QString moveToTrash(const QString& path);
    QString rename(const QString& source, const QString& destination);
    void remove(const QString& path);
};

} // namespace palvo
