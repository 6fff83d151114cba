# The event viewer's exports on the demo project: today's events of the acquisition server written
# to Events.xlsx (a sheet of the groups and one of the events in their groups' colours and icons)
# and the report of events printed to a PDF file, both in the demo project.
"$BIN/DemoRegistry" 'Software\VERAN\RazuriDeve\GroupCheck' Grp0 STARTSTOPGROUP
"$BIN/DemoRegistry" 'Software\VERAN\RazuriDeve\GroupCheck' Grp1 ACQSERVERGROUP
# The export asks before it replaces a file: the demo writes its files afresh on every run.
rm -f "$DEMO_PROJECT/Events.xlsx" "$DEMO_PROJECT/EventsReport.pdf"
VERAN_NO_MESSAGE_BOXES=1 "$BIN/DemoEventExports" "$DEMO_PROJECT_FILE" "$DEMO_PROJECT/Events.xlsx" \
  "$DEMO_PROJECT/EventsReport.pdf" 2>"$DEMO_PROJECT/logs/DemoEventExports.log" ||
  { demo_fail "the event exports failed"; sed 's/^/    /' "$DEMO_PROJECT/logs/DemoEventExports.log"; }
