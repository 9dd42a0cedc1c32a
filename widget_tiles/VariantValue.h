#pragma once

#include <QVariant>

#include <optional>

namespace palvo {

// The value a variant holds when it holds exactly a `T` (for value types without a
// default constructor, which QVariant::value cannot make).
template <class T>
std::optional<T> variantValue(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return *static_cast<const T*>(value.constData());
}

} // namespace palvo
