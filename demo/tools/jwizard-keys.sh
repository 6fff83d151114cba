# Runs inside a display: JWizard creates a second project in the demo folder, driven by key
# presses as a person would: the folder typed on the first page, Enter on every page, the
# administrator's password typed twice; each page is photographed. Exit code 1 when the wizard does
# not finish.
set -u
log="$DEMO_PROJECT/logs/JWizard.log"
shots="$DEMO_PROJECT/screenshots"
target="$DEMO_PROJECT/wizard-project"
QT_QPA_PLATFORM=xcb VERAN_NO_MESSAGE_BOXES=1 "$BIN/JWizard" >"$log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name "ВЕРАН - Мастер создания проектов" | head -1)
if [ -z "$wid" ]; then
  echo "  no wizard window"; kill "$pid" 2>/dev/null; exit 1
fi
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true
page() { sleep 0.7; import -window "$wid" "$shots/JWizard-page$1.png"; }
xdotool type --delay 20 "$target"
page 1
xdotool key Return
page 2
xdotool key Return
page 3
xdotool key Return
sleep 2
xdotool type --delay 20 "$DEMO_ADMIN_PASSWORD"
xdotool key Tab
xdotool type --delay 20 "$DEMO_ADMIN_PASSWORD"
page 4
xdotool key Return
page 5
xdotool key Return
sleep 3
page 6
xdotool key Return
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"; echo "  the wizard did not finish"; exit 1
fi
[ -f "$target/veran.vpr" ]
