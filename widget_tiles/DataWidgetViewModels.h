/*
 * Declares the view models QML binds to for the data widgets, and the base class that drives them.
 * Each property that is not CONSTANT shares the one signal `changed`, so a single pass makes
 * bindings read everything again. Most values are stored by `recompute`, while loading flags and a
 * few empty-state values are read from the service on demand. A subclass supplies `recompute`,
 * calls `recomputeOnChange` and `update` in its own constructor, and overrides `refreshWhenShown`
 * to ask for new data. Weather has no service here, only a holder that is filled through
 * `publish`.
 */
#pragma once

#include "dock_model/model/ContextAction.h"
#include "dock_model/model/TileSpan.h"
#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "foundation/RunLoop.h"
#include "widget_data/CalendarService.h"
#include "widget_data/WeatherForecast.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace palvo {

// What every widget of a data service shares: the six inputs, the frame's border and
// dimming, a refresh each time it comes on screen and a redraw every minute while shown
// (relative texts follow the clock). Subclasses read their service in `recompute`, and
// name it with its namespace so that the QML compiler sees its properties (Qt 6.4's
// type registrar does not resolve an unqualified base).
class DataWidgetViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int renderedSpan READ renderedSpan WRITE setRenderedSpan NOTIFY changed)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(bool isWithinStack READ isWithinStack WRITE setWithinStack NOTIFY changed)
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool isExpandedPreviewOpen READ isExpandedPreviewOpen WRITE setExpandedPreviewOpen NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(bool showsBorder READ showsBorder NOTIFY changed)
    Q_PROPERTY(qreal contentOpacity READ contentOpacity NOTIFY changed)
    Q_PROPERTY(qreal compactFaceOpacity READ compactFaceOpacity NOTIFY changed)
    Q_PROPERTY(QVariantMap metrics READ metrics NOTIFY changed)

public:
    static constexpr double redrawSeconds = 60;

    explicit DataWidgetViewModel(QObject* parent = nullptr);
    ~DataWidgetViewModel() override;

    int renderedSpan() const { return rawValue(span_); }
    void setRenderedSpan(int span);
    QSizeF size() const { return size_; }
    void setSize(QSizeF size);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    bool isWithinStack() const { return withinStack_; }
    void setWithinStack(bool within);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool isExpandedPreviewOpen() const { return previewOpen_; }
    void setExpandedPreviewOpen(bool open);
    bool active() const { return active_; }
    void setActive(bool active);
    bool showsBorder() const { return !withinStack_; }
    // Half while the expansion window shows this tile's widget.
    qreal contentOpacity() const { return previewOpen_ && !expanded_ ? 0.5 : 1.0; }
    // Goes to zero only in the expanded instance while the preview is open, whereas
    // `contentOpacity` halves only in the instance that is not expanded. With the preview closed
    // both are 1.
    qreal compactFaceOpacity() const { return expanded_ && previewOpen_ ? 0.0 : 1.0; }
    QVariantMap metrics() const { return metrics_; }
    // True from `setActive(true)` until `setActive(false)`.
    bool isRedrawScheduled() const { return redraw_.isActive(); }

signals:
    void changed();

protected:
    TileSpan span() const { return span_; }
    Size offered() const { return { size_.width(), size_.height() }; }
    // The run loop's clock is used for relative texts and for the age of the last refresh alike,
    // so the two agree on what the time is.
    QDateTime now() const { return RunLoop::main().wallClock(); }
    // The service changed: recompute on the next turn (services tell before they store).
    void serviceChanged() { pending_.request(); }
    // Recomputes after every later value of each of the service's `values`.
    template <class... Values>
    void recomputeOnChange(const Values&... values)
    {
        (values.publisher().dropFirst().sink([this](const auto&) { serviceChanged(); }).storeIn(subscriptions_), ...);
    }
    // Called by the setters, the redraw, the deferred service call and the subclass constructors.
    // It emits `changed` even when the pass gave the same values.
    void update();
    // Rebuilds the stored values from the inputs and the service. It must cope with a service that
    // has no data and with a size not yet set, and leaves emitting `changed` to `update`.
    virtual void recompute() = 0;
    // The view came on screen.
    virtual void refreshWhenShown() {}
    QVariantMap metrics_;
    // Holds the service subscriptions for the life of the object; they capture `this`, so they
    // must not outlive it.
    CancellableSet subscriptions_;

private:
    TileSpan span_ = TileSpan::one;
    // A default QSizeF is -1 by -1, and the first `recompute` runs before QML sets a size. Size
    // calculations therefore have to accept negative input.
    QSizeF size_;
    qreal cornerRadius_ = 0;
    bool withinStack_ = false;
    bool expanded_ = false;
    bool previewOpen_ = false;
    bool active_ = false;
    Cancellable redraw_;
    // Puts a recompute off to the next turn, when the service has stored the value it reported.
    CoalescedMainCall pending_;
};

// Serves the compact faces and the agenda from the same pass. The invokable methods take the
// section and row positions of `agendaSections`, and a position that no longer exists is ignored.
class CalendarWidgetTileViewModel : public palvo::DataWidgetViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    // "date", "event" or "empty".
    Q_PROPERTY(QString face READ face NOTIFY changed)
    Q_PROPERTY(QString upNextText READ upNextText CONSTANT)
    Q_PROPERTY(QString separatorText READ separatorText CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QColor eventColor READ eventColor NOTIFY changed)
    Q_PROPERTY(bool hasMeetingLink READ hasMeetingLink NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(QVariantMap agendaMetrics READ agendaMetrics NOTIFY changed)
    // Each section: "title" (upper case) and "rows" ("title", "schedule", "color").
    Q_PROPERTY(QVariantList agendaSections READ agendaSections NOTIFY changed)

public:
    explicit CalendarWidgetTileViewModel(QObject* parent = nullptr);

    QString kind() const { return kind_; }
    void setKind(const QString& kind);
    QString face() const { return face_; }
    QString upNextText() const;
    QString separatorText() const;
    QVariantMap texts() const { return texts_; }
    QColor eventColor() const { return eventColor_; }
    bool hasMeetingLink() const { return meetingLink_.has_value(); }
    bool isLoading() const;
    QString emptySymbol() const;
    QVariantMap agendaMetrics() const { return agendaMetrics_; }
    QVariantList agendaSections() const { return agendaSections_; }

    Q_INVOKABLE void openMeetingLink();
    Q_INVOKABLE void openEvent(int section, int row);
    Q_INVOKABLE void showEventMenu(int section, int row);
    // The entries of an agenda row's menu, in order.
    static QList<ContextAction> eventMenu(const CalendarEventSnapshot& event);

protected:
    void recompute() override;
    void refreshWhenShown() override;

private:
    std::optional<CalendarEventSnapshot> eventAt(int section, int row) const;

    // Only "calendarDate" is told apart; other strings, this default included, choose between
    // "event" and "empty".
    QString kind_ = QStringLiteral("calendar");
    QString face_;
    QVariantMap texts_;
    QColor eventColor_;
    // Set only while the next event has a link to join, which is what `hasMeetingLink` reports.
    std::optional<QUrl> meetingLink_;
    QVariantMap agendaMetrics_;
    QVariantList agendaSections_;
    // The events behind `agendaSections_`, in the same order, because the QML rows carry only
    // display values and not the location or the link.
    QList<QList<CalendarEventSnapshot>> sectionEvents_;
};

// Shows the first reminder of the snapshot. Without one, `hasItem` is false and QML finds only the
// state texts in `texts`, since "title", "headline" and "dueLine" are then absent.
class RemindersWidgetTileViewModel : public palvo::DataWidgetViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QColor tintColor READ tintColor NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString upNextText READ upNextText CONSTANT)

public:
    explicit RemindersWidgetTileViewModel(QObject* parent = nullptr);
    bool hasItem() const { return hasItem_; }
    QVariantMap texts() const { return texts_; }
    QColor accentColor() const { return accent_; }
    QColor tintColor() const { return tint_; }
    bool isLoading() const;
    QString upNextText() const;

protected:
    void recompute() override;
    void refreshWhenShown() override;

private:
    bool hasItem_ = false;
    QVariantMap texts_;
    // Keeps the colour of the last reminder when none is left, so it means something only while
    // `hasItem_` is true.
    QColor accent_;
    QColor tint_;
};

// Lists as many devices as the span has room for. An empty list covers both a missing snapshot and
// one without devices; `emptyTitle` depends on whether the service is loading.
class BatteriesWidgetTileViewModel : public palvo::DataWidgetViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Each: "id", "symbol", "fraction", "percentText", "color", "isCharging".
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    explicit BatteriesWidgetTileViewModel(QObject* parent = nullptr);
    QVariantList devices() const { return devices_; }
    bool isLoading() const;
    QString emptyTitle() const;
    QString hint() const;

protected:
    void recompute() override;
    void refreshWhenShown() override;

private:
    QVariantList devices_;
};

// Gives one to three rows, depending on the span and the expanded flag, and none until the service
// has a snapshot.
class SystemStatusWidgetTileViewModel : public palvo::DataWidgetViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Each: "id", "symbol", "title", "primary", "secondary", "progress".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    // Age at which a showing asks for new readings: 1.5 seconds, compared as 1500 ms. Quickly
    // hiding and showing the tile thus reuses the last snapshot.
    static constexpr double staleSeconds = 1.5;
    explicit SystemStatusWidgetTileViewModel(QObject* parent = nullptr);
    QVariantList rows() const { return rows_; }
    QString title() const;

protected:
    void recompute() override;
    void refreshWhenShown() override;

private:
    QVariantList rows_;
};

// The weather the weather widget shows. The weather service feeds it; until it does,
// the widget says that no weather is known.
class WeatherWidgetData {
    PALVO_SHARED_INSTANCE(WeatherWidgetData)

public:
    virtual ~WeatherWidgetData();
    const Published<std::optional<WeatherSnapshot>>& snapshot() const { return snapshot_; }
    const Published<bool>& isLoading() const { return isLoading_; }
    const Published<std::optional<QString>>& lastErrorDescription() const { return lastErrorDescription_; }
    // An unforced refresh: the service decides whether anything is read.
    virtual void refresh() {}
    void publish(std::optional<WeatherSnapshot> snapshot, bool isLoading, std::optional<QString> error);

protected:
    // Protected so that a subclass can override `refresh`, which does nothing here.
    WeatherWidgetData() = default;

private:
    Published<std::optional<WeatherSnapshot>> snapshot_;
    Published<bool> isLoading_ { false };
    Published<std::optional<QString>> lastErrorDescription_;
};

// Draws on `WeatherWidgetData`, whose three values it reads together in each pass. `hasWeather`
// must be checked before the keys of `texts` are used, as they differ between the two states.
class WeatherWidgetTileViewModel : public palvo::DataWidgetViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasWeather READ hasWeather NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // Each: "day", "symbol", "high", "low".
    Q_PROPERTY(QVariantList forecast READ forecast NOTIFY changed)

public:
    explicit WeatherWidgetTileViewModel(QObject* parent = nullptr);
    bool hasWeather() const { return hasWeather_; }
    QVariantMap texts() const { return texts_; }
    QVariantList forecast() const { return forecast_; }
    // "21°", "-3°"; "--" without a value.
    static QString temperatureText(std::optional<double> degrees);

protected:
    void recompute() override;
    void refreshWhenShown() override;

private:
    bool hasWeather_ = false;
    QVariantMap texts_;
    QVariantList forecast_;
};

} // namespace palvo
