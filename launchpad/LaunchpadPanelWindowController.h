#pragma once

#include "foundation/Cancellable.h"
#include "platform/OverlayPanel.h"

#include <QObject>
#include <QQuickView>

namespace palvo {

// The small floating panel "Launchpad" beside the open launchpad: the launchpad's settings
// pane without its availability section, so a change shows in the overlay behind it at
// once. It shows and hides with the inspector flag, is placed once (24 points inside the
// top right of the primary screen) and then stays where the user leaves it, and hides
// when the launchpad closes. Its close button only clears the flag. The window is made on
// its first showing (most sessions never open the panel) and kept. Main thread only.
class LaunchpadInspectorWindowController final : public QObject {
    Q_OBJECT

public:
    static constexpr int panelWidth = 440;
    static constexpr int panelHeight = 580;

    LaunchpadInspectorWindowController();
    ~LaunchpadInspectorWindowController() override;

    // Made on first use.
    QQuickView* window() { return panel_.window(); }
    bool hasWindow() const { return panel_.hasWindow(); }
    bool hasPositioned() const { return hasPositioned_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayPanel::Options panelOptions();
    void updatePresentation(bool presented);
    void positionIfNeeded(QQuickView& window);

    bool hasPositioned_ = false;
    bool placing_ = false;
    OverlayPanel panel_;
    CancellableSet cancellables_;
};

} // namespace palvo
