# A fresh temporary Wine prefix on a virtual X display of its own, for the Windows programs and
# their tests. Sourced by scripts/test-windows and scripts/screenshot-windows; needs $wine and
# $wineserver. Sets WINEPREFIX, DISPLAY and $wine_work (removed again, with the display and the
# prefix's programs, when the calling script exits).
#
# Xvfb picks a free display number and tells it through -displayfd. Wine draws the windows'
# frames itself, as Windows does, so that a window's X geometry is its Windows window rectangle;
# no window manager runs. The fonts the forms name that Wine lacks are drawn with the installed
# fonts of the same metrics (fonts-liberation), and the caption buttons' font is put where this
# Wine looks for it. The Mono and Gecko installers are switched off.

wine_work=$(mktemp -d /tmp/windows-wine-prefix.XXXXXX)
export WINEPREFIX=$wine_work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine_xvfb_pid=
wine_desktop_cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$wine_xvfb_pid" ]; then kill "$wine_xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$wine_work"
}
trap wine_desktop_cleanup EXIT
trap 'exit 130' INT TERM

mkfifo "$wine_work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$wine_work/display" >"$wine_work/xvfb.log" 2>&1 &
wine_xvfb_pid=$!
if ! read -r wine_display <"$wine_work/display"; then
  cat "$wine_work/xvfb.log" >&2
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$wine_display
"$wine" wineboot.exe -i >/dev/null 2>&1
"$wineserver" -w
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
for wine_pair in "Times New Roman=Liberation Serif" "Arial=Liberation Sans" "Courier New=Liberation Mono"; do
  "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${wine_pair%%=*}" /d "${wine_pair#*=}" /f >/dev/null 2>&1
done
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
"$wineserver" -w
# Keep one server for all the programs that follow.
"$wineserver" -p >/dev/null 2>&1
