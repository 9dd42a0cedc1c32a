#include "app/MessageBoxAlerts.h"

#include "foundation/Localization.h"
#include "workspace/DockWindowGeometry.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace palvo {

namespace {

// An alert comes up in the middle of the monitor the dock stands on (Qt would centre a
// box without a parent on the monitor under the pointer, which may be another).
void placeOnDocksScreen(QMessageBox& box)
{
    DockWindowGeometry* dock = DockWindowGeometry::current();
    const std::optional<Screen> screen = dock ? dock->screen() : std::nullopt;
    if (!screen || screen->visibleFrame.isEmpty())
        return;
    box.adjustSize();
    const QRect area = screen->visibleFrame.flipped(firstScreenHeight()).toQt().toRect();
    QRect frame(QPoint(), box.size());
    frame.moveCenter(area.center());
    box.move(frame.topLeft());
}

} // namespace

// Runs `alert` in a message box, with a line edit under the texts when the alert has a
// text field; returns the index of the button pressed and the field's text.
AlertAnswer MessageBoxAlerts::run(const Alert& alert)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Palvo"));
    // Above Palvo's overlays (the start menu, the launchpad, the dock editor), which stand
    // above ordinary windows: an alert they led to must not open under them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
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
    QLineEdit* field = nullptr;
    if (alert.textField) {
        field = new QLineEdit(alert.textField->text, &box);
        field->setPlaceholderText(alert.textField->placeholder);
        field->setMinimumWidth(static_cast<int>(alert.textField->width));
        field->selectAll();
        // The message box lays its texts and buttons out in a grid: the field takes the
        // buttons' row, under the texts, and the buttons move one row down.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            auto* buttonBox = box.findChild<QDialogButtonBox*>();
            const int index = buttonBox ? grid->indexOf(buttonBox) : -1;
            if (index >= 0) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                grid->removeWidget(buttonBox);
                grid->addWidget(field, row, 1, 1, grid->columnCount() - 1);
                grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
            } else {
                grid->addWidget(field, grid->rowCount(), 1, 1, grid->columnCount() - 1);
            }
        }
        field->setFocus();
    }
    placeOnDocksScreen(box);
    shown_.emplace_back(alert, &box);
    box.exec();
    std::erase_if(shown_, [&box](const auto& entry) { return entry.second == &box; });
    return { static_cast<int>(buttons.indexOf(box.clickedButton())), field ? field->text() : QString() };
}

int MessageBoxAlerts::runModal(const Alert& alert) { return run(alert).button; }

AlertAnswer MessageBoxAlerts::runModalWithTextField(const Alert& alert) { return run(alert); }

void MessageBoxAlerts::updateShown(const Alert& shown, const Alert& now)
{
    for (auto& [alert, box] : shown_)
        if (alert == shown) {
            box->setText(now.messageText);
            box->setInformativeText(now.informativeText);
            alert = now;
            return;
        }
}

} // namespace palvo
