#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/OverlayPanel.h"
#include "profiles/ProfileSwitcherStrip.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickView;

namespace palvo {

class MainWindow;

// The model of ProfileSwitcherButtonView.qml: the profiles in list order, the strip's
// sizes, the reveal state and what a click, a scroll landing or "Manage Profiles…" does.
class ProfileSwitcherButtonViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the profile switcher window")
    Q_PROPERTY(bool vertical READ vertical NOTIFY layoutChanged)
    Q_PROPERTY(double stripLength READ stripLength NOTIFY layoutChanged)
    Q_PROPERTY(double stripThickness READ stripThickness NOTIFY layoutChanged)
    Q_PROPERTY(double itemExtent READ itemExtent NOTIFY layoutChanged)
    Q_PROPERTY(double pillLength READ pillLength NOTIFY layoutChanged)
    Q_PROPERTY(double leadingInset READ leadingInset NOTIFY layoutChanged)
    Q_PROPERTY(double trailingInset READ trailingInset NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY layoutChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY layoutChanged)
    Q_PROPERTY(QColor pillColor READ pillColor NOTIFY layoutChanged)
    Q_PROPERTY(double activeOffset READ activeOffset NOTIFY layoutChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY revealedChanged)
    Q_PROPERTY(QString manageProfilesTitle READ manageProfilesTitle CONSTANT)

public:
    explicit ProfileSwitcherButtonViewModel(QObject* parent = nullptr);
    ~ProfileSwitcherButtonViewModel() override;

    // The dock's edge and length along it; recomputes everything.
    void setDock(ResolvedDockWindowPosition edge, double availableLength);
    void refresh();
    // Told every change of the revealed state.
    std::function<void(bool)> onActiveChange;

    const ProfileStripMetrics& metrics() const { return metrics_; }
    bool vertical() const { return metrics_.vertical; }
    double stripLength() const { return metrics_.stripLength; }
    double stripThickness() const { return metrics_.stripThickness; }
    double itemExtent() const { return metrics_.itemExtent; }
    double pillLength() const { return metrics_.pillLength; }
    double leadingInset() const { return metrics_.leadingInset; }
    double trailingInset() const { return metrics_.trailingInset; }
    QVariantList profiles() const { return profiles_; }
    int activeIndex() const { return activeIndex_; }
    // How far the strip's content is scrolled when the active profile is at its centre.
    double activeOffset() const { return activeOffset_; }
    QColor pillColor() const { return pillColor_; }
    bool revealed() const { return reveal_.isRevealed(); }
    QString manageProfilesTitle() const;
    const ProfileStripReveal& reveal() const { return reveal_; }

    // The name as the strip draws it (headline font): its width in points.
    static double nameWidth(const QString& name);

    Q_INVOKABLE void setHoveringZone(bool hovering);
    Q_INVOKABLE void setHoveringButton(bool hovering);
    // A click on an item: activates it (the active one too: nothing changes) and holds.
    Q_INVOKABLE void selectProfile(const QString& profileID);
    // The strip came to rest with this item at its centre.
    Q_INVOKABLE void scrollLanded(int index);
    Q_INVOKABLE void openProfilesSettings();

signals:
    void layoutChanged();
    void revealedChanged();

private:
    ResolvedDockWindowPosition edge_ = ResolvedDockWindowPosition::bottom;
    double availableLength_ = 0;
    ProfileStripMetrics metrics_;
    QVariantList profiles_;
    int activeIndex_ = -1;
    double activeOffset_ = 0;
    QColor pillColor_;
    ProfileStripReveal reveal_;
};

// The strip's own frameless window beside the dock: shown only with something to switch,
// framed on the screen's side of the dock, fading with the dock, holding the dock shown
// while the strip is revealed. It takes the pointer only where the strip shows. The window
// is made the first time there is something to switch (most docks have one profile); its
// frame, opacity and input region are kept here until then.
class ProfileSwitcherWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr double kChromeGap = 8;

    explicit ProfileSwitcherWindowController(MainWindow* mainWindow);
    ~ProfileSwitcherWindowController() override;

    // Made on first use.
    QQuickView* window() { return panel_.window(); }
    bool hasWindow() const { return panel_.hasWindow(); }
    ProfileSwitcherButtonViewModel* viewModel() const { return viewModel_; }
    bool isStripVisible() const { return isStripVisible_; }
    bool isHoldingMainInteraction() const { return hold_.isActive(); }
    // On every virtual desktop, as the dock is, or on the current one only.
    bool isOnAllDesktops() const { return onAllDesktops_; }
    // The frame in screen space (y upwards), as last set.
    Rect frame() const { return frame_; }
    // Where the window takes the pointer, in window coordinates; empty when nowhere.
    QRegion inputRegion() const { return inputRegion_; }

    void updateWindowFrame();
    void updateVisibility(bool force);

private:
    OverlayPanel::Options panelOptions();
    void applyWindowFrame();
    void applyInputRegion();
    void setHoldingMainInteraction(bool active);
    void mainWindowAlphaDidChange();
    void updateInputRegion();

    QPointer<MainWindow> mainWindow_;
    ProfileSwitcherButtonViewModel* viewModel_ = nullptr;
    Cancellable hold_;
    std::vector<Cancellable> observations_;
    bool isStripVisible_ = true;
    bool onAllDesktops_ = false;
    Rect frame_;
    QRegion inputRegion_;
    // A permanent strip: neither faded (it follows the dock's opacity) nor dismissed, and
    // held by its reveal rather than by being shown.
    OverlayPanel panel_;
};

} // namespace palvo
