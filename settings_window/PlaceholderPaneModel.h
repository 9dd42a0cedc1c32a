#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of PlaceholderSettingsView.qml: a pane's title and badge, for the panes
// whose settings have no view here yet.
class PlaceholderPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString paneID READ paneID WRITE setPaneID NOTIFY paneChanged)
    Q_PROPERTY(QString title READ title NOTIFY paneChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY paneChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY paneChanged)
    Q_PROPERTY(QColor symbolColor READ symbolColor NOTIFY paneChanged)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    using QObject::QObject;

    QString paneID() const { return paneID_; }
    void setPaneID(const QString& paneID);
    QString title() const;
    QString symbol() const;
    QColor fill() const;
    QColor symbolColor() const { return Qt::white; }
    QString message() const;

signals:
    void paneChanged();

private:
    QString paneID_;
};

} // namespace palvo
