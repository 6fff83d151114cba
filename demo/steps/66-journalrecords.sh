# The journal record core: the journal "Оперативный журнал смены" with a field of every type, a
# reference book with icons and colours, records of each kind of value and two attached files,
# printed as the field family reads them.
if "$BIN/DemoJournalRecords" "$DEMO_PROJECT_FILE" | sed 's/^/  /'; then :; else demo_fail "journal records"; fi
