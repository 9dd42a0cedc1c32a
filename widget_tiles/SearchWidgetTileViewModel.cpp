/*
 * Holds the search field's text, size and focus, and tells the dock window when it may take
 * keystrokes. The permission and the installed hooks are process-wide, so all instances share them
 * and the latest focus change decides. Submitting opens the page first, then replaces the text and
 * finally gives up the focus.
 */
#include "widget_tiles/SearchWidgetTileViewModel.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "platform/WebPages.h"
#include "platform/Workspace.h"
#include "widget_tiles/SearchWidgetModel.h"

#include <algorithm>

namespace palvo {

namespace {
// A function-local static is built on first use, so installation does not depend on start-up
// order. Until then both functions are empty, and calling an empty std::function throws, hence the
// tests before each call.
SearchWidgetTileViewModel::KeyWindowHooks& hooks()
{
    static SearchWidgetTileViewModel::KeyWindowHooks installed;
    return installed;
}
bool& allowsKey()
{
    static bool allows = false;
    return allows;
}
} // namespace

void SearchWidgetTileViewModel::installKeyWindowHooks(KeyWindowHooks h) { hooks() = std::move(h); }

bool SearchWidgetTileViewModel::allowsKeyWindow() { return allowsKey(); }

SearchWidgetTileViewModel::SearchWidgetTileViewModel(QObject* parent)
    : QObject(parent)
{
}

void SearchWidgetTileViewModel::setRenderedSpan(int span)
{
    // An unknown raw value becomes one tile, the span at which the field is hidden.
    const TileSpan value = tileSpanFromRawValue(span).value_or(TileSpan::one);
    if (value == span_)
        return;
    span_ = value;
    emit changed();
}

void SearchWidgetTileViewModel::setSize(QSizeF size)
{
    if (size == size_)
        return;
    size_ = size;
    emit changed();
}

void SearchWidgetTileViewModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    emit changed();
}

void SearchWidgetTileViewModel::setFieldFocused(bool focused)
{
    if (focused == focused_)
        return;
    focused_ = focused;
    // The switch is set at once; the key change follows on the next turn, so it finds
    // the switch already set.
    allowsKey() = focused;
    if (hooks().setAllowsKeyWindow)
        hooks().setAllowsKeyWindow(focused);
    // Captures only the flag, not this, so the queued call stays valid if the view model is
    // destroyed first.
    postToMain([focused] {
        if (hooks().changeKeyWindow)
            hooks().changeKeyWindow(focused);
    });
    emit changed();
}

// A 200 by 60 tile has side 60, giving a symbol of 25.2, row spacing of 7.2 and inner padding of
// 10.8. Before a size is set the side is negative and the lower limits apply.
double SearchWidgetTileViewModel::side() const { return std::min(size_.width(), size_.height()); }

qreal SearchWidgetTileViewModel::symbolSize() const { return std::max(10.0, 0.42 * side()); }

qreal SearchWidgetTileViewModel::rowSpacing() const { return std::max(4.0, 0.12 * side()); }

qreal SearchWidgetTileViewModel::innerHorizontalPadding() const { return std::max(8.0, 0.18 * side()); }

void SearchWidgetTileViewModel::submit()
{
    const search_widget::Submission submission = search_widget::submit(query_);
    if (submission.url.isValid())
        openWebPage(submission.url);
    // After a search this clears the field; after a blank submission it puts the same text back,
    // which changes nothing and emits nothing.
    setQuery(submission.remainingQuery);
    setFieldFocused(false);
}

} // namespace palvo
