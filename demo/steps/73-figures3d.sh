# The mimic "Трехмерные фигуры и таблица" of the branch "Демонстрация": a tank whose two figures
# follow PUMP_ON (green while the pump runs, grey while it stands), a pipe bend made with a torus
# and the imported valve model of JVision/GLScene with its texture, rendered off screen in the HMI;
# below them the parameter table on two worksheets ("Котельная", "Время") with the demo passports'
# names, ciphers, values, units and time stamps: T_WATER with zone colours, P_LINE as a horizontal
# bar, PUMP_ON with texts of its own, SETPOINT writable from the table's menu, print and export on.
# Two screenshots ten seconds apart (PUMP_ON toggles every ten seconds) in $DEMO_PROJECT/screenshots/.
# The window helpers of the HMI step, when this step runs alone.
declare -F hmi_close >/dev/null ||
  source <(sed -n '/^hmi_window() {/,/^}/p; /^hmi_close() {/,/^}/p' "$REPO/demo/steps/60-hmi.sh")
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
HMI_HOME="$DEMO_PROJECT/.hmi-home"
mkdir -p "$HMI_HOME/state"
: "${DEMO_DISPATCHER:=Диспетчер}"
: "${DEMO_DISPATCHER_PASSWORD:=dispatcher}"
if [ ! -f "$DEMO_PROJECT/JVision/GLScene/valve.obj" ]; then
  demo_fail "the 3-D data folder JVision/GLScene of the demo project is missing"
fi
printf '%s\n' "$DEMO_DISPATCHER_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_DISPATCHER" >/dev/null
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{5A11C0DE-0B1E-4C75-9D8E-00000000A051}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0

figures3d_session() {
  set -u
  local shots="$DEMO_PROJECT/screenshots" log="$DEMO_PROJECT/logs/JVision-figures3d.log"
  rm -rf "$HMI_HOME/run/zuzudaz"
  mkdir -p "$HMI_HOME/run" && chmod 700 "$HMI_HOME/run"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  echo "  window: $(xdotool getwindowname "$win")"
  sleep 4
  import -window root "$shots/hmi-figures3d-1.png" && echo "  screenshot $shots/hmi-figures3d-1.png"
  sleep 10 # PUMP_ON has toggled: the tank shows its other figure
  import -window root "$shots/hmi-figures3d-2.png" && echo "  screenshot $shots/hmi-figures3d-2.png"
  if grep -aq "Figures3D: .*cannot be rendered\|libOSMesa cannot be loaded" "$log"; then
    demo_fail "the 3-D objects could not be rendered (see $log)"
  fi
  if grep -aq "HxGrid: the table cannot be\|HxGrid: stored template refused" "$log"; then
    demo_fail "the parameter table could not be formed (see $log)"
  fi
  grep -a "Figures3D\|HxGrid" "$log" | head -5 || true
  hmi_close "$pid" "$win"
}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME
if [ -n "${DISPLAY:-}" ]; then
  figures3d_session || true
else
  { declare -f demo_fail hmi_window hmi_close figures3d_session; echo figures3d_session; } >"$HMI_HOME/figures3d.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$HMI_HOME/figures3d.sh" || true
fi
rm -rf "$HMI_HOME/run/zuzudaz"
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
