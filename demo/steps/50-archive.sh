# The archive logger (server slot 2) has been recording the demo passports into Base/Archive.fdb
# while the client polled; read the last minutes back through the archive reader.
for _ in $(seq 1 50); do
  [ -f "$DEMO_PROJECT/Base/Archive.fdb" ] && break
  sleep 0.2
done
echo "archive logger lines of the server log:"
grep "tpr:" "$DEMO_PROJECT/logs/AcqServer.log" | sed 's/^\[[a-z]*\] /  /' | tail -5
sleep 2 # the writer stores its samples once a second
"$BIN/ArchiveDemoRead" "$DEMO_PROJECT_FILE" 3
echo "day tables of the archive database (GET_DAYS_STATS):"
isql-fb -q -user SYSDBA "$DEMO_PROJECT/Base/Archive.fdb" <<'SQL' | sed '/^$/d; s/^/  /'
SELECT WORK_DAY, FIRST_RECORD_MSEC, LAST_RECORD_MSEC, QUAN_RECORDS FROM GET_DAYS_STATS;
SQL
if [ -f "$DEMO_PROJECT/Base/Archive_r.fdb" ]; then
  echo "the reserve copy (Base/Archive_r.fdb), written beside the main one:"
  isql-fb -q -user SYSDBA "$DEMO_PROJECT/Base/Archive_r.fdb" <<'SQL' | sed '/^$/d; s/^/  /'
SELECT WORK_DAY, QUAN_RECORDS FROM GET_DAYS_STATS WHERE WORK_DAY IS NULL;
SQL
fi
