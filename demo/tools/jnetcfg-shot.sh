# Runs inside a display: starts JNetCfg on the demo project, photographs its window on the local
# settings page and, after Down (the first station), on the station page, then closes it with Alt+X.
# Exit code 1 when the window does not show.
set -u
log="$DEMO_PROJECT/logs/JNetCfg.log"
shots="$DEMO_PROJECT/screenshots"
QT_QPA_PLATFORM=xcb VERAN_NO_MESSAGE_BOXES=1 "$BIN/JNetCfg" "$DEMO_PROJECT_FILE" >"$log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Настройка сетевого взаимодействия - " | head -1)
if [ -z "$wid" ]; then
  echo "  no JNetCfg window"; kill "$pid" 2>/dev/null; exit 1
fi
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true
import -window "$wid" "$shots/JNetCfg-first.png"
echo "  window: $(xdotool getwindowname "$wid")"
xdotool key Down
sleep 0.5
import -window "$wid" "$shots/JNetCfg-next.png"
xdotool key alt+x
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"; echo "  JNetCfg did not close on Alt+X"; exit 1
fi
exit 0
