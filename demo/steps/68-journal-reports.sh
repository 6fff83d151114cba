# The report sources over the dispatcher's journals: the demo journal database gets the journal
# "Оперативный журнал" (moment, event, a reference to T_WATER) with four records of the last day;
# the demo branch gets the report "Журнал смены" with a band of those records and the temperature
# nearest to the report's end, and the last event before the end. Formed, its text export printed.
VERAN_NO_MESSAGE_BOXES=1 "$BIN/DemoJournalReports" "$DEMO_PROJECT_FILE" "$ARCH_GUID" \
  2>"$DEMO_PROJECT/logs/DemoJournalReports.log" | sed 's/^/  /' ||
  demo_fail "journal report (see $DEMO_PROJECT/logs/DemoJournalReports.log)"
