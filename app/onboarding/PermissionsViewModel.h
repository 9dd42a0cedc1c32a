#pragma once

#include "foundation/Cancellable.h"
#include "platform/PrivacyPermissions.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace palvo {

// What one onboarding step shows besides its permission's title and explanation.
struct PermissionStep {
    Permission permission;
    QString videoName;        // empty: the static card
    QString tagline;          // the static card's line
    QString symbolName;       // the static card's symbol
    QString settingsButtonTitle; // empty: no settings app to open
    QString requestButtonTitle; // empty: no request button
    bool showsDragHint = false;
};

PermissionStep permissionStep(Permission permission);

// "Granted", "Needs Attention", "Not Yet Granted".
QString layoutStatusWord(PermissionStatus status);

// `PageDots`: the width of dot `index` (24 for the current one, 8 for the others) and
// the row's accessibility label.
qreal pageDotWidth(int index, int currentIndex);
QString pageDotsLabel(int currentIndex, int totalPages);

// The model of PermissionsWindowView.qml: the onboarding walk through the pending permissions.
// One step per permission, in the order given. Entering a step asks for the permissions
// that have a prompt and are still open, then polls every status once a second and moves
// on as soon as the step's permission is granted. Each move to a following step asks the
// host, 0.12 s later, to open that permission's settings, unless the step was passed
// meanwhile. Completion (the last step passed by "Continue", "Skip" or the poll) is told
// to the host exactly once. Main thread only; timing runs on the main run loop.
class PermissionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the onboarding window")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(bool isDismissing READ isDismissing NOTIFY stepChanged)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY stepChanged)
    Q_PROPERTY(QUrl videoSource READ videoSource NOTIFY stepChanged)
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY stepChanged)
    Q_PROPERTY(QString tagline READ tagline NOTIFY stepChanged)
    Q_PROPERTY(QString symbolName READ symbolName NOTIFY stepChanged)
    Q_PROPERTY(QString settingsButtonTitle READ settingsButtonTitle NOTIFY stepChanged)
    Q_PROPERTY(QString requestButtonTitle READ requestButtonTitle NOTIFY stepChanged)
    Q_PROPERTY(bool showsDragHint READ showsDragHint NOTIFY stepChanged)
    Q_PROPERTY(QString dragHintText READ dragHintText CONSTANT)
    Q_PROPERTY(bool showsNavigationButton READ showsNavigationButton NOTIFY stepChanged)
    Q_PROPERTY(QString navigationButtonTitle READ navigationButtonTitle NOTIFY stepChanged)
    Q_PROPERTY(QString layoutKey READ layoutKey NOTIFY stepChanged)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY stepChanged)
    Q_PROPERTY(QString applicationPath READ applicationPath CONSTANT)

public:
    static constexpr double pollIntervalSeconds = 1.0;
    static constexpr double openSettingsDelaySeconds = 0.12;

    struct Host {
        std::function<void(QSizeF)> onWindowFrameChange;
        std::function<void(Permission)> onOpenSystemSettings;
        std::function<void()> onComplete;
        // The close button: ends the application.
        std::function<void()> onTerminate;
    };

    PermissionsViewModel(QList<Permission> steps, Host host, QObject* parent = nullptr);
    ~PermissionsViewModel() override;

    // The view came on screen: every status once, then the first step's task.
    Q_INVOKABLE void appear();

    int currentIndex() const { return currentIndex_; }
    int stepCount() const { return int(steps_.size()); }
    bool isDismissing() const { return isDismissing_; }
    Permission currentPermission() const { return steps_.at(currentIndex_); }
    const QList<Permission>& steps() const { return steps_; }
    QString title() const;
    QString explanation() const;
    QUrl videoSource() const;
    bool showsVideo() const { return !videoSource().isEmpty(); }
    QString tagline() const;
    QString symbolName() const;
    QString settingsButtonTitle() const;
    QString requestButtonTitle() const;
    bool showsDragHint() const;
    QString dragHintText() const;
    bool showsNavigationButton() const;
    QString navigationButtonTitle() const;
    QString layoutKey() const;
    QString pageLabel() const;
    QString applicationPath() const;
    Q_INVOKABLE qreal dotWidth(int index) const { return pageDotWidth(index, currentIndex_); }

    // The controls.
    Q_INVOKABLE void advance();
    Q_INVOKABLE void skipCurrentStep();
    Q_INVOKABLE void openCurrentSystemSettings();
    Q_INVOKABLE void requestCurrentPermission();
    Q_INVOKABLE void recheck();
    Q_INVOKABLE void close();
    // The measured size of the card and the space above it; sent on to the host when it
    // or the layout key changed, never when empty.
    Q_INVOKABLE void reportFrame(qreal width, qreal height);

    // Where the step videos are looked up ("<folder>/<name>.webm").
    static void setVideoFolder(const QString& folder);
    static QString videoFolder();

signals:
    void stepChanged();

private:
    void finish();
    void startStepTask();
    void pollUntilGranted(quint64 generation);
    void openSettingsAfterAdvance();
    void statusesChanged();

    QList<Permission> steps_;
    Host host_;
    int currentIndex_ = 0;
    bool isDismissing_ = false;
    quint64 stepGeneration_ = 0;
    Cancellable pollTimer_;
    std::vector<Cancellable> detachedTasks_;
    Cancellable statusesObservation_;
    QSizeF lastFrame_;
    QString lastLayoutKey_;
    // Held weakly by the tasks that outlive a step (requests, the post-advance opening).
    std::shared_ptr<PermissionsViewModel*> self_;
};

} // namespace palvo
