# The mimic "Противоаварийная автоматика и электротехника" of the branch "Демонстрация" (copied with
# the demo's mimics, with the codes file JVision/cod.dat): two bars of T_WATER against T_LOW,
# SETPOINT and T_HIGH (smooth and stepped), the values curve of Ua, Ub and Uc with U_NOM as their
# set-points, the diagnostic codes of DIAG_CODE, the full power vector of P and Q, and the per-phase
# vector diagram bound to the group "Ввод 1". The HMI shows the mimic live; two screenshots a few
# seconds apart in $DEMO_PROJECT/screenshots/. The metering-point object is not on the mimic: no
# controller configuration of the demo lists parameters of a metering point, so the picker has no
# passports under the metering points that the later journal steps add.
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
HMI_HOME="$DEMO_PROJECT/.hmi-home"
mkdir -p "$HMI_HOME/state"
: "${DEMO_DISPATCHER:=Диспетчер}"
: "${DEMO_DISPATCHER_PASSWORD:=dispatcher}"
if [ ! -f "$DEMO_PROJECT/JVision/cod.dat" ]; then
  demo_fail "the codes file JVision/cod.dat is not in the demo project"
fi
printf '%s\n' "$DEMO_DISPATCHER_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_DISPATCHER" >/dev/null
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{5A11C0DE-0B1E-4C75-9D8E-000000000050}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0

emergency_session() {
  set -u
  local shots="$DEMO_PROJECT/screenshots"
  rm -rf "$HMI_HOME/run/zuzudaz"
  mkdir -p "$HMI_HOME/run" && chmod 700 "$HMI_HOME/run"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$DEMO_PROJECT/logs/JVision-emergency.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  local errors; errors=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | head -1) || true
  if [ -n "$errors" ]; then
    demo_fail "the mimic had load errors"
    xdotool windowfocus --sync "$errors" 2>/dev/null || true
    xdotool key Return
  fi
  echo "  window: $(xdotool getwindowname "$win")"
  sleep 6 # live values: the bars, the curve, the codes and the vectors follow the passports
  import -window root "$shots/hmi-emergency-electro.png" && echo "  screenshot $shots/hmi-emergency-electro.png"
  sleep 8 # DIAG_CODE steps on, the phase values turn
  import -window root "$shots/hmi-emergency-electro-later.png" && echo "  screenshot $shots/hmi-emergency-electro-later.png"
  if grep -i "EmergencyObjects\|Electrotechnology" "$DEMO_PROJECT/logs/JVision-emergency.log" | grep -qi "error\|refused\|ошибк"; then
    demo_fail "the HMI logged an error of the emergency or electrical packages"
  fi
  hmi_close "$pid" "$win"
}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME
if [ -n "${DISPLAY:-}" ]; then
  emergency_session || true
else
  { declare -f demo_fail hmi_window hmi_close emergency_session; echo emergency_session; } >"$HMI_HOME/emergency.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$HMI_HOME/emergency.sh" || true
fi
rm -rf "$HMI_HOME/run/zuzudaz"
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
