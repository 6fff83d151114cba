# Metering in the journals: controller, metering-point and consumer journals with the metering field
# types (the demo controller of the maker's kind, two metering points under it, a consumer, readings
# of the last four months and the controller's poll-state row), made once; the points' readings
# column printed in the analysis modes 1 to 5, their ratios and the controller's poll state; the
# poll module's MODS.ini entry of the meter-polling step written again through the settings' rule.
if "$BIN/DemoJournalRecords" "$DEMO_PROJECT_FILE" --metering | sed 's/^/  /'; then :; else demo_fail "journal metering"; fi
