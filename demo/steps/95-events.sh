# What the acquisition server recorded in the events databases (its stop is recorded when the demo
# ends and shows on the next run).
events_rows() {
  local db="$1"
  [ -f "$db" ] || { echo "  (no database $db yet)"; return; }
  isql-fb -q -ch WIN1251 -user SYSDBA "$db" <<'SQL' | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/ *$//; s/^/  /'
SET HEADING OFF;
SELECT FIRST 8 CAST(e.NUMBER AS VARCHAR(6)) || '  ' || e.EVENT_DATE_UTC || ' ' ||
  SUBSTRING(CAST(e.EVENT_TIME_UTC AS VARCHAR(13)) FROM 1 FOR 8) || ' UTC  ' || TRIM(g.GROUP_NAME) || ': ' ||
  CAST(e.EVENT_TEXT AS VARCHAR(100))
FROM LIST_EVENTS e JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID
WHERE g.GROUP_NAME IN ('STARTSTOPGROUP', 'ACQSERVERGROUP') ORDER BY e.NUMBER DESC;
SELECT 'events in ' || RDB$GET_CONTEXT('SYSTEM', 'DB_NAME') || ': ' || COUNT(*) FROM LIST_EVENTS;
SQL
}
for _ in $(seq 1 25); do
  [ -f "$DEMO_PROJECT/Base/Events.fdb" ] && break
  sleep 0.2
done
echo "newest events of the acquisition server (main database):"
events_rows "$DEMO_PROJECT/Base/Events.fdb"
echo "reserve database:"
events_rows "$DEMO_PROJECT/Base/Events_R.fdb" | tail -1
