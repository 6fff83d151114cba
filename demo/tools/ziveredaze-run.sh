# Runs inside a display: starts Ziveredaze on the demo project, waits for its main window,
# photographs it into the demo project's screenshots/ and closes the program with SIGTERM, as the
# session's end does. Exit code 1 when the window did not come or the program did not end in order.
set -u
log="$DEMO_PROJECT/logs/Ziveredaze.log"
QT_QPA_PLATFORM=xcb VERAN_NO_MESSAGE_BOXES=1 "$BIN/Ziveredaze" "$DEMO_PROJECT_FILE" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do
  grep -q "Ziveredaze: started" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if ! grep -q "Ziveredaze: started" "$log" 2>/dev/null; then
  kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo "  the journals program did not start (see logs/Ziveredaze.log)"
  exit 1
fi
sleep 1
wid=$(xdotool search --onlyvisible --name "^Справочники и журналы - " 2>/dev/null | head -1)
if [ -n "$wid" ]; then
  import -window "$wid" "$DEMO_PROJECT/screenshots/Ziveredaze-program.png"
  echo "  program window: $(xdotool getwindowname "$wid")"
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || echo "  the journals program ended with exit code $rc"
exit "$rc"
