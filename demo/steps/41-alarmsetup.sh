# The alarm configurator on the demo project. With a display it opens with
#   AlarmSetup <project file>
# Here it runs without one: the program starts and stops in order, then its window (in a small
# demo tool) shows the demo alarms in its tree, and a changed message template is saved to
# Alarms/Alarms.xml, which the alarm module loads at its next start.
echo "to open the alarm configurator on the demo project: $BIN/AlarmSetup $DEMO_PROJECT_FILE"
# The program's rights actions, as an installation registers them.
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/AlarmSetup" | sed 's/^/  /'
mkdir -p "$DEMO_PROJECT/logs"
VERAN_NO_MESSAGE_BOXES=1 "$BIN/AlarmSetup" "$DEMO_PROJECT_FILE" >"$DEMO_PROJECT/logs/AlarmSetup.log" 2>&1 &
alarmsetup_pid=$!
for _ in $(seq 1 100); do
  grep -q "AlarmSetup: started" "$DEMO_PROJECT/logs/AlarmSetup.log" 2>/dev/null && break
  kill -0 "$alarmsetup_pid" 2>/dev/null || break
  sleep 0.2
done
grep -q "AlarmSetup: started" "$DEMO_PROJECT/logs/AlarmSetup.log" 2>/dev/null ||
  demo_fail "the alarm configurator did not start (see logs/AlarmSetup.log)"
kill -TERM "$alarmsetup_pid" 2>/dev/null || true
wait "$alarmsetup_pid" 2>/dev/null || true
grep -a "AlarmSetup\|Zuzudaz" "$DEMO_PROJECT/logs/AlarmSetup.log" | sed 's/^\[[a-z]*\] /  /' | head -5 || true
VERAN_NO_MESSAGE_BOXES=1 "$BIN/DemoAlarmSetup" "$DEMO_PROJECT_FILE" "%t: %n = %v %m (задано в AlarmSetup)" |
  sed 's/^/  /' || demo_fail "the alarm configurator's window did not save the changed template"
grep -a -o "<VAU>.*</VAU>\|<Txt>[^<]*AlarmSetup[^<]*</Txt>" "$DEMO_PROJECT/Alarms/Alarms.xml" | head -2 | sed 's/^/  saved: /' || true
grep -a -q "<Txt>[^<]*задано в AlarmSetup[^<]*</Txt>" "$DEMO_PROJECT/Alarms/Alarms.xml" ||
  demo_fail "Alarms/Alarms.xml does not hold the template saved by the alarm configurator"
echo "  the alarm module loads this file at its next start (the next ./run-demo shows the new texts)"
