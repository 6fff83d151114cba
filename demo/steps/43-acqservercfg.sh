# The server configurator on the demo project, on a display (xvfb-run when there is none): its
# main window lists the configuration "Имитатор"; a scripted Enter opens the configuration's device
# view; both windows are photographed into the demo project's screenshots/ and the program is
# closed with Esc and F10, as a person would.
echo "to open the server configurator on the demo project: $BIN/AcqServerCfg $DEMO_PROJECT_FILE"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/AcqServerCfg" | sed 's/^/  /'
mkdir -p "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs"
if [ -n "${DISPLAY:-}" ]; then
  bash "$REPO/demo/tools/acqservercfg-keys.sh" || echo "  the configurator demo did not finish"
else
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$REPO/demo/tools/acqservercfg-keys.sh" ||
    echo "  the configurator demo did not finish"
fi
ls "$DEMO_PROJECT/screenshots/" | grep AcqServerCfg | sed 's/^/  screenshot: /'
