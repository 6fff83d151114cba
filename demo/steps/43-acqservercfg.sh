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
if [ -n "${DISPLAY:-}" ]; then
  DEMO_ADMIN_PASSWORD="$DEMO_ADMIN_PASSWORD" bash "$REPO/demo/tools/acqservercfg-keys.sh" ||
    echo "  the configurator demo did not finish"
else
  DEMO_ADMIN_PASSWORD="$DEMO_ADMIN_PASSWORD" xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$REPO/demo/tools/acqservercfg-keys.sh" ||
    echo "  the configurator demo did not finish"
fi
ls "$DEMO_PROJECT/screenshots/" | grep AcqServerCfg | sed 's/^/  screenshot: /'
