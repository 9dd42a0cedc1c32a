#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;

namespace palvo {

// Sees every key press that reaches this application, before any window handles it, and
// hands it to a handler; a press the handler takes is not delivered further. Installed
// once however often it is asked to be; removed when asked or when the monitor goes.
// Main thread only.
class TileDragKeyMonitor final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<bool(const QKeyEvent&)>;

    explicit TileDragKeyMonitor(Handler handler, QObject* parent = nullptr);
    ~TileDragKeyMonitor() override;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    void installMonitor();
    void removeMonitor();
    bool isInstalled() const { return installedOn_ != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    QPointer<QObject> installedOn_;
};

// The tile container's key filter: a Space press without any modifier (caps lock
// included). Everything else passes untouched.
bool isPlainSpacePress(int key, Qt::KeyboardModifiers modifiers, bool capsLock);
// Whether caps lock was on for the press, from the windowing system's modifier state.
bool isCapsLockOn(const QKeyEvent& event);

} // namespace palvo
