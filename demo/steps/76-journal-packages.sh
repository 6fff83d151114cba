# The journal packages: DispatcherPkg.so in the program folder's JVisionPackages/ and DutyDbAccess.so
# in the program folder. The demo journal "Оперативный журнал смены" gains a second journal,
# "Замечания по смене", whose reference field points into it (and the external-reference field
# "Замечания" over it); the demo tool binds DutyDbAccess.so as the analysis program does, runs
# INITIALIZEDUTYASCUE and GETDUTYASCUEAPI on the demo project and prints through the API record its
# metering ids, the demo metering point's name and transformer ratios (given to the demo points once,
# with their keys in ASCUE.ini), and the remarks that refer to the first demo record. The demo mimic
# gets a journal button for the demo journal, a record button captioned with the first record's
# "Дежурный" and an information object over the demo metering point; the HMI shows them, the journal
# button opens the package's journal window and the pointer over the point its information window
# (screenshots in $DEMO_PROJECT/screenshots/).
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
: "${DEMO_ADMIN_NAME:=Администратор}"
: "${DEMO_ADMIN_PASSWORD:=demo-admin}"
PKG="$BIN/JVisionPackages/DispatcherPkg.so"
if [ -f "$PKG" ]; then
  echo "  installed: $PKG"
else
  demo_fail "DispatcherPkg.so is not in the program folder's JVisionPackages/"
fi
[ -f "$BIN/DutyDbAccess.so" ] || demo_fail "DutyDbAccess.so is not in the program folder $BIN"

PKG_OUT="$DEMO_PROJECT/logs/DemoJournalPackages.txt"
if VERAN_NO_MESSAGE_BOXES=1 DEMO_ADMIN_NAME="$DEMO_ADMIN_NAME" "$BIN/DemoJournalPackages" "$DEMO_PROJECT_FILE" >"$PKG_OUT"; then :; else
  demo_fail "the journal packages' demo tool did not reach every step"
fi
grep -v '^mimic ' "$PKG_OUT" | sed 's/^/  /'
MIMIC_LINE=$(grep '^mimic ' "$PKG_OUT" | head -1 || true)

# The three objects on the demo mimic, below the alarm objects, written again on every run with
# the ids of this database (the object ids are fixed).
MIMIC="$DEMO_PROJECT/JVision/Mnemos/EE6A27F3-0CAD-4A94-9FEA-716812EE73A8.xml"
if [ -z "$MIMIC_LINE" ]; then
  demo_fail "the demo tool named no journal, record or metering point for the mimic"
elif [ ! -f "$MIMIC" ]; then
  demo_fail "the demo mimic is not in the project (step 58)"
else
  python3 - "$MIMIC" "$MIMIC_LINE" <<'PY' || demo_fail "the journal objects were not put on the demo mimic"
import re, sys
path, line = sys.argv[1], sys.argv[2]
_, journal, record, field, point, point_field, rest = line.split(' ', 6)
caption, point_name = rest.split('|', 1)
text = open(path, encoding='utf-8').read()
ids = ['{76A1B2C3-0D4E-4F50-8A61-000000000001}', '{76A1B2C3-0D4E-4F50-8A61-000000000002}',
       '{76A1B2C3-0D4E-4F50-8A61-000000000003}', '{76A1B2C3-0D4E-4F50-8A61-000000000004}']
for i in ids:
    text = re.sub(r'<Control ClassID="[^"]*"><ID>%s</ID>.*?</Control>' % re.escape(i), '', text, flags=re.S)
def esc(s):
    return s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')
def font(prop, size, style='', color=0):
    return ''.join('<%s.%s>%s</%s.%s>' % (prop, k, v, prop, k) for k, v in
                   (('Charset', 204), ('Color', color), ('Name', 'Arial'), ('Size', size), ('Style', style)))
def control(cls, oid, left, top, width, height, name, props):
    return ('<Control ClassID="%s"><ID>%s</ID><Left>%d</Left><Top>%d</Top><Width>%d</Width><Height>%d</Height>'
            '<Name>%s</Name><Properties>%s</Properties></Control>' % (cls, oid, left, top, width, height, name, props))
journal_button = control('{868BF062-CE20-4B8E-B865-E40352E39E51}', ids[0], 30, 212, 160, 28, 'Кнопка журнала смены',
    '<Caption>Журнал смены</Caption><Hint>Оперативный журнал смены</Hint><ShowHint>True</ShowHint>'
    '<Flat>False</Flat><Transparent>False</Transparent>' + font('Font', 9) + '<PBaseFontSize>9</PBaseFontSize>'
    '<PJournalId>%s</PJournalId>' % journal)
record_button = control('{98955290-E376-4B5C-A94A-A17E58DEDD01}', ids[1], 200, 212, 160, 28, 'Кнопка записи смены',
    '<Caption>%s</Caption><Hint>Первая запись журнала смены</Hint><ShowHint>True</ShowHint><Flat>False</Flat>'
    '<Transparent>False</Transparent>' % esc(caption) + font('Font', 9) + '<PBaseFontSize>9</PBaseFontSize>'
    '<PJRecId>%s</PJRecId><PIdField>%s</PIdField><PTextFree>False</PTextFree>' % (record, field))
point_label = control('{A787F9AB-A0FC-4BC6-AEEF-006814E4BAE2}', ids[2], 30, 248, 330, 24, 'Подпись точки учёта',
    '<Caption>Точка учёта «%s»</Caption>' % esc(point_name) + font('Font', 10, 'fsBold') +
    '<Color>16777215</Color><Transparent>True</Transparent><Alignment>taLeftJustify</Alignment>'
    '<Layout>tlCenter</Layout><WordWrap>False</WordWrap><FrameVisible>True</FrameVisible><FrameColor>8421504</FrameColor>')
info = control('{B487028F-194D-446E-9D1F-9F3665EF270E}', ids[3], 30, 248, 330, 24, 'Сведения о точке учёта',
    '<Caption></Caption><Hint></Hint><ShowHint>False</ShowHint><Flat>True</Flat><Transparent>True</Transparent>' +
    font('Font', 9) + '<PBaseFontSize>9</PBaseFontSize><PIdRec>%s</PIdRec><PIdField>%s</PIdField><PInfoType>djiHint</PInfoType>' % (point, point_field) +
    font('PInfoFont', 9) + '<PBackColor>14745599</PBackColor>')
text = text.replace('</Controls>', journal_button + record_button + point_label + info + '</Controls>', 1)
open(path, 'w', encoding='utf-8').write(text)
print('  on the demo mimic: the journal button (journal %s), the record button "%s" (record %s, field %s) and the '
      'information object over "%s" (record %s, field %s)' % (journal, caption, record, field, point_name, point, point_field))
PY
fi

CATALOGUE="$BIN/JVisionPackages/MOClassList.xml"

# The HMI on the demo mimic: the objects drawn, then the pointer over the metering point.
HMI_HOME="$DEMO_PROJECT/.hmi-home"
declare -F hmi_answer_load_errors >/dev/null ||
  source <(sed -n '/^hmi_window() {/,/^}/p; /^hmi_answer_load_errors() {/,/^}/p; /^hmi_close() {/,/^}/p' \
    "$REPO/demo/steps/60-hmi.sh")
mkdir -p "$HMI_HOME/state"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" \
    --grant JVision RunApplication "$DEMO_ADMIN_NAME" --grant JVision CloseApplication "$DEMO_ADMIN_NAME" | sed 's/^/  /'
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME" >/dev/null
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' Splash 0
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0
for kv in Left=0 Top=0 Width=1024 Height=768 ShowState=1; do
  "$BIN/DemoRegistry" -f 'Software\VERAN\JVision\MainWindow' "${kv%%=*}" "${kv#*=}"
done
journal_packages_session() {
  set -u
  mkdir -p "$HMI_HOME/run-journals" && chmod 700 "$HMI_HOME/run-journals"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run-journals" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegMO -RegAL >"$DEMO_PROJECT/logs/JVision-journals.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  sleep 3
  hmi_answer_load_errors
  import -window root "$DEMO_PROJECT/screenshots/hmi-journal-packages.png" &&
    echo "  screenshot $DEMO_PROJECT/screenshots/hmi-journal-packages.png"
  # The journal button (the mimic's points are the screen's: no tool bars, no project tree, as
  # the HMI's demo set it): the package's journal window on the demo journal, closed with Esc.
  xdotool mousemove 110 226 click 1
  local jwin=""
  for _ in $(seq 1 50); do
    jwin=$(xdotool search --name '^Журнал ' 2>/dev/null | head -1) || true
    [ -n "$jwin" ] && break
    sleep 0.2
  done
  if [ -n "$jwin" ]; then
    sleep 1
    echo "  the journal button opened: $(xdotool getwindowname "$jwin")"
    import -window root "$DEMO_PROJECT/screenshots/hmi-journal-window.png" &&
      echo "  screenshot $DEMO_PROJECT/screenshots/hmi-journal-window.png"
    xdotool windowfocus --sync "$jwin" 2>/dev/null || true
    xdotool key Escape
    sleep 1
  else
    demo_fail "the journal button opened no journal window"
    import -window root "$DEMO_PROJECT/screenshots/hmi-journal-window.png"
    xdotool key Return
  fi
  # The pointer over the metering point: the information window beside it.
  xdotool mousemove 190 258
  sleep 0.5
  xdotool mousemove 196 260
  sleep 2
  import -window root "$DEMO_PROJECT/screenshots/hmi-journal-packages-info.png" &&
    echo "  screenshot $DEMO_PROJECT/screenshots/hmi-journal-packages-info.png"
  xdotool mousemove 900 300 click 1
  hmi_close "$pid" "$win" "$DEMO_PROJECT/screenshots/hmi-not-closed.png"
}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME
if [ -n "${DISPLAY:-}" ]; then
  journal_packages_session || true
else
  { declare -f demo_fail hmi_window hmi_answer_load_errors hmi_close journal_packages_session
    echo journal_packages_session; } >"$HMI_HOME/journals-session.sh"
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$HMI_HOME/journals-session.sh" || true
fi
grep -a -i "DispatcherPkg" "$DEMO_PROJECT/logs/JVision-journals.log" | head -5 | sed 's/^\[[a-z]*\] /  /' || true
# The registration of this session wrote the catalogue again.
NOT_REGISTERED=""
for cls in 868BF062-CE20-4B8E-B865-E40352E39E51 98955290-E376-4B5C-A94A-A17E58DEDD01 B487028F-194D-446E-9D1F-9F3665EF270E; do
  grep -qi "$cls" "$CATALOGUE" 2>/dev/null || NOT_REGISTERED="$NOT_REGISTERED $cls"
done
if [ -n "$NOT_REGISTERED" ]; then
  demo_fail "the HMI's catalogue $CATALOGUE does not offer the journal objects:$NOT_REGISTERED"
else
  echo "  the HMI's catalogue offers the journal button, the record button and the information object"
fi
