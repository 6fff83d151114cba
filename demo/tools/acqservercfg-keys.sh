# Runs inside a display: starts AcqServerCfg on the demo project, opens the device view of its
# first configuration with Enter, takes the screenshots, closes the program with Esc and F10.
set -u
log="$DEMO_PROJECT/logs/AcqServerCfg.log"
shots="$DEMO_PROJECT/screenshots"
QT_QPA_PLATFORM=xcb VERAN_NO_MESSAGE_BOXES=1 "$BIN/AcqServerCfg" "$DEMO_PROJECT_FILE" nosplash >"$log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Настройка сервера доступа к данным" | head -1)
if [ -z "$wid" ]; then
  echo "  no configurator window"; kill "$pid" 2>/dev/null; exit 1
fi
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true
import -window "$wid" "$shots/AcqServerCfg-main.png"
echo "  main window: $(xdotool getwindowname "$wid")"
xdotool key --window "$wid" Return
view=$(timeout 30 xdotool search --sync --onlyvisible --name "Конфигурация \"" | head -1)
if [ -n "$view" ]; then
  sleep 1
  xdotool windowfocus --sync "$view" 2>/dev/null || true
  xdotool key --window "$view" Down
  sleep 0.5
  import -window "$view" "$shots/AcqServerCfg-deviceview.png"
  echo "  device view: $(xdotool getwindowname "$view")"
  xdotool key --window "$view" Escape
  sleep 1
fi
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Настройка сервера доступа к данным" | head -1)
[ -n "$wid" ] && xdotool key --window "$wid" F10
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  echo "  the configurator did not close; stopped"
  kill -TERM "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null
  exit 1
fi
wait "$pid"
echo "  AcqServerCfg closed (exit code $?)"
