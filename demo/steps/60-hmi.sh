# The HMI's program folder: JVision beside its libraries, its packages in JVisionPackages/, its
# rights actions registered by the rights step. The HMI opens no project yet (work mode to come):
# its start binds every library it needs and stops at the project open.
mkdir -p "$BIN/JVisionPackages" "$DEMO_PROJECT/logs"
ls -l "$BIN/JVision" "$BIN/JVision.actions" | sed 's/^/  /'
echo "  packages: $(ls "$BIN/JVisionPackages" | tr '\n' ' ')"
rc=0
XDG_STATE_HOME="$DEMO_PROJECT/.state" VERAN_NO_MESSAGE_BOXES=1 timeout 30 "$BIN/JVision" "$DEMO_PROJECT_FILE" -NoSplash -Log \
  >"$DEMO_PROJECT/logs/JVision.log" 2>&1 || rc=$?
echo "  JVision ended with exit code $rc (5: the project open is the work mode's)"
{ grep -v -e '^- -' -e '^$' "$DEMO_PROJECT/.state/VERAN/JVision.log" | tail -4 | sed 's/^/  /'; } || true
