#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/OverlayPanel.h"
#include "platform/OverlayWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQuickView;

namespace palvo {

// What the chip shows: the progress service's message.
class SmartOrganizeProgressChipViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chip's window controller creates its view model.")
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)

public:
    explicit SmartOrganizeProgressChipViewModel(QObject* parent = nullptr);
    QString message() const;
    bool isPresented() const;

signals:
    void changed();

private:
    CancellableSet cancellables_;
};

// What the chip asks of the dock window. The window is held weakly; the hooks do nothing
// once it is gone.
struct SmartOrganizeChipDockLink {
    QPointer<QWindow> window;
    // Adds the one hold that keeps the dock shown (revealing an autohidden dock), and
    // takes it away.
    std::function<void()> beginHold;
    std::function<void()> endHold;
    // Puts a window on every desktop or on the current one only, as the dock's own windows.
    std::function<void(QWindow& window, bool allSpaces)> applySpaces;
};

// The smart organizer's progress chip beside the dock: a borderless, transparent window
// that never takes the pointer or the focus, made the first time it is presented (most
// sessions never organize) and kept, placed even while it is hidden, shown while the progress service says it is presented. It follows `isPresented` (fading in over
// 0.16 s and holding the dock shown; fading out and letting the dock go once the fade
// ended), `message` (its size), the dock window's moves, resizes and screen changes, and
// the setting that puts the dock on every desktop or the current one.
// Main thread only.
class SmartOrganizeProgressChipWindowController final : public QObject {
public:
    static constexpr double animationDuration = 0.16;

    using Fader = OverlayWindowFade::Fader;

    explicit SmartOrganizeProgressChipWindowController(SmartOrganizeChipDockLink dock, Fader fader = {});
    ~SmartOrganizeProgressChipWindowController() override;

    // Made on first use.
    QQuickView* window() { return panel_.window(); }
    bool hasWindow() const { return panel_.hasWindow(); }
    bool isInterruptingMainWindow() const { return panel_.isHolding(); }

    // Places the chip beside the dock window on its edge.
    void updateWindowFrame();
    void updatePresentation(bool isPresented);

private:
    OverlayPanel::Options panelOptions(Fader fader);
    void applySpaces();

    SmartOrganizeChipDockLink dock_;
    SmartOrganizeProgressChipViewModel* viewModel_ = nullptr;
    // Declared after what its hooks reach, which outlives it.
    OverlayPanel panel_;
    CancellableSet cancellables_;
    QList<QMetaObject::Connection> dockConnections_;
};

} // namespace palvo
