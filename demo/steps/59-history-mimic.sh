# The demo mimic gets a historical trend of two demo passports (a chart frame following the current
# time) and a button that opens the same trend in its own window; the HMI step shows them.
"$BIN/DemoHistoryTrend" --mimic "$DEMO_PROJECT/JVision/Mnemos/EE6A27F3-0CAD-4A94-9FEA-716812EE73A8.xml"
