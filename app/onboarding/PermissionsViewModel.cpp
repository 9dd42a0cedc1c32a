/*
 * Leads the user through a list of permissions and derives what the view shows from the current
 * index and the statuses in PermissionsService. appear() starts the first step's task, which may
 * request the permission, then polls until it is granted and calls advance(); that enters the next
 * step and starts its task, or finishes the walk. Each task carries the generation number it began
 * with, so answers and timers from a step already left are dropped. A single signal, stepChanged,
 * makes the view read its properties again.
 */
#include "app/onboarding/PermissionsViewModel.h"

#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "platform/DesktopNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace palvo {

namespace {

// One value for the whole process, shared by all models; empty means that the installed folder is
// used.
QString& videoFolderOverride()
{
    static QString folder;
    return folder;
}

PermissionStatus statusOf(Permission permission)
{
    return PermissionsService::shared().status(permission);
}

// "Open System Settings (Accessibility)", in this desktop's names; none where it has no
// settings app to open.
QString settingsButton(const char* pane)
{
    const std::optional<QString> open = PermissionsService::settingsButtonTitle();
    return open ? *open + QStringLiteral(" (") + localized(pane) + QLatin1Char(')') : QString();
}

} // namespace

// The values fill PermissionStep by position, so reordering its fields means reordering each line
// here. Button titles are already localized at this point, while the tagline is stored as its
// source text and localized by tagline().
PermissionStep permissionStep(Permission permission)
{
    switch (permission) {
    case Permission::userFolders:
        return { permission, QStringLiteral("folder-preview"), {}, {}, settingsButton("Full Disk Access"), {}, true };
    case Permission::finderAutomation:
        return { permission, QStringLiteral("trash"), {}, {}, settingsButton("Automation"), desktopText("Request {fileManager} Access"), false };
    case Permission::accessibility:
        return { permission, QStringLiteral("window-switching"), {}, {}, settingsButton("Accessibility"), {}, true };
    case Permission::systemEventsAutomation:
        return { permission, QStringLiteral("automation"), {}, {}, settingsButton("Automation"), localized("Request System Events Access"), false };
    case Permission::screenCapture:
        return { permission, QStringLiteral("window-switching"), {}, {}, settingsButton("Screen Recording"),
            localized("Request Screen Recording Access"), true };
    case Permission::location:
        return { permission, {}, QStringLiteral("Show local weather in the dock"), QStringLiteral("location.circle"),
            settingsButton("Location Services"), localized("Request Location Access"), false };
    }
    return { permission, {}, {}, {}, {}, {}, false };
}

// Left unlocalized because layoutKey() uses the word as part of a key to compare.
QString layoutStatusWord(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::granted:
        return QStringLiteral("Granted");
    case PermissionStatus::denied:
        return QStringLiteral("Needs Attention");
    case PermissionStatus::notDetermined:
        return QStringLiteral("Not Yet Granted");
    }
    return {};
}

qreal pageDotWidth(int index, int currentIndex)
{
    return index == currentIndex ? 24 : 8;
}

QString pageDotsLabel(int currentIndex, int totalPages)
{
    // The index counts from 0 and the label from 1: index 0 of 3 pages reads "Step 1 of 3". The
    // total is shown as at least 1.
    return localized("Step %1 of %2").arg(currentIndex + 1).arg(std::max(totalPages, 1));
}

PermissionsViewModel::PermissionsViewModel(QList<Permission> steps, Host host, QObject* parent)
    : QObject(parent)
    , steps_(std::move(steps))
    , host_(std::move(host))
    , self_(std::make_shared<PermissionsViewModel*>(this))
{
    assertMainThread("PermissionsViewModel");
    Q_ASSERT(!steps_.isEmpty());
    // currentPermission() needs an element at index 0, so where assertions are compiled out an
    // empty list becomes a walk of one step.
    if (steps_.isEmpty())
        steps_ = { Permission::userFolders };
    statusesObservation_ = PermissionsService::shared().statusesChanged().sink([this](int) { statusesChanged(); });
}

PermissionsViewModel::~PermissionsViewModel() = default;

// The navigation button and the layout key depend on the status as well as the index, so a changed
// status is signalled like a changed step.
void PermissionsViewModel::statusesChanged()
{
    emit stepChanged();
}

void PermissionsViewModel::appear()
{
    // Comes first because the step task reads the statuses to decide between requesting and
    // polling.
    PermissionsService::shared().refreshAllStatuses();
    startStepTask();
}

QString PermissionsViewModel::title() const { return PermissionsService::displayName(currentPermission()); }
QString PermissionsViewModel::explanation() const { return PermissionsService::explanation(currentPermission()); }

QUrl PermissionsViewModel::videoSource() const
{
    // Looked up again on each read, including the file check below; showsVideo() goes through here
    // too.
    const QString name = permissionStep(currentPermission()).videoName;
    if (name.isEmpty())
        return {};
    const QString path = QDir(videoFolder()).filePath(name + QStringLiteral(".webm"));
    // A video missing from the installation leaves the hero empty.
    if (!QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(path);
}

QString PermissionsViewModel::tagline() const { return localized(permissionStep(currentPermission()).tagline); }
QString PermissionsViewModel::symbolName() const { return permissionStep(currentPermission()).symbolName; }
QString PermissionsViewModel::settingsButtonTitle() const { return permissionStep(currentPermission()).settingsButtonTitle; }
QString PermissionsViewModel::requestButtonTitle() const { return permissionStep(currentPermission()).requestButtonTitle; }
QString PermissionsViewModel::dragHintText() const { return desktopText("Drag Palvo into the list in {settingsApp} to add it without searching."); }

bool PermissionsViewModel::showsDragHint() const { return permissionStep(currentPermission()).showsDragHint; }

bool PermissionsViewModel::showsNavigationButton() const
{
    return statusOf(currentPermission()) == PermissionStatus::granted;
}

QString PermissionsViewModel::navigationButtonTitle() const
{
    return currentIndex_ + 1 == stepCount() ? localized("Continue") : localized("Next");
}

QString PermissionsViewModel::layoutKey() const
{
    // For example "1-Granted" for the second step once its permission is granted.
    return QString::number(currentIndex_) + QLatin1Char('-') + layoutStatusWord(statusOf(currentPermission()));
}

QString PermissionsViewModel::pageLabel() const { return pageDotsLabel(currentIndex_, stepCount()); }

QString PermissionsViewModel::applicationPath() const { return QCoreApplication::applicationFilePath(); }

void PermissionsViewModel::advance()
{
    // The index stays on the last step when the walk ends, so the getters remain valid: with 3
    // steps, index 2 finishes and is not raised to 3.
    if (currentIndex_ + 1 >= stepCount()) {
        finish();
        return;
    }
    ++currentIndex_;
    emit stepChanged();
    // Scheduled for the step just entered, before that step's task may pass it at once.
    openSettingsAfterAdvance();
    // If the new step is already granted, this calls advance() again before returning, so one
    // press can pass several steps in a row.
    startStepTask();
}

void PermissionsViewModel::finish()
{
    if (isDismissing_)
        return;
    // Set before the signal and the host's callback, so that a call to finish() from either of
    // them returns at once.
    isDismissing_ = true;
    // Nothing more to poll once the walk is over.
    ++stepGeneration_;
    pollTimer_.cancel();
    emit stepChanged();
    if (host_.onComplete)
        host_.onComplete();
}

void PermissionsViewModel::skipCurrentStep()
{
    if (isDismissing_)
        return;
    // Must come before advance(), which changes what currentPermission() returns.
    PermissionsService::shared().markSkipped(currentPermission());
    advance();
}

void PermissionsViewModel::openCurrentSystemSettings()
{
    if (host_.onOpenSystemSettings)
        host_.onOpenSystemSettings(currentPermission());
}

void PermissionsViewModel::requestCurrentPermission()
{
    // The answer shows through the observed statuses and the poll.
    PermissionsService::shared().request(currentPermission());
}

void PermissionsViewModel::recheck()
{
    PermissionsService::shared().refreshAllStatuses();
}

void PermissionsViewModel::close()
{
    if (host_.onTerminate)
        host_.onTerminate();
}

void PermissionsViewModel::reportFrame(qreal width, qreal height)
{
    if (width <= 0 || height <= 0)
        return;
    const QSizeF frame(width, height);
    const QString key = layoutKey();
    if (frame == lastFrame_ && key == lastLayoutKey_)
        return;
    // Remembered before the host is told, so the same size reported again from within its callback
    // is not sent a second time.
    lastFrame_ = frame;
    lastLayoutKey_ = key;
    if (host_.onWindowFrameChange)
        host_.onWindowFrameChange(frame);
}

// ---- The step task ----

void PermissionsViewModel::startStepTask()
{
    if (isDismissing_)
        return;
    // A new step replaces the running task: its pending request answer and its timer
    // no longer count.
    const quint64 generation = ++stepGeneration_;
    pollTimer_.cancel();
    PermissionsService& service = PermissionsService::shared();
    const Permission step = currentPermission();
    // Only these three permissions are requested on entry, and only while undetermined; a denied
    // one is just polled. System Events also waits for Accessibility: without that grant its step
    // is polled and no prompt is requested.
    const bool asks = ((step == Permission::finderAutomation || step == Permission::location)
                          && service.status(step) == PermissionStatus::notDetermined)
        || (step == Permission::systemEventsAutomation && service.status(step) == PermissionStatus::notDetermined
            && service.status(Permission::accessibility) == PermissionStatus::granted);
    if (!asks) {
        pollUntilGranted(generation);
        return;
    }
    // The answer may arrive after the model is gone, which the weak pointer detects, or after the
    // walk has moved on, which the generation detects. If the request was made under generation 3
    // and a skip raised it to 4, the answer is ignored.
    std::weak_ptr<PermissionsViewModel*> weak = self_;
    // The poll starts once the prompt has been answered.
    service.request(step, [weak, generation](bool) {
        // The answer's own value is not used; the poll reads the status from the service instead.
        if (auto self = weak.lock(); self && *self && (*self)->stepGeneration_ == generation)
            (*self)->pollUntilGranted(generation);
    });
}

// Checks at once before waiting, so a permission that is already granted costs no delay. Otherwise
// each tick refreshes the statuses and arranges the next tick itself.
void PermissionsViewModel::pollUntilGranted(quint64 generation)
{
    if (generation != stepGeneration_)
        return;
    if (statusOf(currentPermission()) == PermissionStatus::granted) {
        advance();
        return;
    }
    pollTimer_ = RunLoop::main().schedule(pollIntervalSeconds, [this, generation] {
        if (generation != stepGeneration_)
            return;
        PermissionsService::shared().refreshAllStatuses();
        if (generation != stepGeneration_)
            return; // the refresh itself moved the walk on
        if (statusOf(currentPermission()) == PermissionStatus::granted) {
            advance();
            return;
        }
        pollUntilGranted(generation);
    });
}

void PermissionsViewModel::openSettingsAfterAdvance()
{
    if (isDismissing_)
        return;
    // Captured now and compared when the timer fires: if the walk left this step after 0.05 s, the
    // call at 0.12 s finds another permission and opens nothing.
    const Permission step = currentPermission();
    std::weak_ptr<PermissionsViewModel*> weak = self_;
    // Not tied to the step: it runs out even when the walk moves on, and then does
    // nothing.
    Cancellable detached = RunLoop::main().schedule(openSettingsDelaySeconds, [weak, step] {
        auto self = weak.lock();
        if (!self || !*self)
            return;
        PermissionsViewModel& model = **self;
        if (!model.isDismissing_ && model.currentPermission() == step)
            model.openCurrentSystemSettings();
    });
    // Entries are not removed one by one. advance() adds at most one for each step entered after
    // the first, so a walk of 3 steps leaves no more than 2.
    detachedTasks_.push_back(std::move(detached));
}

// Takes effect at the next lookup, as no signal is sent to the view; an empty folder brings back
// the installed one.
void PermissionsViewModel::setVideoFolder(const QString& folder) { videoFolderOverride() = folder; }

QString PermissionsViewModel::videoFolder()
{
    if (!videoFolderOverride().isEmpty())
        return videoFolderOverride();
    // Installed beside the program: <prefix>/bin/Palvo and <prefix>/share/palvo/onboarding.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/palvo/onboarding"));
}

} // namespace palvo
