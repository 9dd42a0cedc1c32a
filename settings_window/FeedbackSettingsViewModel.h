#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace palvo {

// The model of FeedbackSettingsView.qml: the message, the attachment, and the send that
// builds the diagnostics archive in the background and hands it to the mail program.
class FeedbackSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString feedbackText READ feedbackText WRITE setFeedbackText NOTIFY stateChanged)
    Q_PROPERTY(QString attachmentFileName READ attachmentFileName NOTIFY stateChanged)
    Q_PROPERTY(bool hasAttachment READ hasAttachment NOTIFY stateChanged)
    Q_PROPERTY(bool isPreparing READ isPreparing NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)

public:
    // Asks the user for an image or video; none when cancelled.
    using AttachmentChooser = std::function<std::optional<QString>()>;

    explicit FeedbackSettingsViewModel(QObject* parent = nullptr);

    QString feedbackText() const { return feedbackText_; }
    void setFeedbackText(const QString& text);
    QString attachmentFileName() const;
    bool hasAttachment() const { return attachmentPath_.has_value(); }
    std::optional<QString> attachmentPath() const { return attachmentPath_; }
    bool isPreparing() const { return isPreparing_; }
    QString errorMessage() const { return errorMessage_; }
    QString statusMessage() const { return statusMessage_; }
    bool canSend() const;

    Q_INVOKABLE void chooseAttachment();
    Q_INVOKABLE void clearAttachment();
    Q_INVOKABLE void sendFeedback();
    void setAttachmentPath(std::optional<QString> path);

    static void setAttachmentChooser(AttachmentChooser chooser);
    // Where archives are made (tests use a folder of their own).
    static void setArchivesFolder(QString folder);
    static QString archivesFolder();

signals:
    void stateChanged();

private:
    void finish(const QString& error, const QString& status);

    QString feedbackText_;
    std::optional<QString> attachmentPath_;
    bool isPreparing_ = false;
    QString errorMessage_;
    QString statusMessage_;
};

} // namespace palvo
