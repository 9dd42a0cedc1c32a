import QtQuick

// A spacer draws nothing; its whole tile still takes clicks, drags and menus.
Item {
    objectName: "spacer"
}
