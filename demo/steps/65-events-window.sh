# The events window: the project's extension settings get an "Events" node that lists the groups
# of the acquisition server's start and stop and of the demo alarm (Alarms, Messages); the HMI
# starts with the window docked at the bottom beside the navigation panel and the alarms, its list
# is read from the project's events database, and a screenshot of the main window with the window's
# page shown is left in $DEMO_PROJECT/screenshots/. The HMI's log tells how many events it listed.
HMI_HOME="$DEMO_PROJECT/.hmi-home"
declare -F hmi_close >/dev/null ||
  source <(sed -n '/^hmi_window() {/,/^}/p; /^hmi_close() {/,/^}/p' "$REPO/demo/steps/60-hmi.sh")
SETTINGS="$DEMO_PROJECT/JVision/Extensions/Settings.xml"
mkdir -p "$HMI_HOME/state" "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs" "$(dirname "$SETTINGS")"
python3 - "$SETTINGS" <<'PY'
import sys, os, xml.etree.ElementTree as ET
path = sys.argv[1]
root = ET.parse(path).getroot() if os.path.exists(path) else ET.Element('Settings')
for old in root.findall('Events'):
    root.remove(old)
ev = ET.SubElement(root, 'Events', {'Dock': 'True', 'Visible': 'True', 'ColGrpNameVis': 'True',
                                    'ColGrpDescrpVis': 'True', 'SortDir': '1', 'CntHours': '24'})
ET.SubElement(ev, 'TypeQuery').text = '0'
groups = ET.SubElement(ev, 'Groups')
for name in ('STARTSTOPGROUP', 'Alarms', 'Messages'):
    ET.SubElement(ET.SubElement(groups, 'Group'), 'Name').text = name
ET.ElementTree(root).write(path, encoding='utf-8', xml_declaration=True)
print('  the events window lists the groups STARTSTOPGROUP, Alarms and Messages of the last 24 hours')
PY

events_session() {
  set -u
  mkdir -p "$HMI_HOME/run-events" && chmod 700 "$HMI_HOME/run-events"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run-events" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegAL >"$DEMO_PROJECT/logs/JVision-events.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  sleep 4
  local errors; errors=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | head -1) || true
  if [ -n "$errors" ]; then
    xdotool windowfocus --sync "$errors" 2>/dev/null || true
    xdotool key Return
    sleep 1
  fi
  # The page "События" of the bottom site, the tab after "Панель навигации".
  xdotool mousemove "$EVENTS_TAB_X" "$EVENTS_TAB_Y" click 1
  sleep 2
  import -window root "$DEMO_PROJECT/screenshots/hmi-events-window.png" &&
    echo "  screenshot $DEMO_PROJECT/screenshots/hmi-events-window.png"
  hmi_close "$pid" "$win" "$DEMO_PROJECT/screenshots/hmi-not-closed.png"
}
# The tab of the events window on a 1024 x 768 screen, beside the navigation panel's (70, 732).
EVENTS_TAB_X=${EVENTS_TAB_X:-178}
EVENTS_TAB_Y=${EVENTS_TAB_Y:-732}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME EVENTS_TAB_X EVENTS_TAB_Y
if [ -n "${DISPLAY:-}" ]; then
  events_session || true
else
  { declare -f demo_fail hmi_window hmi_close events_session; echo events_session; } >"$HMI_HOME/events-session.sh"
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$HMI_HOME/events-session.sh" || true
fi
listed=$(grep -a 'JEventsPkg: событий в списке' "$DEMO_PROJECT/logs/JVision-events.log" 2>/dev/null | tail -1 | sed 's/.*: //')
echo "  events listed by the events window: ${listed:-none}"
[ -n "$listed" ] && [ "$listed" -gt 0 ] || demo_fail "the events window listed no events"
