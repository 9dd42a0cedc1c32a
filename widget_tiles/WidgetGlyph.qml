import QtQuick
import Palvo.WidgetTiles

// A named symbol drawn as a text glyph.
Text {
    property string symbol
    property real size: 12
    text: WidgetSymbols.glyph(symbol)
    font.pixelSize: Math.max(1, size)
    font.weight: Font.DemiBold
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
