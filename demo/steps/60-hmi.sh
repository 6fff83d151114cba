# The HMI on the demo project after the server: the demo mimic of the standard objects opens with
# live values; a dispatcher with RunApplication, DC and AC for JVision is the project's user for
# this step; a scripted click on the set point opens the analog control dialog, a new value is
# entered and confirmed, the mimic shows it at once, and the new row of Zolvar_Control is printed.
# Screenshots before and after are left in $DEMO_PROJECT/screenshots/.
# The alarms: the docked window "Алармы" lists the demo alarms of the water temperature, the mimic
# holds an alarm-list button and a message label of that passport; the button opens the alarm list
# window, its "Квитировать все" acknowledges the alarms (both tables empty) and the newest
# acknowledged journal row is printed.
mkdir -p "$BIN/JVisionPackages" "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
: "${DEMO_DISPATCHER:=Диспетчер}"
: "${DEMO_DISPATCHER_PASSWORD:=dispatcher}"
echo "  packages: $(ls "$BIN/JVisionPackages" | tr '\n' ' ')"

# The dispatcher: may start and close the HMI and write discrete and analog controls.
users=$("$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --list 2>/dev/null || true)
if ! grep -q "пользователь $DEMO_DISPATCHER" <<<"$users"; then
  printf '%s\n%s\n%s\n' "$DEMO_ADMIN_PASSWORD" "$DEMO_DISPATCHER_PASSWORD" "$DEMO_DISPATCHER_PASSWORD" |
    "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --add-user "$DEMO_DISPATCHER" >/dev/null
fi
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" \
    --grant JVision RunApplication "$DEMO_DISPATCHER" --grant JVision CloseApplication "$DEMO_DISPATCHER" \
    --grant JVision DC "$DEMO_DISPATCHER" --grant JVision AC "$DEMO_DISPATCHER" \
    --grant JVision CheckBackAlarm "$DEMO_DISPATCHER" | sed 's/^/  /'
printf '%s\n' "$DEMO_DISPATCHER_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_DISPATCHER" >/dev/null

# The HMI's own settings for this step, set again on a project of an earlier run: the window at the
# screen's corner without tool bars, so the mimic's points are the screen's; the demo mimic shown
# first; the docked window "Алармы" below the mimic with room for a few rows of its table.
HMI_HOME="$DEMO_PROJECT/.hmi-home"
mkdir -p "$HMI_HOME/state"
python3 - "$DEMO_PROJECT_FILE" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, encoding='cp1251', errors='replace').read().splitlines()
wanted = {'MainToolBarVisible': '0', 'MainMenuToolBarVisible': '0', 'MagnifierToolBarVisible': '0',
          'PollingPeriod': '500', 'ControlTimeOut': '5'}
if '[Options]' not in lines:
    lines += ['', '[Options]']
out, section = [], None
for line in lines:
    if line.startswith('['):
        section = line
    elif section == '[Options]' and line.split('=', 1)[0] in wanted:
        continue
    out.append(line)
    if line == '[Options]':
        out += ['%s=%s' % kv for kv in wanted.items()]
open(path, 'w', encoding='cp1251', newline='').write('\r\n'.join(out) + '\r\n')
PY
for kv in Left=0 Top=0 Width=1024 Height=960 ShowState=1; do
  "$BIN/DemoRegistry" -f 'Software\VERAN\JVision\MainWindow' "${kv%%=*}" "${kv#*=}"
done
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' Splash 0
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' BottomDockSiteHeight 230
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0

# A script button on the demo mimic (PascalScript): OnClick writes the set point with
# WriteAnalog(..., true), OnTimer shows the water temperature on its caption with FormatToStr.
python3 - "$DEMO_PROJECT/JVision/Mnemos/EE6A27F3-0CAD-4A94-9FEA-716812EE73A8.xml" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding='utf-8').read()
if '{09472B43-222C-4F33-A7FF-48914BC194EF}' not in text:
    def var(name, number):
        return ('<Variable><StationID>0</StationID><PassportType>1</PassportType><ValueType>1</ValueType>'
                '<PassportID>%d</PassportID><GroupID>1</GroupID><VarType>1</VarType><VarName>%s</VarName>'
                '<Comment/><IsPassport>True</IsPassport><TestValue><Analog>0</Analog><Discret>False</Discret>'
                '<String/><Pointer>0</Pointer></TestValue></Variable>' % (number, name))
    def script(name, lines):
        return ('<Script><ScriptName>%s</ScriptName><ScriptLanguage>PascalScript</ScriptLanguage><ScriptText>%s'
                '</ScriptText></Script>' % (name, ''.join('<Line>%s</Line>' % l for l in lines)))
    button = ('<Control ClassID="{09472B43-222C-4F33-A7FF-48914BC194EF}"><ID>{5C2A9D11-7B3E-4F60-9A21-3D4E5F607182}</ID>'
              '<Left>420</Left><Top>440</Top><Width>220</Width><Height>28</Height><Name>Скрипт уставки</Name>'
              '<Properties/><ControlXML><TovScript><General><Caption>Уставка 68,5</Caption>'
              '<Hint>Записать уставку 68,5</Hint><Style>0</Style><Period>2</Period>'
              '<Font><Name>Arial</Name><Size>9</Size><Color>0</Color><Style>0</Style><Charset>204</Charset></Font>'
              '<ScriptVars>' + var('Уставка', 4) + var('Температура', 1) + '</ScriptVars>'
              '<ScriptEvents><Event ID="OnClick"><Enabled>True</Enabled><ScriptName>Click</ScriptName>'
              '<ScriptIndex>0</ScriptIndex></Event><Event ID="OnTimer"><Enabled>True</Enabled>'
              '<ScriptName>Tick</ScriptName><ScriptIndex>1</ScriptIndex></Event></ScriptEvents><Scripts>' +
              script('Click', ['begin', '  JVScript.WriteAnalog(\'Уставка\', 68.5, true);', 'end.']) +
              script('Tick', ['var v: single; q: byte;', 'begin', '  with JVScript do',
                              '    if ReadAnalog(\'Температура\', v, q) then',
                              '      Caption := \'Температура \' + FormatToStr(v, 1);', 'end.']) +
              '</Scripts></General></TovScript></ControlXML></Control>')
    text = text.replace('</Controls>', button + '</Controls>', 1)
    open(path, 'w', encoding='utf-8').write(text)
    print('  a script button on the demo mimic')
PY

# The alarm objects on the demo mimic: an alarm-list button for every station's alarms and a message
# label of the water temperature, showing the text of its last active alarm or message.
python3 - "$DEMO_PROJECT/JVision/Mnemos/EE6A27F3-0CAD-4A94-9FEA-716812EE73A8.xml" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding='utf-8').read()
if '{FAC85A7D-F813-8FA0-81CE-961C665D5399}' not in text:
    def font(prop, size, style, color):
        return ''.join('<%s.%s>%s</%s.%s>' % (prop, k, v, prop, k) for k, v in
                       (('Charset', 204), ('Color', color), ('Name', 'Arial'), ('Size', size), ('Style', style)))
    button = ('<Control ClassID="{FAC85A7D-F813-8FA0-81CE-961C665D5399}"><ID>{5C2A9D11-7B3E-4F60-9A21-3D4E5F607183}</ID>'
              '<Left>30</Left><Top>172</Top><Width>150</Width><Height>34</Height><Name>Кнопка алармов</Name>'
              '<Properties><objtype>otBtn</objtype><text>Алармы</text>' + font('font1', 10, '', 0) +
              font('font2', 10, 'fsBold', 255) + '<SoundType>sttNone</SoundType><SoundName/>'
              '<AlarmText>Аларм!</AlarmText><DecPlace>1</DecPlace><wind_width>720</wind_width>'
              '<wind_height>260</wind_height>' + font('tbl_font', 9, '', 0) +
              '<active_alrm_only>False</active_alrm_only></Properties>'
              '<ControlXML><Alp><AllGrAlarms>3</AllGrAlarms><Stantions/><ToolBar>1</ToolBar>'
              '<StatusBar>True</StatusBar><DblClick>False</DblClick></Alp></ControlXML></Control>')
    label = ('<Control ClassID="{7C08079B-178D-4EC0-9CD0-665A3F1344BE}"><ID>{5C2A9D11-7B3E-4F60-9A21-3D4E5F607184}</ID>'
             '<Left>30</Left><Top>140</Top><Width>330</Width><Height>22</Height><Name>Сообщение о температуре</Name>'
             '<Properties><bktransparent>False</bktransparent><bkclr>14745599</bkclr>' + font('font', 9, '', 128) +
             '<passphead>$00$01$01$0001</passphead><autosz>False</autosz><txt>Сообщение</txt>'
             '<align>taLeftJustify</align><layout>tlCenter</layout></Properties></Control>')
    text = text.replace('</Controls>', button + label + '</Controls>', 1)
    open(path, 'w', encoding='utf-8').write(text)
    print('  an alarm-list button and a message label on the demo mimic')
PY

# A load-errors window (a class no package offers) is answered so the demo goes on.
hmi_answer_load_errors() {
  local errors; errors=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | head -1) || true
  if [ -n "$errors" ]; then
    echo "  load errors shown: answered"
    xdotool windowfocus --sync "$errors" 2>/dev/null || true
    xdotool key Return
    sleep 1
  fi
}
# The HMI's main window once it shows (empty when it does not within 20 s).
hmi_window() {
  local win=""
  for _ in $(seq 1 100); do
    win=$(xdotool search --name '^Визуализация - ' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.2
  done
  echo "$win"
}
# "Выход" in the HMI's main window (pid, window); killed when it has not ended after 10 s, with a
# screenshot of the screen when a file is given.
hmi_close() {
  xdotool windowfocus --sync "$2" 2>/dev/null || true
  xdotool key alt+x
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$1" 2>/dev/null; then
    [ -z "${3:-}" ] || import -window root "$3"
    demo_fail "JVision did not close: stopped"
    kill -KILL "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null
  echo "  JVision ended"
}
# The newest acknowledged alarm of the journal: number, text, who and when.
acknowledged_row() {
  local db="$DEMO_PROJECT/Base/Events.fdb"
  [ -f "$db" ] || return 0
  isql-fb -q -ch WIN1251 -user SYSDBA "$db" <<SQL | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/ *$//'
SET HEADING OFF;
SELECT FIRST 1 CAST(e.NUMBER AS VARCHAR(8)) || '  ' || SUBSTRING(e.EVENT_TEXT FROM 1 FOR 80) || '  acknowledged by [' ||
  TRIM(e.ALARM_ACK_USER) || '] at ' || SUBSTRING(CAST(e.ALARM_ACK_TIME AS VARCHAR(24)) FROM 1 FOR 19)
FROM LIST_EVENTS e WHERE e.ALARM_ACK = 1 ORDER BY e.ALARM_ACK_TIME DESC, e.NUMBER DESC;
SQL
}
acknowledged_count() {
  local db="$DEMO_PROJECT/Base/Events.fdb"
  [ -f "$db" ] || { echo 0; return 0; }
  isql-fb -q -ch WIN1251 -user SYSDBA "$db" <<SQL | sed '/^$/d; s/ //g'
SET HEADING OFF;
SELECT COUNT(*) FROM LIST_EVENTS e WHERE e.ALARM_ACK = 1;
SQL
}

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
  # A runtime folder of its own: the HMI's user is the project's default user, not the one the
  # other programs of this account share (nor the one an earlier session left logged in).
  rm -rf "$HMI_HOME/run/zuzudaz"
  mkdir -p "$HMI_HOME/run" && chmod 700 "$HMI_HOME/run"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$DEMO_PROJECT/logs/JVision.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  sleep 3 # a few polls of live values
  hmi_answer_load_errors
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
    # Into the value box, a new value, then "ОК" (the dialog opens at the clicked point).
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$dlg")"
    xdotool mousemove $((X + 60)) $((Y + 28)) click 1
    xdotool key ctrl+a
    xdotool type --delay 50 "71"
    sleep 0.5
    import -window root "$DEMO_PROJECT/screenshots/hmi-dialog-value.png"
    xdotool mousemove $((X + 41)) $((Y + 80)) click 1
    sleep 2
    import -window root "$DEMO_PROJECT/screenshots/hmi-after.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-after.png"
  else
    demo_fail "no control dialog opened"
  fi
  local after; after=$(control_rows)
  if [ -n "$after" ] && [ "$after" != "$before" ]; then
    echo "  new row of Zolvar_Control: $after"
  else
    demo_fail "no new row in Zolvar_Control"
  fi
  # The script button as the operator: its OnClick writes the set point.
  before=$(control_rows)
  xdotool mousemove 530 455 click 1
  sleep 3
  import -window root "$DEMO_PROJECT/screenshots/hmi-script.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-script.png"
  after=$(control_rows)
  if [ -n "$after" ] && [ "$after" != "$before" ]; then
    echo "  the script button wrote: $after"
  else
    demo_fail "the script button wrote no new row"
  fi
  # The alarms: the docked window lists them, the button blinks, the label shows the text.
  import -window root "$DEMO_PROJECT/screenshots/hmi-alarms.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-alarms.png"
  local acked count; acked=$(acknowledged_row); count=$(acknowledged_count)
  # The alarm-list button (30, 172 on the mimic, 150 x 34) opens the list of active alarms.
  xdotool mousemove 105 189 click 1
  local list=""
  for _ in $(seq 1 50); do
    list=$(xdotool search --name 'Список активных алармов' 2>/dev/null | head -1) && [ -n "$list" ] && break
    sleep 0.2
  done
  if [ -n "$list" ]; then
    echo "  alarm list window: $(xdotool getwindowname "$list")"
    sleep 1
    import -window root "$DEMO_PROJECT/screenshots/hmi-alarm-list.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-alarm-list.png"
    # "Квитировать все", the first button of the table's tool bar.
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$list")"
    xdotool mousemove $((X + ALARM_ACK_ALL_X)) $((Y + ALARM_ACK_ALL_Y)) click 1
    sleep 3
    import -window root "$DEMO_PROJECT/screenshots/hmi-alarms-acknowledged.png" &&
      echo "  screenshot $DEMO_PROJECT/screenshots/hmi-alarms-acknowledged.png"
    xdotool windowfocus --sync "$list" 2>/dev/null || true
    xdotool key Escape
  else
    demo_fail "no alarm list window opened"
  fi
  local now; now=$(acknowledged_row)
  if [ -n "$now" ] && [ "$now" != "$acked" ]; then
    echo "  alarms acknowledged in the journal: $(( $(acknowledged_count) - count )); the newest: $now"
  else
    demo_fail "no alarm acknowledged in the journal"
  fi
  # The keys go to the main window again: a click beside the mimic, then "Выход".
  xdotool mousemove 900 300 click 1
  hmi_close "$pid" "$win" "$DEMO_PROJECT/screenshots/hmi-not-closed.png"
  { grep -v -e '^- -' -e '^$' "$log" | tail -6 | sed 's/^/  /'; } || true
}
# "Квитировать все" in the alarm list window (from its top-left corner).
ALARM_ACK_ALL_X=50
ALARM_ACK_ALL_Y=20
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME ALARM_ACK_ALL_X ALARM_ACK_ALL_Y
if [ -n "${DISPLAY:-}" ]; then
  hmi_session || true
else
  # xvfb-run is a plain sh script: the session goes to bash as a file.
  { declare -f demo_fail control_rows acknowledged_row acknowledged_count hmi_window hmi_answer_load_errors hmi_close hmi_session; echo hmi_session; } >"$HMI_HOME/session.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$HMI_HOME/session.sh" || true
fi
# The administrator is the project's user again for the steps after this one; the dispatcher's
# login ends with the session.
rm -rf "$HMI_HOME/run/zuzudaz"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
