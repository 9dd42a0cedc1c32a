import QtQuick
import Palvo.Onboarding

// One capsule per step; the current one long and in the accent colour.
Row {
    id: dots
    required property PermissionsViewModel model

    spacing: 8
    Accessible.role: Accessible.Indicator
    Accessible.name: model.pageLabel

    Repeater {
        model: dots.model.stepCount
        delegate: Rectangle {
            required property int index
            height: 8
            width: dots.model.dotWidth(index)
            radius: 4
            color: index === dots.model.currentIndex ? dots.palette.highlight : Qt.rgba(0.5, 0.5, 0.5, 0.3)
        }
    }
}
