# The server serves the simulator's tags through TagCalc.so: the analog ramp and a discrete tag of
# the first device, read through the client library.
echo "polling the simulator's tags through the server (station:type:group:number=value):"
"$BIN/DemoPoll" "$DEMO_PROJECT_FILE" 3 0:224:0:1 0:224:0:4 || demo_fail "the simulator's tags were not read through the server"
