/*
 * Finds one string setting by going from a selection to its owner window, and from there to the
 * bytes of a property on that window. A bounds-checked cursor walks those bytes forward only, so
 * the fields of unwanted settings must be consumed too. A read that would pass the end yields
 * nothing and stops the parse. Nothing is cached: each lookup asks the X server again and parses
 * the whole property.
 */
#include "platform/linux/x11/XSettings.h"

#include "platform/linux/x11/X11Connection.h"

#include <cstdlib>
#include <cstring>

namespace palvo::XSettings {

namespace {

// Reads the property's numbers in the byte order its first byte names.
class Reader {
public:
    // Keeps a reference, not a copy, so the byte array must outlive the reader.
    explicit Reader(const QByteArray& data)
        : data_(data)
    {
    }

    bool has(qsizetype count) const { return count >= 0 && offset_ + count <= data_.size(); }
    bool skip(qsizetype count)
    {
        if (!has(count))
            return false;
        offset_ += count;
        return true;
    }
    std::optional<quint32> card(int bytes)
    {
        if (!has(bytes))
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            // The most significant byte is taken first in either order: the little-endian bytes 05
            // 00 are read from the back and give 5.
            const auto byte = static_cast<quint8>(data_[offset_ + (bigEndian ? i : bytes - 1 - i)]);
            value = (value << 8) | byte;
        }
        offset_ += bytes;
        return value;
    }
    std::optional<QByteArray> bytes(qsizetype count)
    {
        if (!has(count))
            return std::nullopt;
        QByteArray value = data_.mid(offset_, count);
        offset_ += count;
        return value;
    }

    bool bigEndian = false;

private:
    const QByteArray& data_;
    qsizetype offset_ = 0;
};

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
qsizetype padded(qsizetype length) { return (length + 3) & ~qsizetype(3); }

} // namespace

QHash<QByteArray, QString> parseStrings(const QByteArray& property)
{
    QHash<QByteArray, QString> strings;
    Reader reader(property);
    if (!reader.has(12))
        return strings;
    // Must be set before the first card() call, which would otherwise read little-endian.
    reader.bigEndian = property[0] != 0;
    reader.skip(4);
    reader.card(4); // the serial
    const auto count = reader.card(4);
    if (!count)
        return strings;
    // A count larger than the data holds ends at the first read that runs out.
    for (quint32 i = 0; i < *count; ++i) {
        const auto type = reader.card(1);
        if (!type || !reader.skip(1))
            break;
        const auto nameLength = reader.card(2);
        if (!nameLength)
            break;
        const auto name = reader.bytes(*nameLength);
        if (!name || !reader.skip(padded(*nameLength) - *nameLength) || !reader.card(4))
            break;
        if (*type == 0) { // an integer
            if (!reader.skip(4))
                break;
        } else if (*type == 1) { // a string
            const auto length = reader.card(4);
            if (!length)
                break;
            const auto value = reader.bytes(*length);
            if (!value || !reader.skip(padded(*length) - *length))
                break;
            strings.insert(*name, QString::fromUtf8(*value));
        } else if (*type == 2) { // a colour
            if (!reader.skip(8))
                break;
        } else {
            // The size of an unknown type's value is unknown too, so the next setting can't be
            // found.
            break;
        }
    }
    return strings;
}

std::optional<QString> readString(X11Connection& connection, const QByteArray& name)
{
    xcb_connection_t* c = connection.get();
    const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(connection.screenNumber());
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, connection.atom(selection.constData())), nullptr);
    const xcb_window_t window = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(owner);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // If the owner has gone since the first request, the reply is null, the data stays empty and
    // the lookup gives none. The limit counts four-byte units, so at most 4 MiB is fetched.
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, connection.atom("_XSETTINGS_SETTINGS"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
    QByteArray data;
    if (reply && reply->format == 8)
        data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    const auto strings = parseStrings(data);
    if (auto it = strings.constFind(name); it != strings.constEnd())
        return *it;
    return std::nullopt;
}

} // namespace palvo::XSettings
