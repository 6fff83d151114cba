# Runs inside a display: starts AcqServerCfg on the demo project, opens the device view of its
# first configuration with Enter, starts its polling (Ctrl+P), takes the screenshots, restarts the
# demo server through "Перезапуск сервера" with the demo administrator's password, and closes the
# program with Esc and F10.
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
  # The first device's first group shows its tags; Ctrl+P starts the driver process and the
  # polling of the visible tags.
  xdotool key --window "$view" Up Right Down
  sleep 0.5
  xdotool key --window "$view" ctrl+p
  sleep 2
  import -window "$view" "$shots/AcqServerCfg-polling.png"
  echo "  device view polling: screenshot AcqServerCfg-polling.png"
  xdotool key --window "$view" ctrl+s
  sleep 0.5
  xdotool key --window "$view" Escape
  sleep 1
  # "Выход" (F10) when Esc did not reach the view.
  if xdotool search --onlyvisible --name "Конфигурация \"" >/dev/null 2>&1; then
    xdotool key --window "$view" F10 2>/dev/null
    sleep 1
  fi
fi
# "Перезапуск сервера" from the main window's "Сервис" menu, the password typed as a person would.
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Настройка сервера доступа к данным" | head -1)
if [ -n "$wid" ] && [ -n "${DEMO_ADMIN_PASSWORD:-}" ]; then
  starts=$(grep -c "Сервер запущен" "$DEMO_PROJECT/logs/AcqServer.log" 2>/dev/null || echo 0)
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The menu bar: "Файл", "Конфигурации", "Сервис"; the third opens with a click on its title.
  # A loaded machine may open the menu late: the click is tried again while no box has opened.
  box=""
  for _ in 1 2 3; do
    xdotool mousemove --window "$wid" "${DEMO_SERVICE_MENU_X:-190}" 12 click 1
    sleep 1
    xdotool key Down Return
    box=$(timeout 8 xdotool search --sync --onlyvisible --name "Перезапуск сервера" | head -1)
    [ -n "$box" ] && break
    xdotool key Escape 2>/dev/null || true
  done
  if [ -n "$box" ]; then
    xdotool type --window "$box" --delay 20 "$DEMO_ADMIN_PASSWORD"
    xdotool key --window "$box" Return
    for _ in $(seq 1 100); do
      now=$(grep -c "Сервер запущен" "$DEMO_PROJECT/logs/AcqServer.log" 2>/dev/null || echo 0)
      [ "$now" -gt "$starts" ] && break
      sleep 0.3
    done
    echo "  the server's restart (AcqServer.log):"
    tail -n 40 "$DEMO_PROJECT/logs/AcqServer.log" | grep -E "Перезапуск|перезапуск|RESTART|остановлен|Сервер запущен" |
      tail -n 6 | sed 's/^\[[a-z]*\] /    /'
  else
    echo "  the restart command's password box did not open"
  fi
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
