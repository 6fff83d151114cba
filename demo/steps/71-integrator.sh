# The launcher on the demo project, on a display (xvfb-run when there is none): its window is
# photographed on the "Проект" and "Настройки" pages. It registers the project file type in the
# demo's data folder.
echo "to open the launcher on the demo project: $BIN/Integrator $DEMO_PROJECT_FILE"
mkdir -p "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs" "$DEMO_PROJECT/.local/share"
if [ -n "${DISPLAY:-}" ]; then
  XDG_DATA_HOME="$DEMO_PROJECT/.local/share" bash "$REPO/demo/tools/integrator-shot.sh" ||
    demo_fail "the launcher did not show its window"
else
  XDG_DATA_HOME="$DEMO_PROJECT/.local/share" xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$REPO/demo/tools/integrator-shot.sh" || demo_fail "the launcher did not show its window"
fi
ls "$DEMO_PROJECT/.local/share/applications" "$DEMO_PROJECT/.local/share/mime/packages" 2>/dev/null |
  grep -i veran | sed 's/^/  registered: /'
ls "$DEMO_PROJECT/screenshots/" | grep Integrator | sed 's/^/  screenshot: /'
