# The events database of the demo project has a reserve database that the events server writes too,
# so that the viewer's settings mode has data for its tools (synchronisation of the main and the
# reserve database, per-day statistics, clearing). Here: the events of each UTC day in both
# databases; with a display the viewer opens in settings mode ("JEvents <project> -config"), where
# the pop-up menu of the database offers those tools.
events_days() {
  [ -f "$1" ] || { echo "  (no database $1 yet)"; return; }
  isql-fb -q -user SYSDBA "$1" <<'SQL' | sed '/^$/d; s/ *$//; s/^/  /'
SET HEADING OFF;
SELECT EVENT_DATE_UTC || '  ' || COUNT(*) FROM LIST_EVENTS GROUP BY EVENT_DATE_UTC ORDER BY EVENT_DATE_UTC;
SQL
}
echo "events per UTC day in the main database:"
events_days "$DEMO_PROJECT/Base/Events.fdb"
echo "events per UTC day in the reserve database:"
events_days "$DEMO_PROJECT/Base/Events_R.fdb"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${DEMO_OFFSCREEN:-}" != 1 ]; then
  demo_background JEventsConfig env -u QT_QPA_PLATFORM "$BIN/JEvents" "$DEMO_PROJECT_FILE" -config
  echo "the event viewer is open in settings mode (JEvents $DEMO_PROJECT_FILE -config)"
else
  echo "with a display the event viewer opens here in settings mode: JEvents $DEMO_PROJECT_FILE -config"
fi
