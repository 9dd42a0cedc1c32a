#include "app/MessageBoxAlerts.h"

#include "foundation/Localization.h"

#include <QAbstractButton>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace palvo {

int MessageBoxAlerts::runModal(const Alert& alert)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Palvo"));
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    switch (alert.style) {
    case AlertStyle::informational: box.setIcon(QMessageBox::Information); break;
    case AlertStyle::warning: box.setIcon(QMessageBox::Warning); break;
    case AlertStyle::critical: box.setIcon(QMessageBox::Critical); break;
    }
    const QStringList titles = alert.buttons.isEmpty() ? QStringList { localized("OK") } : alert.buttons;
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < titles.size(); ++i) {
        const bool cancels = titles.at(i) == localized("Cancel");
        QPushButton* button = box.addButton(titles.at(i), i == 0 ? QMessageBox::AcceptRole : cancels ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        if (i == 0)
            box.setDefaultButton(button);
        if (cancels)
            box.setEscapeButton(button);
        buttons.append(button);
    }
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

} // namespace palvo
