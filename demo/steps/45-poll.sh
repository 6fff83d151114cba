# A client polls the demo passports through the client library and writes the set point once.
echo "polling the demo passports for $((DEMO_SECONDS / 2)) s (station:type:group:number=value):"
"$BIN/DemoPoll" "$DEMO_PROJECT_FILE" "$((DEMO_SECONDS / 2))" 0:1:1:1 0:1:1:2 0:1:1:3 0:1:1:4 "0:1:1:4=70" ||
  demo_fail "the demo passports were not all read, or the set point did not read back as written"
