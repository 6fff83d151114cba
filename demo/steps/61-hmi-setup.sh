# Set-up mode of the HMI as the demo administrator (F6, right EditAdvancedMode): the set point object
# of the demo mimic is selected with a click and dragged 40 pixels to the right, the mimic is saved
# with Ctrl+S; screenshots of set-up mode with the project tree's palette (the one object chosen,
# then all of them) are left in $DEMO_PROJECT/screenshots/; the saved mimic file lies beside its
# .~xml backup.
HMI_HOME="$DEMO_PROJECT/.hmi-home"
MIMIC="$DEMO_PROJECT/JVision/Mnemos/EE6A27F3-0CAD-4A94-9FEA-716812EE73A8.xml"
mkdir -p "$HMI_HOME/state" "$DEMO_PROJECT/screenshots"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" \
    --grant JVision RunApplication "$DEMO_ADMIN_NAME" --grant JVision CloseApplication "$DEMO_ADMIN_NAME" \
    --grant JVision EditAdvancedMode "$DEMO_ADMIN_NAME" | sed 's/^/  /'
"$BIN/DemoRegistry" 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
# The project tree starts hidden; the session shows it on its palette sheet.
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0
# The HMI step before ran on a larger screen: the window and the floating tree are placed again
# on this one, the tree at its right edge.
for kv in Left=0 Top=0 Width=1024 Height=768; do
  "$BIN/DemoRegistry" -f 'Software\VERAN\JVision\MainWindow' "${kv%%=*}" "${kv#*=}"
done
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' Left 760
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' Top 55

# The left of the object at 290, 378 (the set point) in the mimic file, by its identifier.
setpoint_left() {
  python3 - "$MIMIC" "${1:-}" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
want = sys.argv[2]
for c in root.find('Controls'):
    ident, left, top = c.findtext('ID'), c.findtext('Left'), c.findtext('Top')
    if (want and ident == want) or (not want and float(left) == 290 and float(top) == 378):
        print(ident, left)
        break
PY
}

setup_session() {
  set -u
  # A runtime folder of its own: the session's user is the project's default user (the
  # administrator), not the dispatcher of the work-mode step.
  mkdir -p "$HMI_HOME/run-setup" && chmod 700 "$HMI_HOME/run-setup"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run-setup" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log >"$DEMO_PROJECT/logs/JVision-setup.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  sleep 2
  local errors; errors=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | head -1) || true
  if [ -n "$errors" ]; then
    xdotool windowfocus --sync "$errors" 2>/dev/null || true
    xdotool key Return
    sleep 1
  fi
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key F6
  sleep 2
  echo "  window: $(xdotool getwindowname "$win")"
  # The project tree beside the mimic, on its palette sheet.
  xdotool key F3
  sleep 1
  xdotool mousemove 975 68 click 1
  sleep 1
  # Select the set point (290, 378 on the mimic, below the set-up tool bar of 39 pixels) and drag
  # it 40 pixels to the right.
  xdotool mousemove 346 429 click 1
  sleep 0.5
  xdotool mousemove 346 429 mousedown 1
  for dx in 10 20 30 40; do xdotool mousemove $((346 + dx)) 429; sleep 0.1; done
  xdotool mouseup 1
  sleep 0.5
  import -window root "$DEMO_PROJECT/screenshots/hmi-setup.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-setup.png"
  # Every object selected: the markers of a multiple selection and the eight group handles.
  xdotool key ctrl+a
  sleep 1
  import -window root "$DEMO_PROJECT/screenshots/hmi-setup-all.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-setup-all.png"
  xdotool key ctrl+s
  sleep 2
  xdotool key F6
  sleep 1
  hmi_close "$pid" "$win"
}
before=$(setpoint_left)
echo "  set point before: ${before:-not found}"
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME
if [ -n "${DISPLAY:-}" ]; then
  setup_session || true
else
  { declare -f demo_fail hmi_window hmi_close setup_session; echo setup_session; } >"$HMI_HOME/setup-session.sh"
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$HMI_HOME/setup-session.sh" || true
fi
if [ -n "$before" ]; then
  after=$(setpoint_left "${before%% *}")
  echo "  set point after:  $after"
  # Dragged 40 pixels to the right and saved (a reused project's mimic may have moved before).
  [ "${after#* }" != "${before#* }" ] || demo_fail "the set point was not moved and saved in set-up mode"
else
  demo_fail "the set point object is not on the demo mimic"
fi
ls -l "$(dirname "$MIMIC")" | grep -i 'EE6A27F3' | sed 's/^/  /'
