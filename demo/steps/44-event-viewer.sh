# The event viewer on the demo project: today's start and stop events of the acquisition server
# (STARTSTOPGROUP) and its log lines (ACQSERVERGROUP), read from the events database; follow mode
# and "О программе" are in its window. With a display the window opens there and stays for the
# rest of the demo; without one it runs off screen and its log says what it shows.
"$BIN/DemoRegistry" 'Software\VERAN\RazuriDeve\GroupCheck' Grp0 STARTSTOPGROUP
"$BIN/DemoRegistry" 'Software\VERAN\RazuriDeve\GroupCheck' Grp1 ACQSERVERGROUP
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${DEMO_OFFSCREEN:-}" != 1 ]; then
  demo_background JEvents env -u QT_QPA_PLATFORM "$BIN/JEvents" "$DEMO_PROJECT_FILE"
else
  demo_background JEvents "$BIN/JEvents" "$DEMO_PROJECT_FILE"
fi
for _ in $(seq 1 100); do
  grep -q "окно открыто" "$DEMO_PROJECT/logs/JEvents.log" 2>/dev/null && break
  sleep 0.2
done
echo "JEvents log ($DEMO_PROJECT/logs/JEvents.log):"
grep -v "^QStandardPaths\|^This plugin" "$DEMO_PROJECT/logs/JEvents.log" | sed 's/^\[[a-z]*\] /  /'
grep -q "окно открыто" "$DEMO_PROJECT/logs/JEvents.log" || demo_fail "the event viewer's window did not open"
