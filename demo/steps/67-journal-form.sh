# The designed record form of the demo journal: its FORM_EDIT layout (written once as the form
# designer writes it) built headless, its bound controls and tab order, and the record XML that an
# edit of one field gives (every other value of the record kept).
if "$BIN/DemoJournalRecords" "$DEMO_PROJECT_FILE" --form | sed 's/^/  /'; then :; else demo_fail "journal record form"; fi
