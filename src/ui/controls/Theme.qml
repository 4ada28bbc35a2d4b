pragma Singleton
import QtQuick

// Every colour, radius, spacing and font size of the screens and controls, as properties that
// follow the theme: a screen binds `Theme.surface`, never a colour chosen with a dark flag.
// The window feeds the inputs (`dark` from its resolved Material theme, the clamped text scale,
// the body line height of the language's font); everything else is derived from them.
QtObject {
    id: theme

    // Inputs, set by the window (Main.qml, test harnesses, the gallery).
    property bool dark: false
    property real textScale: 1.0
    // Body text line height as a multiple of the font size: 1.75 with Vazirmatn, 1.45 with Poppins.
    property real bodyLine: 1.45
    // Every animation's length is multiplied by this; screen tests set 0, so nothing they wait
    // for is still moving.
    property real motion: 1.0

    // Animation lengths in ms.
    readonly property int durationQuick: Math.round(120 * motion)   // a colour or key press
    readonly property int durationShort: Math.round(180 * motion)   // tabs, chevrons, fades, a sheet leaving
    readonly property int durationToast: Math.round(220 * motion)   // the toast's fade and slide in
    readonly property int durationSheet: Math.round(240 * motion)   // a sheet sliding in

    // Brand and accents. The primary colour is the brand in light and a lighter rose in dark.
    readonly property color brand: "#D90429"
    readonly property color primary: dark ? "#EE4560" : "#D90429"
    readonly property color primaryText: "#FFFFFF"
    readonly property color error: dark ? "#FFB4AB" : "#BA1A1A"
    // Filled buttons of actions that destroy something.
    readonly property color destructive: dark ? "#E5484D" : "#BA1A1A"
    readonly property color copied: dark ? "#1DB954" : "#15803D"
    // Money and state tones that follow the theme: confirmation green, burnt orange for a
    // deficit or what is late, dark amber for what is still open.
    readonly property color success: dark ? "#1DB954" : "#15803D"
    readonly property color warning: dark ? "#FF8A65" : "#C2410C"
    readonly property color caution: dark ? "#F59E0B" : "#B45309"
    // The same tones by meaning, for what a screen says rather than how it looks: money in and
    // what is done; a deficit and what is late.
    readonly property color positive: success
    readonly property color negative: warning
    // The timer bar while no timer runs: a quiet slate with white text in both themes.
    readonly property color idleBar: dark ? "#4A4E63" : "#8D99AE"
    readonly property color idleBarText: "#FFFFFF"

    // Surfaces, from the page outwards.
    readonly property color background: dark ? "#141416" : "#FAF6F6"
    readonly property color surface: dark ? "#232327" : "#FFFFFF"   // cards and rows
    readonly property color field: dark ? "#2A2A2E" : "#F3EEEF"     // filled fields, keys
    readonly property color sheet: dark ? "#1E1E22" : "#FFFBFB"     // sheets, dialogs, navigation
    readonly property color outline: dark ? "#3A3A40" : "#E6DEDF"
    readonly property color foreground: dark ? "#ECE6E7" : "#201A1B"
    readonly property color muted: dark ? "#A9A3A5" : "#6E6668"
    readonly property color scrim: Qt.rgba(0, 0, 0, dark ? 0.55 : 0.38)
    readonly property color pressedSurface: Qt.darker(surface, dark ? 0.9 : 1.04)
    readonly property color hoveredField: Qt.darker(field, dark ? 0.9 : 1.03)
    // Drawn shadows: rings of this colour under a raised face, at this opacity.
    readonly property color shadow: "#000000"
    readonly property real shadowOpacity: dark ? 0.4 : 0.16
    // The brand gradient of the PDF button, top-start to bottom-end.
    readonly property color brandLight: "#F0224A"
    readonly property color brandDeep: "#A00220"
    // The primary colour as a tile or pill background (empty states, selected destinations).
    readonly property color primaryTint: tint(primary, dark ? 0.18 : 0.10)
    readonly property color selectedTint: tint(primary, dark ? 0.26 : 0.14)
    readonly property color hoverTint: tint(foreground, 0.05)
    readonly property color pressTint: tint(foreground, 0.10)

    // The toast is the inverse of the page.
    readonly property color toast: dark ? "#ECE6E7" : "#2B2426"
    readonly property color toastText: dark ? "#201A1B" : "#F6EFF0"
    readonly property color toastAction: dark ? "#C0002A" : "#FF8A9B"

    // A colour (or colour text such as "#BA1A1A") at the given opacity.
    // Fixed tones of states (support tickets): the same in both themes.
    readonly property color amber: "#F59E0B"
    readonly property color green: "#1DB954"
    readonly property color blue: "#3B82F6"
    // A named tone: "amber", "green", "blue", "primary", "muted" (text at 45 %), "faint" (40 %).
    function tone(name) {
        switch (name) {
        case "amber": return amber
        case "green": return green
        case "blue": return blue
        case "primary": return primary
        case "muted": return tint(foreground, 0.45)
        case "faint": return tint(foreground, 0.40)
        }
        return foreground
    }

    function tint(color, alpha) {
        const c = Qt.lighter(color, 1.0)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    // Radii.
    readonly property real radiusSmall: 4     // outlined text buttons
    readonly property real radiusInner: 10    // a shape inside a field (the selected segment)
    readonly property real radius: 12         // fields, rows, banners, option rows
    readonly property real radiusMedium: 14   // search field, toast
    readonly property real radiusCard: 16     // cards
    readonly property real radiusSheet: 22
    readonly property real radiusDialog: 24
    readonly property real radiusTile: 26     // the empty state's icon tile

    // Spacing.
    readonly property real spacingTiny: 2
    readonly property real spacingXs: 4
    readonly property real spacingS: 8
    readonly property real spacing: 12
    readonly property real spacingM: 16
    readonly property real spacingL: 20
    readonly property real spacingXl: 24
    readonly property real spacingXxl: 32
    readonly property real pageMargin: 16        // a page's content from the window's sides
    readonly property real addButtonClearance: 96  // room under a list for the floating add button

    // Widths and heights.
    readonly property real wideBreakpoint: 900   // at least this wide: the desktop layout
    readonly property real pageMaxWidth: 1150
    readonly property real readingWidth: 760     // lists and long text on wide windows
    readonly property real dialogWidth: 420
    readonly property real formWidth: 420
    readonly property real sheetMaxWidth: 640
    readonly property real fieldHeight: 48
    readonly property real rowHeight: 48
    readonly property real toolBarHeight: 56
    readonly property real addButtonSize: 60
    readonly property real iconXs: 16
    readonly property real iconS: 18
    readonly property real iconM: 20
    readonly property real icon: 22
    readonly property real iconL: 26
    readonly property real iconXl: 40

    // The program's own icons, asked for by name: SVG where QtSvg draws them, PNGs made at build
    // time on Windows (1x, 2x and 3x files; Qt Quick picks the one for the screen).
    readonly property string iconSuffix: Qt.platform.os === "windows" ? ".png" : ".svg"
    function iconUrl(name) { return name.length > 0 ? "qrc:/icons/" + name + iconSuffix : "" }

    function isWide(width) { return width >= wideBreakpoint }

    // Font sizes in pixels, scaled by the system text scale (0.9 to 1.2).
    function scaled(px) { return Math.round(px * textScale) }
    readonly property int fontCaption: scaled(11)
    readonly property int fontSmall: scaled(12)
    readonly property int fontLabel: scaled(13)
    readonly property int fontBody: scaled(14)
    readonly property int fontBodyLarge: scaled(15)
    readonly property int fontSubtitle: scaled(16)
    readonly property int fontTitle: scaled(17)
    readonly property int fontHeadline: scaled(20)
    readonly property int fontDisplay: scaled(22)
    readonly property int fontCode: scaled(24)
    readonly property int fontKey: scaled(26)
    readonly property int fontPin: scaled(30)

    // Line heights as multiples of the font size. Use them with `lineHeightMode: Text.FixedHeight`
    // and `lineHeight: Theme.lines(font.pixelSize, factor)`: Qt's proportional mode multiplies the
    // font's own line spacing, which for Vazirmatn is already about 1.6 font sizes.
    readonly property real dialogLine: 1.8
    readonly property real emptyLine: 1.9
    readonly property real bannerLine: 1.7
    function lines(pixelSize, factor) { return Math.round(pixelSize * factor) }
}
