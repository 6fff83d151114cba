# The analysis program on the demo project. LoadAnalyzer loads the journal database package
# DutyDbAccess.so from its own folder and takes the metering API record from it; the metering points
# the meter-polling step polled are linked into the energy structure (once), and a half-hour chart
# (the profile of active power) of the half-hours the poller stored for the first of them is opened
# through "Новый график". The demo runs the program off screen (DemoLoadAnalyzer: the same program
# with a driver that logs in and answers the dialog), prints the chart's series with their values,
# photographs the main window with the chart into the demo project folder and asks the program to
# end.
: "${DEMO_ADMIN_NAME:=Администратор}"
: "${DEMO_ADMIN_PASSWORD:=demo-admin}"
echo "to open the analysis program on the demo project: $BIN/LoadAnalyzer $DEMO_PROJECT_FILE"
mkdir -p "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs"
JDB="$DEMO_PROJECT/Base/Ziveredaze.fdb"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register "$BIN/LoadAnalyzer" | sed 's/^/  /'
if [ ! -f "$JDB" ]; then
  demo_fail "analysis program: no journal database"
else
  # The polled points under the demo substation, named by their journal records (a script file
  # keeps the windows-1251 bytes).
  script="$DEMO_PROJECT/logs/load-analyzer-structure.sql"
  iconv -f UTF-8 -t CP1251 >"$script" <<'SQL'
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE ps INTEGER;
  DECLARE grp INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM TREE WHERE TYP = 1 AND LNK = 910201)) THEN
  BEGIN
    SELECT FIRST 1 SRC FROM TREE WHERE REF = SRC AND CAP = 'ПС 110/10 кВ "Демо"' INTO :ps;
    grp = GEN_ID(GEN_TREE_ID, 1);
    INSERT INTO TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS)
      VALUES (:grp, COALESCE(:ps, :grp), 0, 0, 'Котельная и насосная (АСКУЭ)', -1, 0, 11);
    INSERT INTO TREE (REF, TYP, LNK, CAP, FLD, DIR, CLS) VALUES (:grp, 1, 910201, '', -1, 1, -1);
    INSERT INTO TREE (REF, TYP, LNK, CAP, FLD, DIR, CLS) VALUES (:grp, 1, 910202, '', -1, 1, -1);
    INSERT INTO TREE (REF, TYP, LNK, CAP, FLD, DIR, CLS) VALUES (:grp, 1, 910203, '', -1, 1, -1);
  END
END^
SET TERM ; ^
COMMIT;
SQL
  isql-fb -q -ch NONE -user SYSDBA -i "$script" "$JDB" 2>&1 | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/^/  /'
  shot="$DEMO_PROJECT/screenshots/LoadAnalyzer.png"
  log="$DEMO_PROJECT/logs/LoadAnalyzer.log"
  rm -f "$shot"
  rc=0
  DEMO_ADMIN_PASSWORD="$DEMO_ADMIN_PASSWORD" DEMO_LOADANALYZER_SHOT="$shot" VERAN_NO_MESSAGE_BOXES=1 \
    timeout 180 "$BIN/DemoLoadAnalyzer" "$DEMO_PROJECT_FILE" -NoSplash >"$log" 2>&1 || rc=$?
  grep -aE "DemoLoadAnalyzer:|LoadAnalyzer: |\[error\]|\[warning\]" "$log" | sed 's/^\[[a-z]*\] //; s/^/  /'
  [ "$rc" -eq 0 ] || demo_fail "analysis program: ended with code $rc (see $log)"
  grep -aq "DemoLoadAnalyzer: package .*: its seven entries bound" "$log" ||
    demo_fail "analysis program: DutyDbAccess.so was not bound"
  grep -aq "DemoLoadAnalyzer: chart window" "$log" || demo_fail "analysis program: no chart window"
  grep -aqE "DemoLoadAnalyzer: series .*: [1-9][0-9]* values" "$log" ||
    demo_fail "analysis program: the half-hour chart shows no values"
  [ -s "$shot" ] && echo "  screenshot: $(basename "$shot")" || demo_fail "analysis program: no screenshot"
  # An orderly end writes the window's settings.
  grep -a 'LoadAnalyzer\\MainForm\\\(WndStruct.Tag\|DB\)=' "$XDG_CONFIG_HOME/VERAN/registry.ini" 2>/dev/null |
    sed 's/^/  settings written at the end: /' | grep . || demo_fail "analysis program: no settings written at its end"
fi
