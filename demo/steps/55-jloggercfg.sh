# The archive configurator on the demo project. With a display it opens with
#   JLoggerCfg <project file>
# Here a small demo tool opens its window without one: the database tree with "Архив котельной"
# and its three parameters on the "Параметры" page, and the day statistics of that database with
# the samples the server has written today; both are grabbed to PNG files.
echo "to open the archive configurator on the demo project: $BIN/JLoggerCfg $DEMO_PROJECT_FILE"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/JLoggerCfg" | sed 's/^/  /'
mkdir -p "$DEMO_PROJECT/screenshots"
VERAN_NO_MESSAGE_BOXES=1 "$BIN/DemoJLoggerCfg" "$DEMO_PROJECT_FILE" "$DEMO_PROJECT/screenshots" | sed 's/^/  /' ||
  demo_fail "the archive configurator's window did not show the demo archive"
echo "  screenshots: $DEMO_PROJECT/screenshots/JLoggerCfg-params.png, JLoggerCfg-stats.png"
