#include "platform/linux/X11Pictures.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include "platform/linux/QtXcbConnection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace palvo {

namespace {

template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return { reply, &std::free };
}

xcb_screen_t* firstScreen(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup)
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem > 0 ? screens.data : nullptr;
}

// Whether the server's pixels of `depth` are 32-bit words that QImage reads as they are:
// depth 24 or 32, 32 bits per pixel, in this machine's byte order.
bool readableDepth(xcb_connection_t* connection, int depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup || (depth != 24 && depth != 32))
        return false;
    const bool littleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndianHost)
        return false;
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32;
    return false;
}

// The pixels of `area` of a drawable (a window or a pixmap) of `depth`, read in bands
// small enough for any server's reply. Opaque: a 24-bit drawable leaves the fourth byte
// undefined, which Qt would read as transparency.
QImage readDrawable(xcb_connection_t* connection, xcb_drawable_t drawable, const QRect& area, int depth)
{
    if (area.isEmpty() || !readableDepth(connection, depth))
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    const int rowsPerBand = std::max(1, (4 << 20) / (area.width() * 4));
    for (int top = 0; top < area.height(); top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, area.height() - top);
        xcb_generic_error_t* error = nullptr;
        auto reply = owned(xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y() + top), uint16_t(area.width()),
                uint16_t(rows), ~0u),
            &error));
        std::free(error);
        if (!reply || xcb_get_image_data_length(reply.get()) < area.width() * rows * 4)
            return {};
        const uchar* data = xcb_get_image_data(reply.get());
        for (int row = 0; row < rows; ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + row));
            std::memcpy(line, data + std::size_t(row) * area.width() * 4, std::size_t(area.width()) * 4);
            for (int x = 0; x < area.width(); ++x)
                line[x] |= 0xff000000u;
        }
    }
    return image;
}

// The area in the root window's device pixels: Qt's coordinates scaled by the ratio of the
// screen the area lies on (this desktop's screens share one ratio).
QRect devicePixels(const QRect& area)
{
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return QRect(int(std::floor(area.x() * ratio)), int(std::floor(area.y() * ratio)), int(std::ceil(area.width() * ratio)),
        int(std::ceil(area.height() * ratio)));
}

} // namespace

QImage X11ScreenAreaCapture::capture(const QRect& area)
{
    xcb_connection_t* connection = qtXcbConnection();
    xcb_screen_t* screen = connection ? firstScreen(connection) : nullptr;
    if (!screen)
        return {};
    const QRect wanted = devicePixels(area).intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    return readDrawable(connection, screen->root, wanted, screen->root_depth);
}

std::optional<QImage> x11RootWindowPicture(const QRect& area)
{
    xcb_connection_t* connection = qtXcbConnection();
    xcb_screen_t* screen = connection ? firstScreen(connection) : nullptr;
    if (!screen)
        return std::nullopt;
    for (const char* name : { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID" }) {
        auto atom = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            continue;
        auto property = owned(xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
            continue;
        const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
        xcb_generic_error_t* error = nullptr;
        // A tool that quit without keeping its pixmap leaves the property naming nothing.
        auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), &error));
        std::free(error);
        if (!geometry || geometry->width == 0 || geometry->height == 0)
            continue;
        const QRect whole(0, 0, geometry->width, geometry->height);
        const QRect wanted = area.isEmpty() ? whole : area.intersected(whole);
        QImage image = readDrawable(connection, pixmap, wanted, geometry->depth);
        if (!image.isNull())
            return image;
    }
    return std::nullopt;
}

} // namespace palvo
