# The demo mimic gets a historical trend of two demo passports (a chart frame following the current
# time), a button that opens the same trend in its own window and a live trend of three demo
# passports; the HMI step shows them. Until it does, the live trend is drawn here on the server's
# values of a few seconds.
"$BIN/DemoHistoryTrend" --mimic "$DEMO_PROJECT/JVision/Mnemos/EE6A27F3-0CAD-4A94-9FEA-716812EE73A8.xml"
"$BIN/DemoHistoryTrend" --live "$DEMO_PROJECT_FILE" "$DEMO_PROJECT" 12
