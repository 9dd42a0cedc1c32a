import QtQuick

// A magnifying glass: a ring and its handle.
Item {
    id: glyph

    property real size: 14
    property color color: "gray"

    width: size
    height: size

    Rectangle {
        width: glyph.size * 0.72
        height: width
        radius: width / 2
        color: "transparent"
        border.width: Math.max(1.5, glyph.size / 9)
        border.color: glyph.color
    }
    Rectangle {
        x: glyph.size * 0.58
        y: glyph.size * 0.72
        width: glyph.size * 0.42
        height: Math.max(1.5, glyph.size / 9)
        radius: height / 2
        rotation: 45
        color: glyph.color
    }
}
