# The telemeasurement chart (Tlm.so) of the test fixture, drawn under the fake host until the
# HMI's work mode shows it on a mimic: markers of each shape, the navigation panel, live button.
mkdir -p "$DEMO_PROJECT/logs" "$DEMO_PROJECT/Telemeasurement"
rc=0
"$BIN/Tlm_test" --gtest_filter='TlmWindow.ScreenshotsOfTheChart*' >"$DEMO_PROJECT/logs/Tlm.log" 2>&1 || rc=$?
if [ "$rc" -eq 0 ] && [ -f "$BUILD_DIR/screenshots/Tlm_chart.png" ]; then
  cp "$BUILD_DIR/screenshots/Tlm_chart.png" "$BUILD_DIR/screenshots/Tlm_navigation.png" "$DEMO_PROJECT/Telemeasurement/"
  echo "  telemeasurement chart: $DEMO_PROJECT/Telemeasurement/Tlm_chart.png"
else
  demo_fail "telemeasurement chart not drawn (exit code $rc, see logs/Tlm.log)"
fi
