#!/bin/sh
# Usage: with_window_manager.sh WIDTH HEIGHT PANEL command [arguments...]
# Runs the command on an X display of its own (Xvfb) of WIDTH x HEIGHT pixels under a window
# manager (openbox) that frames windows with a title bar and borders and keeps PANEL pixels at the
# screen's bottom free, as a desktop's panel does (its work area, Qt's available geometry, ends
# above them). Exits with the command's status; 77 (a skip) when Xvfb or openbox is missing.
set -u
width=$1 height=$2 panel=$3
shift 3
for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup --test installs it)"
    exit 77
  fi
done
folder=$(mktemp -d) || exit 2
server=
manager=
finish() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$folder"
}
trap finish EXIT
trap 'exit 2' INT TERM

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$folder/display" \
  >"$folder/xvfb.log" 2>&1 &
server=$!
tries=0
while [ ! -s "$folder/display" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:"; cat "$folder/xvfb.log"; exit 2
  fi
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$folder/display")
export DISPLAY

cat >"$folder/rc.xml" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>$panel</bottom><left>0</left><right>0</right></margins>
</openbox_config>
CONFIG
openbox --config-file "$folder/rc.xml" >"$folder/openbox.log" 2>&1 &
manager=$!
# Ready once it publishes the work area without the panel.
tries=0
until xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= 0, 0, $width, $((height - panel))"; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 "$manager" 2>/dev/null; then
    echo "openbox did not start:"; cat "$folder/openbox.log"; exit 2
  fi
  sleep 0.1
done

unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb "$@"
