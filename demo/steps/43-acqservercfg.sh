# The server configurator on the demo project, on a display (xvfb-run when there is none): its
# main window lists the configuration "Имитатор"; a scripted Enter opens the configuration's device
# view, whose polling starts with Ctrl+P; the windows are photographed into the demo project's
# screenshots/; "Перезапуск сервера" restarts the demo server (its control port must be the default
# one, 25922) with the demo administrator's password, and the program is closed with Esc and F10,
# as a person would.
echo "to open the server configurator on the demo project: $BIN/AcqServerCfg $DEMO_PROJECT_FILE"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/AcqServerCfg" | sed 's/^/  /'
mkdir -p "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs"
# The configurator reaches the server on the default control port: the password goes there only
# when the demo server holds that port (its newest control-port line of the log opened it).
restart_password="$DEMO_ADMIN_PASSWORD"
if [ "$DEMO_CONTROL_PORT" != 25922 ] ||
   ! grep "Порт управления" "$DEMO_PROJECT/logs/AcqServer.log" | tail -1 | grep -q "127.0.0.1:25922$"; then
  demo_fail "the demo server does not hold the control port 25922: the configurator's restart is left out"
  restart_password=""
fi
if [ -n "${DISPLAY:-}" ]; then
  DEMO_ADMIN_PASSWORD="$restart_password" bash "$REPO/demo/tools/acqservercfg-keys.sh" ||
    demo_fail "the configurator demo did not finish"
else
  DEMO_ADMIN_PASSWORD="$restart_password" xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$REPO/demo/tools/acqservercfg-keys.sh" ||
    demo_fail "the configurator demo did not finish"
fi
ls "$DEMO_PROJECT/screenshots/" | grep AcqServerCfg | sed 's/^/  screenshot: /'
