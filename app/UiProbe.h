#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>

#include <memory>

namespace palvo {

// Tells a program that drives Palvo from outside (the user-journey tests) what is on the
// screen: every shown window with its title and frame, and in each the items a user can
// read or point at (texts, buttons, menu entries, tiles) with their frames on the screen,
// so that it can click what a user would click. Listens on a local socket only when
// PALVO_UI_PROBE names one; each connection that sends a line gets one JSON document
// back. Main thread only.
class UiProbe final : public QObject {
    Q_OBJECT

public:
    // The inspector the environment asks for; none when it asks for none or the socket
    // cannot be made (said on standard error).
    static std::unique_ptr<UiProbe> fromEnvironment();

    // What is shown now.
    static QJsonObject describe();

private:
    explicit UiProbe(QObject* parent = nullptr);
    void answer(class QLocalSocket* socket);

    QLocalServer server_;
};

} // namespace palvo
