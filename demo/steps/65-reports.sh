# The report builder on the demo project: its templates folder gets the branch "Демонстрация"
# with the report "Сменный рапорт" (from yesterday 07:00 to today 07:00, a template showing the
# common information of the build, its algorithm in a branch with a period). With a display it
# opens with
#   JReports <project file>
# on that report. Here a demo tool opens its windows without one, forms the report and prints its
# text export (interval, build time, user, reliability, duration), and draws the windows to
# $DEMO_PROJECT/screenshots/JReports.png.
echo "to open the report builder on the demo project: $BIN/JReports $DEMO_PROJECT_FILE"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/JReports" | sed 's/^/  /'
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/screenshots"
VERAN_NO_MESSAGE_BOXES=1 "$BIN/DemoReports" "$DEMO_PROJECT_FILE" "$DEMO_PROJECT/screenshots/JReports.png" \
  2>"$DEMO_PROJECT/logs/DemoReports.log" | sed 's/^/  /' || echo "  the report builder's demo failed: $DEMO_PROJECT/logs/DemoReports.log"
