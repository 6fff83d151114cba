# The report button on the demo mimic: the HMI shows a button "Сменный рапорт" (package Reports.so)
# bound to the demo report; a click has the report builder (started by the button as its server)
# form the report and export it to "JReports/Results/Result <date> <time>.xlsx" of the demo project;
# the exported cells are printed and screenshots are left in $DEMO_PROJECT/screenshots/.
HMI_HOME="$DEMO_PROJECT/.hmi-home"
declare -F hmi_answer_load_errors >/dev/null ||
  source <(sed -n '/^hmi_window() {/,/^}/p; /^hmi_answer_load_errors() {/,/^}/p; /^hmi_close() {/,/^}/p' \
    "$REPO/demo/steps/60-hmi.sh")
RESULTS="$DEMO_PROJECT/JReports/Results"
mkdir -p "$HMI_HOME/state" "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs" "$RESULTS"
[ -f "$DEMO_PROJECT/JReports/Templates/5E0C1B2A-64D7-4C3B-9A21-7F3E2D1C0B64.xml" ] ||
  demo_fail "the demo report's template is missing (step 65)"
# The button on the demo mimic, below the script button; the formed report is exported, not shown.
python3 - "$DEMO_PROJECT/JVision/Mnemos/EE6A27F3-0CAD-4A94-9FEA-716812EE73A8.xml" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding='utf-8').read()
if '{4C858CD6-943E-442A-8878-A401622C3DA3}' not in text:
    button = ('<Control ClassID="{4C858CD6-943E-442A-8878-A401622C3DA3}"><ID>{7D3B1E90-5A62-4C1F-8E47-2B9C0D6A5F13}</ID>'
              '<Left>450</Left><Top>490</Top><Width>220</Width><Height>28</Height><Name>Кнопка рапорта</Name>'
              '<Properties><Caption>Сменный рапорт</Caption><Hint>Сформировать сменный рапорт</Hint>'
              '<PRpGUID>{5E0C1B2A-64D7-4C3B-9A21-7F3E2D1C0B64}</PRpGUID><PRpName>Сменный рапорт</PRpName>'
              '<PShowFormedRp>False</PShowFormedRp><PExp2XLS>True</PExp2XLS><PXLSFileAddDate>True</PXLSFileAddDate>'
              '<PXLSFileAddTime>True</PXLSFileAddTime><PXLSOpenDoc>False</PXLSOpenDoc></Properties></Control>')
    text = text.replace('<Controls>', '<Controls>' + button, 1)
    open(path, 'w', encoding='utf-8').write(text)
print('  the demo mimic holds the report button "Сменный рапорт"')
PY
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" \
    --grant JVision RunApplication "$DEMO_ADMIN_NAME" --grant JVision CloseApplication "$DEMO_ADMIN_NAME" | sed 's/^/  /'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' Splash 0
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0
for kv in Left=0 Top=0 Width=1024 Height=768 ShowState=1; do
  "$BIN/DemoRegistry" -f 'Software\VERAN\JVision\MainWindow' "${kv%%=*}" "${kv#*=}"
done

report_button_session() {
  set -u
  mkdir -p "$HMI_HOME/run-report" && chmod 700 "$HMI_HOME/run-report"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run-report" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$DEMO_PROJECT/logs/JVision-report.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  sleep 3
  hmi_answer_load_errors
  import -window root "$DEMO_PROJECT/screenshots/hmi-report-button.png" &&
    echo "  screenshot $DEMO_PROJECT/screenshots/hmi-report-button.png"
  touch "$HMI_HOME/report-click"
  # The button's middle: the mimic's points are the screen's (no tool bars, no project tree).
  xdotool mousemove "$REPORT_BUTTON_X" "$REPORT_BUTTON_Y" click 1
  local file=""
  for _ in $(seq 1 150); do
    file=$(find "$RESULTS" -maxdepth 1 -name 'Result *.xlsx' -newer "$HMI_HOME/report-click" | head -1)
    [ -n "$file" ] && break
    sleep 0.4
  done
  sleep 2
  import -window root "$DEMO_PROJECT/screenshots/hmi-report-button-done.png" &&
    echo "  screenshot $DEMO_PROJECT/screenshots/hmi-report-button-done.png"
  if [ -n "$file" ]; then
    echo "  exported by the report button: $file"
    # Debian's python3, which has python3-openpyxl.
    /usr/bin/python3 - "$file" <<'PY' | sed 's/^/    /'
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    cells = [str(c.value) for c in row if c.value is not None]
    if cells:
        print(' | '.join(cells))
PY
    [ "${PIPESTATUS[0]}" -eq 0 ] || demo_fail "the exported report does not read"
  else
    demo_fail "the report button exported no report"
  fi
  # The keys go to the main window again: a click beside the mimic, then "Выход".
  xdotool mousemove 900 300 click 1
  hmi_close "$pid" "$win" "$DEMO_PROJECT/screenshots/hmi-not-closed.png"
}
REPORT_BUTTON_X=${REPORT_BUTTON_X:-560}
REPORT_BUTTON_Y=${REPORT_BUTTON_Y:-504}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME RESULTS REPORT_BUTTON_X REPORT_BUTTON_Y
if [ -n "${DISPLAY:-}" ]; then
  report_button_session || true
else
  { declare -f demo_fail hmi_window hmi_answer_load_errors hmi_close report_button_session; echo report_button_session; } >"$HMI_HOME/report-session.sh"
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$HMI_HOME/report-session.sh" || true
fi
