#pragma once

#include "themes/ThemeColor.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace palvo {

// The "appearance" records of a theme manifest. Every field is optional and unset
// means "the theme says nothing here"; the model applies no defaults and no ranges.
// Choice texts (clip shapes, modes, shapes) are kept as written: one that names no
// case simply has no effect where it is applied. Image fields are paths relative to
// the theme's folder. JSON: keys are the field names, null equals absent, unknown keys
// are ignored, a value of the wrong type fails the whole manifest, only set fields are
// written.

struct ThemeTileHover {
    std::optional<double> opacity;
    std::optional<double> scale;
    std::optional<ThemeColor> backgroundColor;
    std::optional<QString> backgroundImage;
    std::optional<double> backgroundOpacity;
    std::optional<double> backgroundCornerRadius;

    bool operator==(const ThemeTileHover&) const = default;
    QJsonValue toJson() const;
    static ThemeTileHover fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeTileActive {
    std::optional<ThemeColor> backgroundColor;
    std::optional<QString> backgroundImage;
    std::optional<double> backgroundOpacity;
    std::optional<double> backgroundCornerRadius;

    bool operator==(const ThemeTileActive&) const = default;
    QJsonValue toJson() const;
    static ThemeTileActive fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeTile {
    std::optional<QString> clipShape;
    std::optional<double> verticalPadding;
    std::optional<double> spacing;
    std::optional<double> iconPadding;
    std::optional<ThemeTileHover> hover;
    std::optional<ThemeTileActive> active;

    bool operator==(const ThemeTile&) const = default;
    QJsonValue toJson() const;
    static ThemeTile fromJson(const QJsonValue& value, const QString& path = {});
};

// Values for widget tiles of one width.
struct ThemeWidgetSpan {
    std::optional<double> contentPadding;
    std::optional<double> cornerRadius;
    // Widget tiles of this width drop the icon padding other tiles get.
    std::optional<bool> ignoresAddedPaddings;

    bool operator==(const ThemeWidgetSpan&) const = default;
    QJsonValue toJson() const;
    static ThemeWidgetSpan fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeWidgets {
    std::optional<ThemeWidgetSpan> oneX;
    std::optional<ThemeWidgetSpan> twoX;
    std::optional<ThemeWidgetSpan> threeX;
    std::optional<ThemeWidgetSpan> fourX;

    bool operator==(const ThemeWidgets&) const = default;
    QJsonValue toJson() const;
    static ThemeWidgets fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeCornerValues {
    std::optional<double> topLeading;
    std::optional<double> topTrailing;
    std::optional<double> bottomLeading;
    std::optional<double> bottomTrailing;

    bool operator==(const ThemeCornerValues&) const = default;
    QJsonValue toJson() const;
    static ThemeCornerValues fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeEdgeValues {
    std::optional<double> top;
    std::optional<double> leading;
    std::optional<double> bottom;
    std::optional<double> trailing;

    bool operator==(const ThemeEdgeValues&) const = default;
    QJsonValue toJson() const;
    static ThemeEdgeValues fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeWindow {
    std::optional<QString> clipShape;
    std::optional<double> cornerRadius;
    std::optional<ThemeCornerValues> cornerRadii;
    std::optional<ThemeEdgeValues> contentInsets;
    std::optional<QString> backgroundImage;
    std::optional<QString> backgroundImageMode;
    std::optional<ThemeColor> tintColor;
    std::optional<double> tintOpacity;
    std::optional<ThemeColor> borderColor;
    std::optional<double> borderWidth;

    bool operator==(const ThemeWindow&) const = default;
    QJsonValue toJson() const;
    static ThemeWindow fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeDivider {
    std::optional<QString> left;
    std::optional<QString> right;
    std::optional<QString> center;
    std::optional<bool> mirrorLeftOnRight;
    std::optional<double> paddingFraction;
    std::optional<double> offset;
    std::optional<double> imageScale;
    std::optional<double> opacity;
    std::optional<ThemeColor> color;

    bool operator==(const ThemeDivider&) const = default;
    QJsonValue toJson() const;
    static ThemeDivider fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeIndicators {
    std::optional<QString> shape;
    std::optional<QString> image;
    std::optional<ThemeColor> color;
    std::optional<double> offset;
    std::optional<double> scale;
    std::optional<ThemeDivider> divider;

    bool operator==(const ThemeIndicators&) const = default;
    QJsonValue toJson() const;
    static ThemeIndicators fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeShadow {
    std::optional<ThemeColor> color;
    std::optional<double> radius;
    std::optional<double> opacity;

    bool operator==(const ThemeShadow&) const = default;
    QJsonValue toJson() const;
    static ThemeShadow fromJson(const QJsonValue& value, const QString& path = {});
};

struct ThemeAppearance {
    std::optional<bool> disablesGlassLook;
    std::optional<ThemeTile> tile;
    std::optional<ThemeWindow> window;
    std::optional<ThemeIndicators> indicators;
    std::optional<ThemeShadow> iconShadow;
    std::optional<ThemeWidgets> widgets;

    bool operator==(const ThemeAppearance&) const = default;
    QJsonValue toJson() const;
    static ThemeAppearance fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace palvo
