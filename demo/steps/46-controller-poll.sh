# The simulated controller's parameters through the server beside the local passports: level,
# valve, and the flow set point written once as 10: it reads back as 10 (scale 10: the controller
# holds 1.0).
echo "polling the controller passports for 4 s (station:type:group:number=value):"
"$BIN/DemoPoll" "$DEMO_PROJECT_FILE" 4 0:222:1:1 0:222:1:2 0:223:1:4 0:222:1:3 "0:222:1:3=10" ||
  demo_fail "the controller's passports were not all read, or its flow set point did not read back as written"
