# The report builder's switchings and event list on the demo project: the report "Переключения и
# события" (branch "Демонстрация") lists the switchings of PUMP_ON ("Насос включен", "Насос
# выключен", the rows marked red) and today's events of the groups STARTSTOPGROUP and
# ACQSERVERGROUP in their groups' style (and the interval powers of the last two hours when the
# demo controller has a metering point); it is formed without a display and its text export printed.
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
VERAN_NO_MESSAGE_BOXES=1 QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$BIN/DemoReportEvents" "$DEMO_PROJECT_FILE" "$DEMO_PROJECT/screenshots/JReports-events.txt" \
  2>"$DEMO_PROJECT/logs/DemoReportEvents.log" | sed 's/^/  /' ||
  demo_fail "the report of switchings and events: $DEMO_PROJECT/logs/DemoReportEvents.log"
