#pragma once

#include "platform/ApplicationInstallation.h"

#include <QSet>
#include <QStringList>

namespace palvo {

// The simulated desktop's file system as far as moving the application goes: a set of
// paths (a bundle is one path; a copy adds the destination), folders that are writable,
// the Trash, and operations that can be made to fail. Every operation is recorded.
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
    QStringList applicationsFolders() const override;
    bool exists(const QString& path) const override { return paths.contains(path); }
    bool isWritable(const QString& path) const override { return writableFolders.contains(path); }
    QString createFolder(const QString& path) override;
    QString copy(const QString& source, const QString& destination) override;
    QString moveToTrash(const QString& path) override;
    QString rename(const QString& source, const QString& destination) override;
    QString remove(const QString& path) override;
    void launch(const QString& path, std::function<void(QString)> completion) override;

private:
    QString fail(const QString& operation) const;
};

} // namespace palvo
