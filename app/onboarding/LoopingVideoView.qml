import QtQuick
import QtMultimedia
import Palvo.Onboarding

// A short video, silent, repeating without end, covering the view. The same source set
// again leaves it playing; another source starts from the beginning; none leaves the
// view empty.
Item {
    id: root
    property url source

    clip: true

    LoopingVideoLayout {
        id: layout
        bounds: Qt.size(root.width, root.height)
        videoSize: Qt.size(output.sourceRect.width, output.sourceRect.height)
    }

    MediaPlayer {
        id: player
        objectName: "player"
        source: root.source
        loops: MediaPlayer.Infinite
        videoOutput: output
        onSourceChanged: if (player.source.toString() !== "") player.play()
    }

    VideoOutput {
        id: output
        objectName: "videoOutput"
        x: layout.frame.x
        y: layout.frame.y
        width: layout.frame.width
        height: layout.frame.height
        fillMode: VideoOutput.Stretch
    }
}
