pragma Singleton
import QtQuick

// The few colours the controls share beyond Material's own: error, copied, tints.
QtObject {
    function primary(dark) { return dark ? "#EE4560" : "#D90429" }
    function error(dark) { return dark ? "#FFB4AB" : "#BA1A1A" }
    // Filled buttons of actions that destroy something.
    function destructive(dark) { return dark ? "#E5484D" : "#BA1A1A" }
    function copied(dark) { return dark ? "#1DB954" : "#15803D" }
    // Accepts a colour or a colour text ("#BA1A1A").
    function tint(color, alpha) {
        const c = Qt.lighter(color, 1.0)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }
    // Filled field and card surfaces, a step away from the page background.
    function field(dark) { return dark ? "#2A2A2E" : "#F3EEEF" }
    function card(dark) { return dark ? "#232327" : "#FFFFFF" }
    function outline(dark) { return dark ? "#3A3A40" : "#E6DEDF" }
    function sheet(dark) { return dark ? "#1E1E22" : "#FFFBFB" }
    function muted(dark) { return dark ? "#A9A3A5" : "#6E6668" }
}
