# The substation mimic "Подстанция": its circuit breaker shows the pump's passport and marks the
# passport's standing alarm with a blinking frame (both phases are left as screenshots). A scripted
# click on the breaker opens the acknowledgement question "Внимание"; OK acknowledges the alarm
# through the host, the frame goes off, the pump's row leaves the docked window "Алармы" and the
# newest acknowledged journal row is printed. Screenshots in $DEMO_PROJECT/screenshots/.
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
HMI_HOME="$DEMO_PROJECT/.hmi-home"
mkdir -p "$HMI_HOME/state"
: "${DEMO_DISPATCHER:=Диспетчер}"
: "${DEMO_DISPATCHER_PASSWORD:=dispatcher}"
printf '%s\n' "$DEMO_DISPATCHER_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_DISPATCHER" >/dev/null
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{6013CFDA-826D-4AD5-B902-40A1513F8A31}'
# The project tree that the set-up step showed stays hidden here.
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0

# The breaker: 260, 140 on the mimic, 108 x 72; its alarm frame is drawn in magenta.
SUBSTATION_SWITCH="108x72+260+140"
SUBSTATION_CLICK_X=314
SUBSTATION_CLICK_Y=176

substation_session() {
  set -u
  local shots="$DEMO_PROJECT/screenshots"
  # Pixels of the alarm frame's colour inside the breaker's place on the screen.
  frame_pixels() {
    convert "$1" -crop "$SUBSTATION_SWITCH" +repage -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
      -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
  }
  rm -rf "$HMI_HOME/run/zuzudaz"
  mkdir -p "$HMI_HOME/run" && chmod 700 "$HMI_HOME/run"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$DEMO_PROJECT/logs/JVision-substation.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  local errors; errors=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | head -1) || true
  if [ -n "$errors" ]; then
    echo "  load errors shown: answered"
    xdotool windowfocus --sync "$errors" 2>/dev/null || true
    xdotool key Return
  fi
  echo "  window: $(xdotool getwindowname "$win")"
  sleep 3 # a few polls of live values
  import -window root "$shots/hmi-substation.png" && echo "  screenshot $shots/hmi-substation.png"
  # The pump toggles every 10 s and each change raises its alarm: wait for the frame, keep one
  # screenshot of each blink phase.
  local on="" off="" shot="$shots/.substation-probe.png" n
  for _ in $(seq 1 150); do
    import -window root "$shot" 2>/dev/null || continue
    n=$(frame_pixels "$shot")
    if [ "${n:-0}" -gt 20 ]; then
      [ -n "$on" ] || { on="$shots/hmi-substation-alarm-on.png"; cp "$shot" "$on"; }
    elif [ -n "$on" ]; then
      off="$shots/hmi-substation-alarm-off.png"; cp "$shot" "$off"
    fi
    [ -n "$on" ] && [ -n "$off" ] && break
    sleep 0.15
  done
  rm -f "$shot"
  if [ -z "$on" ]; then
    demo_fail "the breaker showed no alarm frame"
  else
    echo "  alarm frame on the breaker: screenshots $on${off:+ and $off}"
    local before; before=$(acknowledged_row)
    xdotool mousemove "$SUBSTATION_CLICK_X" "$SUBSTATION_CLICK_Y" click 1
    local ask=""
    for _ in $(seq 1 50); do
      ask=$(xdotool search --name '^Внимание$' 2>/dev/null | head -1) && [ -n "$ask" ] && break
      sleep 0.2
    done
    if [ -n "$ask" ]; then
      sleep 0.5
      import -window root "$shots/hmi-substation-confirm.png" && echo "  acknowledgement question: $shots/hmi-substation-confirm.png"
      xdotool windowfocus --sync "$ask" 2>/dev/null || true
      xdotool key Return
      sleep 3
      import -window root "$shots/hmi-substation-acknowledged.png" &&
        echo "  screenshot $shots/hmi-substation-acknowledged.png (frame pixels now: $(frame_pixels "$shots/hmi-substation-acknowledged.png"))"
      local now; now=$(acknowledged_row)
      if [ -n "$now" ] && [ "$now" != "$before" ]; then
        echo "  acknowledged in the journal: $now"
      else
        demo_fail "no new acknowledgement in the journal"
      fi
    else
      demo_fail "no acknowledgement question opened"
    fi
  fi
  xdotool mousemove 900 300 click 1
  hmi_close "$pid" "$win"
}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME SUBSTATION_SWITCH SUBSTATION_CLICK_X SUBSTATION_CLICK_Y
if [ -n "${DISPLAY:-}" ]; then
  substation_session || true
else
  { declare -f demo_fail acknowledged_row hmi_window hmi_close substation_session; echo substation_session; } >"$HMI_HOME/substation.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$HMI_HOME/substation.sh" || true
fi
rm -rf "$HMI_HOME/run/zuzudaz"
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
