# The HMI on the demo project after the server: the demo mimic of the standard objects opens with
# live values; a dispatcher with RunApplication, DC and AC for JVision is the project's user for
# this step; a scripted click on the set point opens the analog control dialog, a new value is
# entered and confirmed, the mimic shows it at once, and the new row of Zolvar_Control is printed.
# Screenshots before and after are left in $DEMO_PROJECT/screenshots/.
mkdir -p "$BIN/JVisionPackages" "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
: "${DEMO_DISPATCHER:=Диспетчер}"
: "${DEMO_DISPATCHER_PASSWORD:=dispatcher}"
echo "  packages: $(ls "$BIN/JVisionPackages" | tr '\n' ' ')"

# The dispatcher: may start and close the HMI and write discrete and analog controls.
if ! "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --list 2>/dev/null | grep -q "$DEMO_DISPATCHER"; then
  printf '%s\n%s\n%s\n' "$DEMO_ADMIN_PASSWORD" "$DEMO_DISPATCHER_PASSWORD" "$DEMO_DISPATCHER_PASSWORD" |
    "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --add-user "$DEMO_DISPATCHER" >/dev/null
fi
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" \
    --grant JVision RunApplication "$DEMO_DISPATCHER" --grant JVision CloseApplication "$DEMO_DISPATCHER" \
    --grant JVision DC "$DEMO_DISPATCHER" --grant JVision AC "$DEMO_DISPATCHER" | sed 's/^/  /'
printf '%s\n' "$DEMO_DISPATCHER_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_DISPATCHER" >/dev/null

# The HMI's own settings for this step: the window at the screen's corner without tool bars, so the
# mimic's points are the screen's; the demo mimic shown first.
HMI_HOME="$DEMO_PROJECT/.hmi-home"
mkdir -p "$HMI_HOME/config" "$HMI_HOME/state"
python3 - "$DEMO_PROJECT_FILE" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding='cp1251', errors='replace').read()
if '[Options]' not in text:
    with open(path, 'a', encoding='cp1251') as f:
        f.write('\r\n[Options]\r\nMainToolBarVisible=0\r\nMainMenuToolBarVisible=0\r\nMagnifierToolBarVisible=0\r\n'
                'PollingPeriod=500\r\nControlTimeOut=5\r\n')
PY
for kv in Left=0 Top=0 Width=1024 Height=740 ShowState=1; do
  XDG_CONFIG_HOME="$HMI_HOME/config" "$BIN/DemoRegistry" 'Software\VERAN\JVision\MainWindow' "${kv%%=*}" "${kv#*=}"
done
XDG_CONFIG_HOME="$HMI_HOME/config" "$BIN/DemoRegistry" 'Software\VERAN\JVision' LastLoadedMnemoID \
  '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
XDG_CONFIG_HOME="$HMI_HOME/config" "$BIN/DemoRegistry" 'Software\VERAN\JVision' Splash False
XDG_CONFIG_HOME="$HMI_HOME/config" "$BIN/DemoRegistry" 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible False

control_rows() {
  local db="$DEMO_PROJECT/Base/Events.fdb"
  [ -f "$db" ] || return 0
  isql-fb -q -ch WIN1251 -user SYSDBA "$db" <<SQL | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/ *$//'
SET HEADING OFF;
SELECT FIRST 1 CAST(e.NUMBER AS VARCHAR(6)) || '  ' || SUBSTRING(e.EVENT_TEXT FROM 1 FOR 120) || '  [' ||
  TRIM(e.USER_NAME) || ']'
FROM LIST_EVENTS e JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID
WHERE g.GROUP_NAME = 'ZOLVAR_CONTROL' ORDER BY e.NUMBER DESC;
SQL
}

hmi_session() {
  set -u
  local log="$HMI_HOME/state/VERAN/JVision.log"
  XDG_CONFIG_HOME="$HMI_HOME/config" XDG_STATE_HOME="$HMI_HOME/state" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log >"$DEMO_PROJECT/logs/JVision.log" 2>&1 &
  local pid=$!
  local win=""
  for _ in $(seq 1 100); do
    win=$(xdotool search --name '^Визуализация - ' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    echo "  the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  sleep 3 # a few polls of live values
  echo "  window: $(xdotool getwindowname "$win")"
  import -window root "$DEMO_PROJECT/screenshots/hmi-before.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-before.png"
  local before; before=$(control_rows)
  # The set point value of the demo mimic (290, 378 on the mimic, 110 x 22).
  xdotool mousemove 346 390 click 1
  local dlg=""
  for _ in $(seq 1 50); do
    dlg=$(xdotool search --name 'Аналоговое управление|Управление' 2>/dev/null | head -1) && [ -n "$dlg" ] && break
    sleep 0.2
  done
  if [ -n "$dlg" ]; then
    echo "  control dialog: $(xdotool getwindowname "$dlg")"
    import -window root "$DEMO_PROJECT/screenshots/hmi-dialog.png"
    xdotool key --window "$dlg" ctrl+a
    xdotool type --window "$dlg" --delay 50 "71"
    xdotool key --window "$dlg" Return
    sleep 2
    import -window root "$DEMO_PROJECT/screenshots/hmi-after.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-after.png"
  else
    echo "  no control dialog opened"
  fi
  local after; after=$(control_rows)
  if [ -n "$after" ] && [ "$after" != "$before" ]; then
    echo "  new row of Zolvar_Control: $after"
  else
    echo "  no new row in Zolvar_Control"
  fi
  xdotool key --window "$win" alt+x
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null
  echo "  JVision ended"
  { grep -v -e '^- -' -e '^$' "$log" | tail -6 | sed 's/^/  /'; } || true
}
export -f hmi_session control_rows
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME
if [ -n "${DISPLAY:-}" ]; then
  hmi_session || true
else
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c hmi_session || true
fi
# The administrator is the project's user again for the steps after this one.
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
