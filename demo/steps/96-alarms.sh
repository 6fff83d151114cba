# The alarms and messages that the alarm module recorded in the events database.
alarm_rows() {
  local db="$1"
  [ -f "$db" ] || { echo "  (no database $db yet)"; return; }
  isql-fb -q -ch WIN1251 -user SYSDBA "$db" <<'SQL' | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/ *$//; s/^/  /'
SET HEADING OFF;
SELECT FIRST 10 CAST(e.NUMBER AS VARCHAR(6)) || '  ' || SUBSTRING(CAST(e.EVENT_TIME_UTC AS VARCHAR(13)) FROM 1 FOR 8) ||
  ' UTC  ' || TRIM(g.GROUP_NAME) || ' type ' || CAST(e.EVENT_TYPE AS VARCHAR(2)) || ': ' ||
  CAST(e.EVENT_TEXT AS VARCHAR(100))
FROM LIST_EVENTS e JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID
WHERE UPPER(g.GROUP_NAME) IN ('ALARMS', 'MESSAGES') ORDER BY e.NUMBER DESC;
SELECT 'alarms and messages: ' || COUNT(*) FROM LIST_EVENTS e JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID
WHERE UPPER(g.GROUP_NAME) IN ('ALARMS', 'MESSAGES');
SQL
}
echo "newest alarms and messages of the alarm module (main events database):"
alarm_rows "$DEMO_PROJECT/Base/Events.fdb"
grep -a "Alarms" "$DEMO_PROJECT/logs/AcqServer.log" | sed 's/^\[[a-z]*\] /  /' | head -5 || true
