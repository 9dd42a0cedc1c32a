#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace palvo {

// The desktop picture the user chose for a screen. Main thread only.
class DesktopPictures {
public:
    virtual ~DesktopPictures() = default;
    // The picture's file location for the screen with `screenName` (the platform's
    // screen name); none when the desktop shows no picture or it cannot be told.
    virtual std::optional<QUrl> desktopImageURL(const QString& screenName) const = 0;
};

} // namespace palvo
