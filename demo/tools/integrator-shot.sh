# Runs inside a display: starts the launcher on the demo project, photographs its window on the
# "Проект" page and, after a click on the "Настройки" tab, on that page, then ends it with SIGTERM
# (the window closes in its own order and keeps the recent list). Exit code 1 when it does not show.
set -u
log="$DEMO_PROJECT/logs/Integrator.log"
shots="$DEMO_PROJECT/screenshots"
QT_QPA_PLATFORM=xcb VERAN_NO_MESSAGE_BOXES=1 "$BIN/Integrator" "$DEMO_PROJECT_FILE" >"$log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name "ВЕРАН Интегратор - " | head -1)
if [ -z "$wid" ]; then
  echo "  no launcher window"; kill "$pid" 2>/dev/null; exit 1
fi
sleep 1
import -window "$wid" "$shots/Integrator-project.png"
echo "  window: $(xdotool getwindowname "$wid")"
# The tabs stand on the left, one under the other; the second is "Настройки".
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --window "$wid" 14 170 click 1
sleep 0.5
import -window "$wid" "$shots/Integrator-settings.png"
kill -TERM "$pid"
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; echo "  the launcher did not end on SIGTERM"; exit 1; }
exit 0
