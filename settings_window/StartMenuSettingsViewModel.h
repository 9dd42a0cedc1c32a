#pragma once

#include "foundation/Cancellable.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// The model of StartMenuSettingsView.qml: the start menu's switch and the Finder tile's
// override, which can be changed only while the start menu is on (its stored value is
// kept meanwhile). Each toggle writes its setting at once.
class StartMenuSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enablesStartMenu READ enablesStartMenu WRITE setEnablesStartMenu NOTIFY changed)
    Q_PROPERTY(bool opensFromFinderTile READ opensFromFinderTile WRITE setOpensFromFinderTile NOTIFY changed)
    Q_PROPERTY(bool finderTileToggleEnabled READ enablesStartMenu NOTIFY changed)
    // Sections: {header, rows: [{title, detail}]}, top to bottom.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)

public:
    explicit StartMenuSettingsViewModel(QObject* parent = nullptr);
    ~StartMenuSettingsViewModel() override;

    bool enablesStartMenu() const;
    void setEnablesStartMenu(bool enabled);
    bool opensFromFinderTile() const;
    void setOpensFromFinderTile(bool opens);
    QVariantList sections() const;

signals:
    void changed();

private:
    Cancellable observation_;
};

} // namespace palvo
