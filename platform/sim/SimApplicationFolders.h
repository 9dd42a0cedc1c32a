#pragma once

#include "platform/ApplicationFolders.h"

#include <QHash>
#include <QUrl>

#include <memory>
#include <mutex>

namespace palvo {

class SimDesktop;

// The simulated desktop's application folders: "/Applications", "/System/Applications"
// and the home folder's "Applications", holding applications by their bundle paths
// (an application at "/Applications/Utilities/Terminal.app" lies in the sub-folder
// Utilities). Installing or removing an application directly in a folder tells that
// folder's watchers on the main queue, as the file system would; one deeper inside a
// sub-folder does not.
class SimApplicationFolders final : public ApplicationFolders {
public:
    struct App {
        QString path;             // the bundle's path, e.g. "/Applications/Notes.app"
        QString bundleIdentifier = {}; // empty: a bundle without an identifier
        QString displayName = {};      // empty: the file name without ".app"
        QDateTime created = {};        // invalid: unreadable
        QDateTime modified = {};
    };

    SimApplicationFolders() = default;
    // Starts with the desktop's installed applications.
    explicit SimApplicationFolders(const SimDesktop& desktop);

    static QString homeApplicationsPath();

    QStringList folderPaths() const override;
    ApplicationFolderListing list(const QString& folderPath) const override;
    Cancellable watch(const QString& folderPath, std::function<void()> changed) override;

    void install(App app);
    void remove(const QString& path);
    void setStatus(const QString& folderPath, ApplicationFolderListing::Status status);
    // How many watches are active on a folder.
    int watcherCount(const QString& folderPath) const;

private:
    void notify(const QString& bundlePath);

    mutable std::mutex mutex_;
    QList<App> apps_;
    QHash<QString, ApplicationFolderListing::Status> statuses_;
    struct Watcher {
        QString folder;
        std::shared_ptr<std::function<void()>> changed;
    };
    std::shared_ptr<QList<Watcher>> watchers_ = std::make_shared<QList<Watcher>>();
};

} // namespace palvo
