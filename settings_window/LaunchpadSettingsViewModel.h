#pragma once

#include "foundation/Cancellable.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of LaunchpadSettingsView.qml, in the settings window and in the launchpad's
// inspector (there without the availability section): whether the launchpad is on, its
// shortcut, the layout (scroll direction, grid, icon size, spacing) and the backdrop
// (transparency, background image, blur). Every control writes its setting at once;
// every control but the availability switch is off while the launchpad is.
// Main thread only.
class LaunchpadSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hidesAvailabilitySection MEMBER hidesAvailabilitySection_ NOTIFY changed)
    Q_PROPERTY(bool enablesLaunchpad READ enablesLaunchpad WRITE setEnablesLaunchpad NOTIFY changed)
    Q_PROPERTY(bool controlsEnabled READ enablesLaunchpad NOTIFY changed)
    Q_PROPERTY(int shortcutKeyCode READ shortcutKeyCode NOTIFY changed)
    Q_PROPERTY(double shortcutModifierFlags READ shortcutModifierFlags NOTIFY changed)
    Q_PROPERTY(bool isRecordingShortcut MEMBER isRecordingShortcut_ NOTIFY changed)
    Q_PROPERTY(QStringList axisTitles READ axisTitles CONSTANT)
    Q_PROPERTY(int axisIndex READ axisIndex WRITE setAxisIndex NOTIFY changed)
    Q_PROPERTY(QString axisDetail READ axisDetail NOTIFY changed)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY changed)
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY changed)
    Q_PROPERTY(bool rowsEnabled READ rowsEnabled NOTIFY changed)
    Q_PROPERTY(double iconSize READ iconSize WRITE setIconSize NOTIFY changed)
    Q_PROPERTY(QString iconSizeText READ iconSizeText NOTIFY changed)
    Q_PROPERTY(double columnSpacing READ columnSpacing WRITE setColumnSpacing NOTIFY changed)
    Q_PROPERTY(QString columnSpacingText READ columnSpacingText NOTIFY changed)
    Q_PROPERTY(double transparency READ transparency WRITE setTransparency NOTIFY changed)
    Q_PROPERTY(QString transparencyText READ transparencyText NOTIFY changed)
    Q_PROPERTY(bool showsUseDesktopWallpaper READ showsUseDesktopWallpaper NOTIFY changed)
    Q_PROPERTY(QString backgroundImageFileName READ backgroundImageFileName NOTIFY changed)
    Q_PROPERTY(bool blursBackgroundImage READ blursBackgroundImage WRITE setBlursBackgroundImage NOTIFY changed)

public:
    explicit LaunchpadSettingsViewModel(QObject* parent = nullptr);

    bool enablesLaunchpad() const;
    void setEnablesLaunchpad(bool enabled);
    int shortcutKeyCode() const;
    double shortcutModifierFlags() const;
    // The recorder's answer: "Clear" reports key code 0 without modifiers.
    Q_INVOKABLE void storeShortcut(int keyCode, double modifierFlags);
    QStringList axisTitles() const;
    int axisIndex() const;
    void setAxisIndex(int index);
    QString axisDetail() const;
    int columns() const;
    void setColumns(int columns);
    int rows() const;
    void setRows(int rows);
    // Continuous scrolling has no rows.
    bool rowsEnabled() const;
    double iconSize() const;
    void setIconSize(double size);
    QString iconSizeText() const;
    double columnSpacing() const;
    void setColumnSpacing(double spacing);
    QString columnSpacingText() const;
    double transparency() const;
    void setTransparency(double value);
    // Whole percent: 0.29 is "29%", never "28%" from the binary fraction just below it.
    QString transparencyText() const;
    // While any path is stored, the empty one included.
    bool showsUseDesktopWallpaper() const;
    // The stored path's last component; empty without one.
    QString backgroundImageFileName() const;
    bool blursBackgroundImage() const;
    void setBlursBackgroundImage(bool blurs);

    // "Choose Image…": an image file chooser starting in backgroundImagePanelDirectory();
    // the chosen file's path is stored, a cancel changes nothing.
    Q_INVOKABLE void chooseBackgroundImage();
    void applyBackgroundImagePanelResponse(bool accepted, const QString& path);
    // The folder of the stored image, else the system's desktop pictures, else Pictures.
    QString backgroundImagePanelDirectory() const;
    Q_INVOKABLE void useDesktopWallpaper();

signals:
    void changed();

private:
    void runBackgroundImagePanel();
    bool hidesAvailabilitySection_ = false;
    bool isRecordingShortcut_ = false;
    Cancellable observation_;
};

} // namespace palvo
