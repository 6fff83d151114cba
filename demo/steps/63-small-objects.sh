# The mimic "Малые объекты" of the branch "Демонстрация": the signal tree of the group "Котельная"
# with its live values (writes allowed), seven-segment indicators on T_WATER (alarm colours) and on
# SETPOINT (writes), a dial on T_WATER with the project's alarm colours and zones from the
# passport's borders, a gate valve on PUMP_ON and the controller's VALVE, and two Visio viewers: one
# showing the drawing of the demo data, one naming a file that does not exist, so that the mimic
# opens with the load-errors window once. Screenshots in $DEMO_PROJECT/screenshots/.
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
HMI_HOME="$DEMO_PROJECT/.hmi-home"
mkdir -p "$HMI_HOME/state"
: "${DEMO_DISPATCHER:=Диспетчер}"
: "${DEMO_DISPATCHER_PASSWORD:=dispatcher}"
printf '%s\n' "$DEMO_DISPATCHER_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_DISPATCHER" >/dev/null
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{5A11C0DE-0B1E-4C75-9D8E-00000000A048}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0

small_objects_session() {
  set -u
  local shots="$DEMO_PROJECT/screenshots"
  rm -rf "$HMI_HOME/run/zuzudaz"
  mkdir -p "$HMI_HOME/run" && chmod 700 "$HMI_HOME/run"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$DEMO_PROJECT/logs/JVision-small-objects.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  # The missing drawing: one load-errors window.
  local errors="" n=0
  for _ in $(seq 1 50); do
    errors=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | head -1) || true
    [ -n "$errors" ] && break
    sleep 0.2
  done
  if [ -n "$errors" ]; then
    n=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | wc -l)
    sleep 0.5
    import -window root "$shots/hmi-small-objects-load-errors.png" &&
      echo "  load errors of the mimic ($n window): $shots/hmi-small-objects-load-errors.png"
    xdotool windowfocus --sync "$errors" 2>/dev/null || true
    xdotool key Return
  else
    demo_fail "the missing drawing gave no load-errors window"
  fi
  echo "  window: $(xdotool getwindowname "$win")"
  sleep 4 # a few polls of the tree and the indicators
  import -window root "$shots/hmi-small-objects.png" && echo "  screenshot $shots/hmi-small-objects.png"
  grep -a "SignalTree\|HxVisio" "$DEMO_PROJECT/logs/JVision-small-objects.log" | head -5 || true
  hmi_close "$pid" "$win"
}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME
if [ -n "${DISPLAY:-}" ]; then
  small_objects_session || true
else
  { declare -f demo_fail hmi_window hmi_close small_objects_session; echo small_objects_session; } >"$HMI_HOME/small-objects.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$HMI_HOME/small-objects.sh" || true
fi
rm -rf "$HMI_HOME/run/zuzudaz"
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
