# Sourced by the scripts that run the Windows build under wine64: the private prefix below
# build-windows/, headless. `prepare_wine_prefix <a console program>` makes it ready: Wine's null
# graphics driver (the dialogs draw without an X server; the setting is read when a program starts,
# so the prefix's server must have ended first), the dialog font Tahoma and the glyphs of the
# window frames (Marlett), which a new prefix lacks, from Wine's own fonts, and one server for
# every program that follows (a cold start takes seconds), ended with the calling script.
export WINE=/usr/lib/wine/wine64
export WINEPREFIX="$root/build-windows/wine"
export WINEDEBUG=-all
# No browser or .NET engine: nothing we run needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

prepare_wine_prefix() {
  local server="${WINE%64}server"
  # A new prefix is set up by its first program.
  "$WINE" "$1" --version >/dev/null 2>&1 || true
  "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  "$server" -w
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  mkdir -p "$fonts"
  for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
    [ -f "$fonts/$font" ] || cp "/usr/share/wine/fonts/$font" "$fonts/"
  done
  "$server" -p
  trap '"${WINE%64}server" -k 2>/dev/null || true' EXIT
  "$WINE" "$1" --version >/dev/null 2>&1 || true
}
