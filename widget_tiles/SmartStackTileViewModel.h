#pragma once

#include "dock_model/Tile.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <limits>

namespace palvo {

// Paging through a smart stack's widgets with the scroll wheel or trackpad. Deltas are
// gathered until they reach 4 points one way; then the stack moves one page (never
// wrapping), shows its page indicator for 0.8 s and ignores scrolling for 0.2 s. The
// gate runs on the monotonic clock, so a wall clock stepped back swallows nothing.
class SmartStackPager {
public:
    static constexpr double gateSeconds = 0.2;
    static constexpr double pageThreshold = 4;
    static constexpr double indicatorSeconds = 0.8;

    explicit SmartStackPager(std::function<void()> changed = {}) : changed_(std::move(changed)) {}

    int selection() const { return selection_; }
    bool showsPagingIndicator() const { return showsIndicator_; }
    double accumulatedScrollOffset() const { return accumulated_; }
    int count() const { return static_cast<int>(identifiers_.size()); }

    // The stack came on screen with these widgets.
    void appeared(const QStringList& identifiers);
    // True when the event was used; an unused one goes on to the dock.
    bool handleScroll(double dx, double dy);
    void widgetIdentifiersChanged(const QStringList& identifiers);
    void hidePagingIndicator();

private:
    void showPagingIndicator();
    void notify()
    {
        if (changed_)
            changed_();
    }

    std::function<void()> changed_;
    QStringList identifiers_;
    int selection_ = 0;
    double lastScrollAt_ = -std::numeric_limits<double>::infinity();
    double accumulated_ = 0;
    bool showsIndicator_ = false;
    Cancellable hideIndicator_;
};

// A smart stack tile: its current widget, the page indicator and the paging.
class SmartStackTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The `SmartStackTile` in a variant.
    Q_PROPERTY(QVariant stack READ stack WRITE setStack NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int selection READ selection NOTIFY changed)
    Q_PROPERTY(QVariant currentWidget READ currentWidget NOTIFY changed)
    Q_PROPERTY(QString currentIdentifier READ currentIdentifier NOTIFY changed)
    Q_PROPERTY(bool showsPagingIndicator READ showsPagingIndicator NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)

public:
    explicit SmartStackTileViewModel(QObject* parent = nullptr);

    QVariant stack() const { return stack_; }
    void setStack(const QVariant& stack);
    bool active() const { return active_; }
    void setActive(bool active);
    int count() const { return pager_.count(); }
    int selection() const { return pager_.selection(); }
    QVariant currentWidget() const;
    QString currentIdentifier() const;
    bool showsPagingIndicator() const { return pager_.showsPagingIndicator(); }
    QString emptyTitle() const;
    QString emptyMessage() const;

    // Deltas in points, as the wheel reports them; true when the stack used them.
    Q_INVOKABLE bool handleScroll(qreal dx, qreal dy);

signals:
    void changed();

private:
    QVariant stack_;
    QList<WidgetTile> widgets_;
    bool hasWidgets_ = false;
    bool active_ = false;
    SmartStackPager pager_;
};

} // namespace palvo
