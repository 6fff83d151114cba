# Nothing recorded is lost when the events server dies: two client processes record 400 events
# each from 4 threads while the demo kills the project's events server (SIGKILL). The clients
# (and the acquisition server) find a new one and send again what was not answered; every event
# reported as recorded is in the main database, once.
durable_dir="$DEMO_PROJECT/logs/durability"
rm -rf "$durable_dir" && mkdir -p "$durable_dir"
durable_pids=()
durable_run=$(date +%s)
for who in first second; do
  "$BIN/EventsTestClient" "$DEMO_PROJECT_FILE" DEMODURABILITY 400 "$who-$durable_run" threads=4 \
    "acks=$durable_dir/$who.acks" >"$durable_dir/$who.log" 2>&1 &
  durable_pids+=($!)
done
sleep 0.8
killed=""
for lock in "$(veran_runtime_folder)"/jevents-*.sock.lock; do
  pid=$(head -1 "$lock" 2>/dev/null || true)
  [ -n "$pid" ] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "${lock%.lock}" || continue
  kill -KILL "$pid" && killed="$pid"
done
for pid in "${durable_pids[@]}"; do wait "$pid" || true; done
echo "events server killed (pid ${killed:-none found}) while two clients recorded"
acked=0
for who in first second; do
  n=$(grep -c . "$durable_dir/$who.acks" || true)
  echo "  $who: ${n:-0} of 400 reported as recorded"
  acked=$((acked + ${n:-0}))
done
stored=$(isql-fb -q -user SYSDBA "$DEMO_PROJECT/Base/Events.fdb" <<SQL | sed '/^$/d; s/^ *//; s/ *$//'
SET HEADING OFF;
SELECT COUNT(*) || ' ' || COUNT(DISTINCT EVENT_TEXT)
FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'first-$durable_run ' OR EVENT_TEXT STARTING WITH 'second-$durable_run ';
SQL
)
echo "  in the main database: ${stored%% *} of these events, ${stored##* } distinct texts"
# Every acknowledged event stands in the database, and none twice.
[ -n "$killed" ] || demo_fail "no events server was found to kill"
[ "${stored%% *}" = "${stored##* }" ] && [ "${stored%% *}" -ge "$acked" ] 2>/dev/null ||
  demo_fail "$acked events were reported as recorded, the database holds ${stored:-none} (count, distinct)"
