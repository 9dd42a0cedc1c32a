#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace palvo {

// Where the application lies and the file operations that move a copy of it into an
// Applications folder. Paths are standardized absolute paths.
class ApplicationInstallation {
public:
    virtual ~ApplicationInstallation() = default;
    // The application bundle; none when the application is not a movable bundle (then it
    // counts as in place and nothing is offered).
    virtual std::optional<QString> bundlePath() const = 0;
    // "/Applications", then the home folder's "Applications".
    virtual QStringList applicationsFolders() const = 0;
    virtual bool exists(const QString& path) const = 0;
    virtual bool isWritable(const QString& path) const = 0;
    // Each answers an empty text on success, else the reason.
    virtual QString createFolder(const QString& path) = 0;
    virtual QString copy(const QString& source, const QString& destination) = 0;
    virtual QString moveToTrash(const QString& path) = 0;
    virtual QString rename(const QString& source, const QString& destination) = 0;
    virtual QString remove(const QString& path) = 0;
    // Opens the application at `path`, activated; `completion` gets an error text or
    // an empty one.
    virtual void launch(const QString& path, std::function<void(QString error)> completion) = 0;
};

} // namespace palvo
