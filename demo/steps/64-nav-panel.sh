# The navigation panel: the demo's Settings.xml (demo/data/Extensions, merged into the project's
# JVision/Extensions/Settings.xml) holds a panel with one button per demo mimic; the HMI starts with
# the panel docked at the bottom, a click on its button "Подстанция" opens that mimic; screenshots of
# the main window with the panel are left in $DEMO_PROJECT/screenshots/. At the close the HMI writes
# the panel's settings back: the docking, the remembered panel and the shown mimic are printed.
HMI_HOME="$DEMO_PROJECT/.hmi-home"
# The window helpers of the HMI step, when this step runs alone.
declare -F hmi_close >/dev/null ||
  source <(sed -n '/^hmi_window() {/,/^}/p; /^hmi_close() {/,/^}/p' "$REPO/demo/steps/60-hmi.sh")
SETTINGS="$DEMO_PROJECT/JVision/Extensions/Settings.xml"
mkdir -p "$HMI_HOME/state" "$DEMO_PROJECT/screenshots" "$(dirname "$SETTINGS")"
# The demo panel replaces the node of an earlier run; the other extensions' settings stay.
python3 - "$REPO/demo/data/Extensions/Settings.xml" "$SETTINGS" <<'PY'
import sys, os, xml.etree.ElementTree as ET
demo = ET.parse(sys.argv[1]).getroot().find('HxNavPanel')
path = sys.argv[2]
root = ET.parse(path).getroot() if os.path.exists(path) else ET.Element('Settings')
for old in root.findall('HxNavPanel'):
    root.remove(old)
root.append(demo)
ET.ElementTree(root).write(path, encoding='utf-8', xml_declaration=True)
print('  the demo panel: ' + ', '.join(b.findtext('Caption') for b in demo.iter('Button')))
PY
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" \
    --grant JVision RunApplication "$DEMO_ADMIN_NAME" --grant JVision CloseApplication "$DEMO_ADMIN_NAME" | sed 's/^/  /'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' LastLoadedMnemoID '{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}'
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' Splash 0
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision' BottomDockSiteHeight 120
"$BIN/DemoRegistry" -f 'Software\VERAN\JVision\ProjectTree' ProjectTreeVisible 0
for kv in Left=0 Top=0 Width=1024 Height=768 ShowState=1; do
  "$BIN/DemoRegistry" -f 'Software\VERAN\JVision\MainWindow' "${kv%%=*}" "${kv#*=}"
done

nav_session() {
  set -u
  mkdir -p "$HMI_HOME/run-nav" && chmod 700 "$HMI_HOME/run-nav"
  QT_QPA_PLATFORM=xcb XDG_STATE_HOME="$HMI_HOME/state" XDG_RUNTIME_DIR="$HMI_HOME/run-nav" \
    "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log -RegAL >"$DEMO_PROJECT/logs/JVision-nav.log" 2>&1 &
  local pid=$!
  local win; win=$(hmi_window)
  if [ -z "$win" ]; then
    demo_fail "the HMI window did not show"; kill "$pid" 2>/dev/null; return 1
  fi
  sleep 3
  local errors; errors=$(xdotool search --name 'Ошибки при загрузке' 2>/dev/null | head -1) || true
  if [ -n "$errors" ]; then
    xdotool windowfocus --sync "$errors" 2>/dev/null || true
    xdotool key Return
    sleep 1
  fi
  echo "  window: $(xdotool getwindowname "$win")"
  import -window root "$DEMO_PROJECT/screenshots/hmi-nav-panel.png" && echo "  screenshot $DEMO_PROJECT/screenshots/hmi-nav-panel.png"
  # The tab of the panel in the bottom site, then its second button "Подстанция".
  xdotool mousemove "$NAV_TAB_X" "$NAV_TAB_Y" click 1
  sleep 1
  xdotool mousemove "$NAV_BUTTON_X" "$NAV_BUTTON_Y" click 1
  sleep 3
  import -window root "$DEMO_PROJECT/screenshots/hmi-nav-panel-substation.png" &&
    echo "  screenshot $DEMO_PROJECT/screenshots/hmi-nav-panel-substation.png"
  hmi_close "$pid" "$win" "$DEMO_PROJECT/screenshots/hmi-not-closed.png"
}
# The panel's tab and its second button on a 1024 x 768 screen (found on the screenshot).
NAV_TAB_X=${NAV_TAB_X:-70}
NAV_TAB_Y=${NAV_TAB_Y:-732}
NAV_BUTTON_X=${NAV_BUTTON_X:-226}
NAV_BUTTON_Y=${NAV_BUTTON_Y:-642}
export BIN DEMO_PROJECT DEMO_PROJECT_FILE HMI_HOME NAV_TAB_X NAV_TAB_Y NAV_BUTTON_X NAV_BUTTON_Y
if [ -n "${DISPLAY:-}" ]; then
  nav_session || true
else
  { declare -f demo_fail hmi_window hmi_close nav_session; echo nav_session; } >"$HMI_HOME/nav-session.sh"
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$HMI_HOME/nav-session.sh" || true
fi
# What the HMI wrote at its close: the panel docked at the bottom and shown, the demo panel
# remembered, and the mimic the button opened.
python3 - "$SETTINGS" <<'PY' || demo_fail "the HMI did not write the navigation panel's settings"
import sys, xml.etree.ElementTree as ET
node = ET.parse(sys.argv[1]).getroot().find('HxNavPanel')
print('  written by the HMI: Visible=%s DockType=%s panels=%d' % (
    node.findtext('Visible'), node.findtext('DockType'), len(node.findall('Panels/Panel'))))
sys.exit(0 if node.findtext('Visible') == 'True' and node.findtext('DockType') == '1' else 1)
PY
registry="$XDG_CONFIG_HOME/VERAN/registry.ini"
panel=$(grep -a 'LastLoadedNavPanelID' "$registry" 2>/dev/null | head -1 | sed 's/.*=//')
echo "  remembered panel: ${panel:-none}"
grep -qi '3F1D6C2A-52B4-4E19-A8D7-0C5E9B41F052' <<<"$panel" || demo_fail "the HMI did not remember the demo panel"
mimic=$(grep -a 'LastLoadedMnemoID' "$registry" 2>/dev/null | head -1 | sed 's/.*=//')
echo "  mimic shown at the close: ${mimic:-none}"
grep -qi '6013CFDA-826D-4AD5-B902-40A1513F8A31' <<<"$mimic" ||
  demo_fail "the panel's button did not open the mimic Подстанция"
