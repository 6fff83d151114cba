# What the acquisition server recorded in the events databases (its stop is recorded when the demo
# ends and shows on the next run).
events_rows() {
  local db="$1" group="$2" count="$3"
  [ -f "$db" ] || { echo "  (no database $db yet)"; return; }
  isql-fb -q -ch WIN1251 -user SYSDBA "$db" <<SQL | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/ *$//; s/^/  /'
SET HEADING OFF;
SELECT FIRST $count CAST(e.NUMBER AS VARCHAR(6)) || '  ' || e.EVENT_DATE_UTC || ' ' ||
  SUBSTRING(CAST(e.EVENT_TIME_UTC AS VARCHAR(13)) FROM 1 FOR 8) || ' UTC  ' ||
  SUBSTRING(e.EVENT_TEXT FROM 1 FOR 100)
FROM LIST_EVENTS e JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID
WHERE g.GROUP_NAME = '$group' ORDER BY e.NUMBER DESC;
SQL
}
events_count() {
  [ -f "$1" ] || return 0
  echo "SET HEADING OFF; SELECT COUNT(*) FROM LIST_EVENTS;" | isql-fb -q -user SYSDBA "$1" | tr -d ' \n'
}
for _ in $(seq 1 25); do
  [ -f "$DEMO_PROJECT/Base/Events.fdb" ] && break
  sleep 0.2
done
echo "STARTSTOPGROUP (start and stop of the acquisition server), newest first:"
starts=$(events_rows "$DEMO_PROJECT/Base/Events.fdb" STARTSTOPGROUP 4)
echo "$starts"
grep -q "Сервер запущен" <<<"$starts" || demo_fail "the server's start is not in the events database"
echo "ACQSERVERGROUP (its log), newest first:"
events_rows "$DEMO_PROJECT/Base/Events.fdb" ACQSERVERGROUP 5
echo "events in the main database: $(events_count "$DEMO_PROJECT/Base/Events.fdb"), in the reserve database: $(events_count "$DEMO_PROJECT/Base/Events_R.fdb")"
