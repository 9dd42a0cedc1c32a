import QtQuick
import Palvo.Symbols

// A named symbol, as large as a text glyph of `size` pixels draws.
SymbolImage {
    property real size: 12
    implicitWidth: Math.max(1, Math.round(size))
    implicitHeight: implicitWidth
}
