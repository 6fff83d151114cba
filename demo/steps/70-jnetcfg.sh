# The network configurator on the demo project's station list, on a display (xvfb-run when there is
# none): the window is photographed on its first two tree items and closed with Alt+X.
echo "to open the network configurator on the demo project: $BIN/JNetCfg $DEMO_PROJECT_FILE"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/JNetCfg" | sed 's/^/  /'
mkdir -p "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs"
if [ -n "${DISPLAY:-}" ]; then
  bash "$REPO/demo/tools/jnetcfg-shot.sh" || demo_fail "the network configurator did not show its window"
else
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$REPO/demo/tools/jnetcfg-shot.sh" ||
    demo_fail "the network configurator did not show its window"
fi
ls "$DEMO_PROJECT/screenshots/" | grep JNetCfg | sed 's/^/  screenshot: /'
