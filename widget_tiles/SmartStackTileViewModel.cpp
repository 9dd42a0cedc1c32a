/*
 * Shows one widget of a stack at a time and moves between them by scrolling. The pager knows only
 * identifiers and a selected index, while the view model owns the widgets and looks up the current
 * one by that index, so both lists must keep the same order and length. Pager changes come back
 * through a callback that emits the view model's changed signal at once, inside the call that
 * caused them.
 */
#include "widget_tiles/SmartStackTileViewModel.h"

#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "widget_tiles/VariantValue.h"

#include <cmath>

namespace palvo {

// Leaves the selection alone, so a new stack opens on its first widget and no indicator is shown.
void SmartStackPager::appeared(const QStringList& identifiers) { identifiers_ = identifiers; }

bool SmartStackPager::handleScroll(double dx, double dy)
{
    if (count() < 2)
        return false;
    // Only the stronger axis counts, and a tie goes to the vertical one, so a slightly slanted
    // gesture is not added up twice.
    const double delta = std::abs(dx) <= std::abs(dy) ? dy : dx;
    if (delta == 0)
        return false;
    const double now = RunLoop::main().now();
    // Events inside the gate are reported as used but not added up, so the tail of a swipe neither
    // turns another page nor leaks to the dock.
    if (now - lastScrollAt_ <= gateSeconds)
        return true;
    accumulated_ += delta;
    // Negative movement goes forward: three deltas of -1.5 add up to -4.5, pass -4 and select the
    // next widget. Opposite movements cancel each other. At either end the index stays put, but
    // the indicator still appears and the gate still starts.
    if (accumulated_ <= -pageThreshold)
        selection_ = std::min(selection_ + 1, count() - 1);
    else if (accumulated_ >= pageThreshold)
        selection_ = std::max(selection_ - 1, 0);
    else
        return true;
    lastScrollAt_ = now;
    accumulated_ = 0;
    showPagingIndicator();
    return true;
}

void SmartStackPager::widgetIdentifiersChanged(const QStringList& identifiers)
{
    const QStringList old = identifiers_;
    identifiers_ = identifiers;
    for (const QString& id : identifiers) {
        // The first identifier not seen before wins: going from A, B to A, C, D selects index 1.
        // Later new ones are ignored.
        if (!old.contains(id)) {
            selection_ = static_cast<int>(identifiers.indexOf(id));
            showPagingIndicator();
            if (identifiers.size() < 2)
                hidePagingIndicator();
            return;
        }
    }
    // With nothing added, the index is only pulled back into range: index 2 with two widgets left
    // becomes 1. An empty list would give -1, which the outer max turns into 0.
    selection_ = std::max(0, std::min(selection_, static_cast<int>(identifiers.size()) - 1));
    if (identifiers.size() < 2)
        hidePagingIndicator();
    notify();
}

void SmartStackPager::showPagingIndicator()
{
    showsIndicator_ = true;
    hideIndicator_ = RunLoop::main().schedule(indicatorSeconds, [this] {
        showsIndicator_ = false;
        notify();
    });
    notify();
}

void SmartStackPager::hidePagingIndicator()
{
    hideIndicator_.cancel();
    // Also forgets a half-finished scroll, so it cannot count towards the next page turn.
    accumulated_ = 0;
    showsIndicator_ = false;
    notify();
}

SmartStackTileViewModel::SmartStackTileViewModel(QObject* parent)
    : QObject(parent)
    , pager_([this] { emit changed(); })
{
}

void SmartStackTileViewModel::setStack(const QVariant& stack)
{
    stack_ = stack;
    const std::optional<SmartStackTile> held = variantValue<SmartStackTile>(stack);
    const QList<WidgetTile> widgets = held ? held->widgets : QList<WidgetTile>();
    if (widgets == widgets_)
        return;
    // Stored before the pager is told, because the pager may emit changed immediately and
    // listeners then read currentWidget from this list.
    widgets_ = widgets;
    QStringList ids;
    for (const WidgetTile& w : widgets_)
        ids << w.identifier;
    // The first list is where the stack starts; later ones are changes (an added widget
    // is jumped to).
    if (hasWidgets_)
        pager_.widgetIdentifiersChanged(ids);
    else
        pager_.appeared(ids);
    // An empty first list equals the initial one and returns earlier, so the first list with
    // widgets is the one treated as the start.
    hasWidgets_ = true;
    emit changed();
}

void SmartStackTileViewModel::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (!active_)
        pager_.hidePagingIndicator();
    emit changed();
}

QVariant SmartStackTileViewModel::currentWidget() const
{
    if (widgets_.isEmpty())
        return {};
    const int s = pager_.selection();
    // An index outside the list falls back to the first widget, so a stack with widgets never
    // yields an empty variant.
    return QVariant::fromValue(s >= 0 && s < widgets_.size() ? widgets_[s] : widgets_.first());
}

QString SmartStackTileViewModel::currentIdentifier() const
{
    const QVariant widget = currentWidget();
    const std::optional<WidgetTile> held = variantValue<WidgetTile>(widget);
    return held ? held->identifier : QString();
}

QString SmartStackTileViewModel::emptyTitle() const { return localized("Smart Stack"); }

QString SmartStackTileViewModel::emptyMessage() const { return localized("No widgets available"); }

bool SmartStackTileViewModel::handleScroll(qreal dx, qreal dy) { return pager_.handleScroll(dx, dy); }

} // namespace palvo
