# The mimic "Диаграммы" of the branch "Демонстрация" (copied with the demo's mimics): an operative
# pie of T_WATER, P_LINE and SETPOINT, a historical bar diagram of the averages of the archived
# T_WATER and P_LINE over the last 30 minutes (refreshed every minute), the parametric chart of
# T_WATER against P_LINE with its tolerance zone, and a radar of the three over 0 to 120 with the zone
# 50 to 80. The HMI shows the mimic live; two screenshots a few seconds apart in
# $DEMO_PROJECT/screenshots/.
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
HMI_HOME="$DEMO_PROJECT/.hmi-home"
mkdir -p "$HMI_HOME/state"
: "${DEMO_DISPATCHER:=Диспетчер}"
: "${DEMO_DISPATCHER_PASSWORD:=dispatcher}"
printf '%s\n' "$DEMO_DISPATCHER_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_DISPATCHER" >/dev/null
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{C0A8D166-5E1F-4A2B-9D3C-66D1A6E0F249}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0

diagrams_session() {
  set -u
  local shots="$DEMO_PROJECT/screenshots"
  rm -rf "$HMI_HOME/run/zuzudaz"
  mkdir -p "$HMI_HOME/run" && chmod 700 "$HMI_HOME/run"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$DEMO_PROJECT/logs/JVision-diagrams.log" 2>&1 &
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
  sleep 6 # live values and the first archive query
  import -window root "$shots/hmi-diagrams.png" && echo "  screenshot $shots/hmi-diagrams.png"
  sleep 8 # the parametric chart's tail grows, the radar follows the values
  import -window root "$shots/hmi-diagrams-later.png" && echo "  screenshot $shots/hmi-diagrams-later.png"
  if grep -i "pelko" "$DEMO_PROJECT/logs/JVision-diagrams.log" | grep -qi "error\|refused\|ошибк"; then
    demo_fail "the HMI logged an error of the diagram package"
  fi
  hmi_close "$pid" "$win"
}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME
if [ -n "${DISPLAY:-}" ]; then
  diagrams_session || true
else
  { declare -f demo_fail hmi_window hmi_close diagrams_session; echo diagrams_session; } >"$HMI_HOME/diagrams.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$HMI_HOME/diagrams.sh" || true
fi
rm -rf "$HMI_HOME/run/zuzudaz"
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
