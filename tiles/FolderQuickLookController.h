#pragma once

#include "foundation/Shared.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace palvo {

// The one preview window of the dock's folders: Space in a folder popover shows the
// selected item here, an image as itself, a text file as its first lines, anything
// else (folders, applications, documents) as its icon and name. It keeps the last
// previewed item after it closed; it closes through its own window (Escape, a click
// outside). Main thread only.
class FolderQuickLookController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The preview has one shared controller.")
    PALVO_SHARED_INSTANCE(FolderQuickLookController)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)
    Q_PROPERTY(QUrl previewURL READ previewURLValue NOTIFY changed)
    // "image", "text" or "icon".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY changed)
    Q_PROPERTY(QSizeF contentSize READ contentSize NOTIFY changed)

public:
    // The most of a text file the preview reads.
    static constexpr qint64 textPreviewBytes = 32 * 1024;

    void preview(const QUrl& url);
    Q_INVOKABLE void close();

    bool isPresented() const { return isPresented_; }
    std::optional<QUrl> previewURL() const { return previewURL_; }
    QUrl previewURLValue() const { return previewURL_.value_or(QUrl()); }
    QString kind() const { return kind_; }
    QString title() const { return title_; }
    QString text() const { return text_; }
    QUrl imageSource() const;
    QSizeF contentSize() const;

    // Whether the file holds text the preview shows as such.
    static bool isTextFile(const QString& path);

signals:
    void changed();
    // A preview was asked for (the window comes to the front).
    void previewRequested();

private:
    FolderQuickLookController() = default;

    std::optional<QUrl> previewURL_;
    bool isPresented_ = false;
    QString kind_ = QStringLiteral("icon");
    QString title_;
    QString text_;
};

} // namespace palvo
