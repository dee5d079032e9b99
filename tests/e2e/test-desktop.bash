# The fonts and the look that every window of the tests gets, whatever the developer's desktop
# has installed or set; sourced, not a test (with-display and both harnesses source it). The
# window tests in C++ set the same in tests/support/QtTestMain.h.
# Only the fonts of tests/support/fonts.conf; no style, platform theme or scaling of the
# session, and no desktop named, so that Qt takes its generic theme (qt6ct, the GTK theme or
# KDE's settings would otherwise change the style, the palette, the fonts or the sizes).
export FONTCONFIG_FILE
FONTCONFIG_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/fonts.conf"
unset QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
  QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY QT_FONT_DPI QT_USE_PHYSICAL_DPI \
  XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
  GNOME_DESKTOP_SESSION_ID
export QT_STYLE_OVERRIDE=Fusion
