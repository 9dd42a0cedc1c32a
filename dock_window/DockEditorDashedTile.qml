import QtQuick
import QtQuick.Shapes

// A rounded square stroked with a dashed line: where a spacer leaves its room.
Shape {
    id: dashed

    property real radius: 0
    property color color: "gray"

    ShapePath {
        strokeColor: dashed.color
        strokeWidth: 2
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        dashPattern: [2.5, 3]
        startX: dashed.radius; startY: 1
        PathLine { x: dashed.width - dashed.radius; y: 1 }
        PathArc { x: dashed.width - 1; y: dashed.radius; radiusX: dashed.radius - 1; radiusY: dashed.radius - 1 }
        PathLine { x: dashed.width - 1; y: dashed.height - dashed.radius }
        PathArc { x: dashed.width - dashed.radius; y: dashed.height - 1; radiusX: dashed.radius - 1; radiusY: dashed.radius - 1 }
        PathLine { x: dashed.radius; y: dashed.height - 1 }
        PathArc { x: 1; y: dashed.height - dashed.radius; radiusX: dashed.radius - 1; radiusY: dashed.radius - 1 }
        PathLine { x: 1; y: dashed.radius }
        PathArc { x: dashed.radius; y: 1; radiusX: dashed.radius - 1; radiusY: dashed.radius - 1 }
    }
}
