/*
 * Runs a feedback send from the edited message to the mail program. sendFeedback takes a snapshot
 * of all inputs, a queued job builds the archive from it, and a second callback passes the result
 * to the mail composer. While the model lives, each outcome ends in finish, which is what allows
 * the next send. The attachment chooser and the archives folder are statics shared by all
 * instances.
 */
#include "settings_window/FeedbackSettingsViewModel.h"

#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "platform/MailComposer.h"
#include "platform/Platform.h"
#include "settings_store/DockSettingsService.h"
#include "settings_window/FeedbackBundle.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace palvo {

namespace {

// Returns a reference to the static, so setAttachmentChooser replaces the file dialog by plain
// assignment. An empty path from the dialog means it was cancelled.
FeedbackSettingsViewModel::AttachmentChooser& attachmentChooser()
{
    static FeedbackSettingsViewModel::AttachmentChooser chooser = []() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(),
            localized("Images and videos")
                + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic *.mp4 *.mov *.m4v *.webm *.mkv *.avi *.ogv)"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    return chooser;
}

// Empty means no override, so setting an empty folder brings back the default one.
QString& archivesFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

void FeedbackSettingsViewModel::setAttachmentChooser(AttachmentChooser chooser) { attachmentChooser() = std::move(chooser); }
void FeedbackSettingsViewModel::setArchivesFolder(QString folder)
{
    archivesFolderOverride() = std::move(folder);
}
QString FeedbackSettingsViewModel::archivesFolder()
{
    return archivesFolderOverride().isEmpty() ? defaultFeedbackArchivesFolder() : archivesFolderOverride();
}

FeedbackSettingsViewModel::FeedbackSettingsViewModel(QObject* parent)
    : QObject(parent)
{
}

void FeedbackSettingsViewModel::setFeedbackText(const QString& text)
{
    // Writing back the text already held emits nothing, which keeps a bound text field from
    // causing needless updates.
    if (text == feedbackText_)
        return;
    feedbackText_ = text;
    emit stateChanged();
}

QString FeedbackSettingsViewModel::attachmentFileName() const
{
    return attachmentPath_ ? QFileInfo(*attachmentPath_).fileName() : QString();
}

// A message of spaces or line breaks alone cannot be sent. The trimming is for this test only: the
// message goes out as typed.
bool FeedbackSettingsViewModel::canSend() const { return !isPreparing_ && !feedbackText_.trimmed().isEmpty(); }

void FeedbackSettingsViewModel::setAttachmentPath(std::optional<QString> path)
{
    attachmentPath_ = std::move(path);
    emit stateChanged();
}

void FeedbackSettingsViewModel::chooseAttachment()
{
    // The open panel runs an event loop of its own: never inside the click that asked for it.
    postToMain([self = QPointer<FeedbackSettingsViewModel>(this), chooser = attachmentChooser()] {
        // self is tested after the chooser returns, because the model can be destroyed while the
        // dialog is open.
        if (auto path = chooser(); path && self)
            self->setAttachmentPath(std::move(path));
    });
}

void FeedbackSettingsViewModel::clearAttachment() { setAttachmentPath(std::nullopt); }

// Ends a send. Both texts are overwritten, so passing an empty one clears what an earlier step or
// send left there.
void FeedbackSettingsViewModel::finish(const QString& error, const QString& status)
{
    isPreparing_ = false;
    errorMessage_ = error;
    statusMessage_ = status;
    emit stateChanged();
}

void FeedbackSettingsViewModel::sendFeedback()
{
    // Also turns away a second call while a send is still being prepared.
    if (!canSend())
        return;
    isPreparing_ = true;
    errorMessage_.clear();
    statusMessage_ = localized("Preparing diagnostics…");
    emit stateChanged();

    // The job captures a copy of these inputs, so later edits to the text or attachment do not
    // reach a send already started.
    FeedbackInputs inputs;
    inputs.message = feedbackText_;
    inputs.attachmentPath = attachmentPath_;
    for (const auto& [key, value] : UserDefaults::standard().dictionaryRepresentation()) {
        if (key.startsWith(QStringLiteral("palvo.")))
            inputs.defaults.emplace(key, value);
    }
    inputs.systemDock = DockSettingsService::readSystemDockPreferences();
    inputs.systemInfo = collectSystemInfo();
    inputs.now = RunLoop::main().wallClock();
    inputs.archivesFolder = archivesFolder();

    // One queue for all instances. Jobs must run one after another, since prepareArchivesFolder in
    // one would delete the staging folder another is still filling.
    static const SerialQueue queue(QStringLiteral("palvo.settings.feedback"));
    queue.async(
        [inputs]() -> std::variant<QString, FeedbackBundleError> {
            // The mail program has had the archives of earlier sends: they go now.
            if (auto error = prepareArchivesFolder(inputs.archivesFolder))
                return FeedbackBundleError { *error };
            return buildFeedbackBundle(inputs);
        },
        [self = QPointer<FeedbackSettingsViewModel>(this), message = inputs.message](std::variant<QString, FeedbackBundleError> result) {
            // With the model gone no mail is opened. The archive stays on disk until the next send
            // clears it.
            if (!self)
                return;
            if (auto* error = std::get_if<FeedbackBundleError>(&result)) {
                self->finish(localized("Could not build feedback bundle: ") + error->message, {});
                return;
            }
            const QString archive = std::get<QString>(result);
            const auto composer = Platform::find<MailComposer>();
            // The archive is kept and its path shown, so the user can still attach it by hand.
            if (!composer) {
                self->finish(localized("No mail program is available on this desktop. The diagnostics are in %1.").arg(archive), {});
                return;
            }
            // isPreparing_ stays true here, so canSend remains false until the composer has
            // answered.
            self->statusMessage_ = localized("Opening your mail program…");
            emit self->stateChanged();
            // The body is the message captured at the start, not the current text. self is checked
            // again inside because the answer may come after the model is gone.
            composer->compose({ feedbackRecipient, feedbackSubject(), message, archive }, [self, archive](std::optional<QString> error) {
                if (!self)
                    return;
                if (error)
                    self->finish(localized("Could not open your mail program: %1 The diagnostics are in %2.").arg(*error, archive), {});
                else
                    self->finish({}, localized("Your mail program has the message with the diagnostics attached."));
            });
        });
}

} // namespace palvo
