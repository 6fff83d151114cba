# The journals program Ziveredaze on the demo project, on a display (xvfb-run when there is none),
# logged in as the demo administrator: the program itself starts, shows its main window and is
# closed by SIGTERM as by a person; then its main window (in a small demo tool) opens the record
# core's demo journal with its records, a filter switched on narrows them, one record is added to
# the journal "Подстанции" through the value-list editor and printed here with isql-fb, and the
# window is photographed in work and in setup mode into the demo project's screenshots/.
echo "to open the journals program on the demo project: $BIN/Ziveredaze $DEMO_PROJECT_FILE"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/Ziveredaze" | sed 's/^/  /'
mkdir -p "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs"
if [ -n "${DISPLAY:-}" ]; then
  bash "$REPO/demo/tools/ziveredaze-run.sh" || demo_fail "the journals program did not run on the demo project"
else
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$REPO/demo/tools/ziveredaze-run.sh" ||
    demo_fail "the journals program did not run on the demo project"
fi
grep -a "Ziveredaze:" "$DEMO_PROJECT/logs/Ziveredaze.log" | sed 's/^\[[a-z]*\] /  /' | head -3 || true
# The same main window driven by the demo tool.
if VERAN_NO_MESSAGE_BOXES=1 DEMO_ADMIN_NAME="$DEMO_ADMIN_NAME" \
   "$BIN/DemoZiveredaze" "$DEMO_PROJECT_FILE" "$DEMO_PROJECT/screenshots" | sed 's/^/  /'; then :; else
  demo_fail "the journals program's window did not reach every step"
fi
# The new record as the database holds it: its id and author (texts of the database in
# windows-1251), then its values (the record blob, UTF-8).
new_record() {
  isql-fb -q -user SYSDBA "$DEMO_PROJECT/Base/Ziveredaze.fdb" <<SQL
SET LIST ON;
SET BLOB ALL;
SELECT FIRST 1 R.ID, R.USER_NAME, R.XML_ATTRIBUTES FROM DOC_RECORDS R JOIN DOC_TYPES T ON T.ID = R.ID_DOC_TYPE
  WHERE T.NAME = x'CFEEE4F1F2E0EDF6E8E8' ORDER BY R.ID DESC;
SQL
}
new_record | grep -a -E '^(ID|USER_NAME) ' | iconv -f CP1251 -t UTF-8 | sed 's/^/  /'
new_record | grep -a '<' | sed 's/^/  XML_ATTRIBUTES: /'
# Start and close of the program in the events group DISPATCHER_START_STOP.
isql-fb -q -user SYSDBA "$DEMO_PROJECT/Base/Events.fdb" <<'SQL' | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/^/  /' | tail -4
SET LIST ON;
SELECT E.EVENT_TEXT FROM LIST_EVENTS E JOIN GROUPS_LIST G ON G.GROUP_ID = E.GROUP_ID
  WHERE G.GROUP_NAME = 'DISPATCHER_START_STOP' ORDER BY E.NUMBER;
SQL
ls "$DEMO_PROJECT/screenshots/" | grep Ziveredaze | sed 's/^/  screenshot: /'
