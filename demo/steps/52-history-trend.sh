# The historical trend of the History package on the archive the logger has been filling: two demo
# passports over the last minutes, drawn by the trend's chart frame and by its own window; and a
# history label with the average of T_WATER over the current hour. The trend's export writes the
# shown panel to History/Exported/ of the demo project (.xlsx) and lists its sheets.
"$BIN/DemoHistoryTrend" "$DEMO_PROJECT_FILE" "$DEMO_PROJECT" 3
