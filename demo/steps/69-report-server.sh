# The report builder as a server for a client (the HMI's report button drives it so): a small demo
# client starts "JReports /Automation", forms "Сменный рапорт" without asking its interval and
# exports it to .xlsx and .txt under the project's "JReports/Results"; the text is printed.
mkdir -p "$DEMO_PROJECT/logs"
VERAN_NO_MESSAGE_BOXES=1 QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$BIN/DemoReportsClient" "$DEMO_PROJECT_FILE" "{5E0C1B2A-64D7-4C3B-9A21-7F3E2D1C0B64}" \
  2>"$DEMO_PROJECT/logs/DemoReportsClient.log" | sed 's/^/  /' ||
  demo_fail "the report server's client: $DEMO_PROJECT/logs/DemoReportsClient.log"
