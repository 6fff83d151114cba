# Runs inside a display: starts AcqServerCfg on the demo project, opens the device view of its
# first configuration with Enter, starts its polling (Ctrl+P), takes the screenshots, restarts the
# demo server through "Перезапуск сервера" with the demo administrator's password, and closes the
# program with Esc and F10. Keys go to the focused window as a keyboard's do (a window that closes
# on a key press is not sent its release). Exit code 1 when a step does not reach its window.
set -u
# Waits until no visible window has the name (at most 10 s); false when one still has.
gone() {
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}
# The visible window whose whole name is the text (waits at most 5 s); empty when none shows.
# Every window is asked for its name: a popup menu carries its name only as _NET_WM_NAME, which
# xdotool's search by name does not read.
window_named() {
  local w
  for _ in $(seq 1 25); do
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return 0; }
    done
    sleep 0.2
  done
}
# Gives the window the keyboard focus, then types the keys.
keys_to() {
  local w="$1"; shift
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  xdotool key "$@"
}
failed=0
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
keys_to "$wid" Return
view=$(timeout 30 xdotool search --sync --onlyvisible --name "Конфигурация \"" | head -1)
if [ -n "$view" ]; then
  sleep 1
  keys_to "$view" Down
  sleep 0.5
  import -window "$view" "$shots/AcqServerCfg-deviceview.png"
  echo "  device view: $(xdotool getwindowname "$view")"
  # The first device's first group shows its tags; Ctrl+P starts the driver process and the
  # polling of the visible tags.
  keys_to "$view" Up Right Down
  sleep 0.5
  keys_to "$view" ctrl+p
  sleep 2
  import -window "$view" "$shots/AcqServerCfg-polling.png"
  echo "  device view polling: screenshot AcqServerCfg-polling.png"
  keys_to "$view" ctrl+s
  sleep 0.5
  keys_to "$view" Escape
  # "Выход" (F10) when Esc did not close the view.
  if ! gone "Конфигурация \""; then
    keys_to "$view" F10
    gone "Конфигурация \"" || { echo "  the device view did not close"; failed=1; }
  fi
else
  echo "  no device view opened"; failed=1
fi
# "Перезапуск сервера" from the main window's "Сервис" menu, the password typed as a person would.
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Настройка сервера доступа к данным" | head -1)
if [ -n "$wid" ] && [ -n "${DEMO_ADMIN_PASSWORD:-}" ]; then
  starts=$(grep -c "Сервер запущен" "$DEMO_PROJECT/logs/AcqServer.log" 2>/dev/null || true)
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  # The menu bar: "Файл", "Конфигурации", "Сервис"; the third opens with a click on its title,
  # and its first command is chosen once its list shows (a popup named as the program). A loaded
  # machine may open the menu late: the click is tried again while none shows.
  box=""
  for _ in 1 2 3; do
    xdotool mousemove --window "$wid" "${DEMO_SERVICE_MENU_X:-190}" 12 click 1
    menu=$(window_named "Конфигуратор СДД")
    if [ -z "$menu" ]; then
      keys_to "$wid" Escape
      continue
    fi
    xdotool key Down Return
    box=$(timeout 8 xdotool search --sync --onlyvisible --name "Перезапуск сервера" | head -1)
    [ -n "$box" ] && break
  done
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool type --delay 20 "$DEMO_ADMIN_PASSWORD"
    xdotool key Return
    gone "Перезапуск сервера" || { echo "  the password box did not close"; failed=1; }
    for _ in $(seq 1 100); do
      now=$(grep -c "Сервер запущен" "$DEMO_PROJECT/logs/AcqServer.log" 2>/dev/null || true)
      [ "${now:-0}" -gt "${starts:-0}" ] && break
      sleep 0.3
    done
    echo "  the server's restart (AcqServer.log):"
    tail -n 40 "$DEMO_PROJECT/logs/AcqServer.log" | grep -E "Перезапуск|перезапуск|RESTART|остановлен|Сервер запущен" |
      tail -n 6 | sed 's/^\[[a-z]*\] /    /'
    [ "${now:-0}" -gt "${starts:-0}" ] || { echo "  the server did not start again"; failed=1; }
  else
    echo "  the restart command's password box did not open"; failed=1
  fi
fi
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Настройка сервера доступа к данным" | head -1)
[ -n "$wid" ] && keys_to "$wid" F10
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  import -window root "$shots/AcqServerCfg-not-closed.png"
  echo "  the configurator did not close on F10 (screenshot AcqServerCfg-not-closed.png); stopped"
  kill -TERM "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null
  exit 1
fi
wait "$pid"
rc=$?
echo "  AcqServerCfg closed (exit code $rc)"
[ "$rc" -eq 0 ] || failed=1
exit "$failed"
