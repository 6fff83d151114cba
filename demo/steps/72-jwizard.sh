# The project wizard, on a display (xvfb-run when there is none), driven by key presses: it makes
# a second project in the demo folder (its own settings store, so the demo's default project stays),
# then the demo lists what it wrote and the tables of its databases.
echo "to create a project with the wizard: $BIN/JWizard"
mkdir -p "$DEMO_PROJECT/screenshots" "$DEMO_PROJECT/logs"
rm -rf "$DEMO_PROJECT/wizard-project"
wizard_home="$DEMO_PROJECT/.config-wizard"
mkdir -p "$wizard_home"
if [ -n "${DISPLAY:-}" ]; then
  DEMO_ADMIN_PASSWORD="$DEMO_ADMIN_PASSWORD" XDG_CONFIG_HOME="$wizard_home" bash "$REPO/demo/tools/jwizard-keys.sh" ||
    demo_fail "the wizard did not make its project"
else
  DEMO_ADMIN_PASSWORD="$DEMO_ADMIN_PASSWORD" XDG_CONFIG_HOME="$wizard_home" xvfb-run -a -s "-screen 0 1280x800x24" bash "$REPO/demo/tools/jwizard-keys.sh" ||
    demo_fail "the wizard did not make its project"
fi
if [ -f "$DEMO_PROJECT/wizard-project/veran.vpr" ]; then
  (cd "$DEMO_PROJECT/wizard-project" && find . -type f | sort | sed 's/^/  wrote: /')
  for db in Users Events Ziveredaze; do
    file="$DEMO_PROJECT/wizard-project/Base/$db.fdb"
    [ -f "$file" ] || { demo_fail "the wizard did not create $db.fdb"; continue; }
    echo "  tables of $db.fdb:"
    echo "SHOW TABLES;" | isql-fb -q -user SYSDBA "$file" | tr -s ' \n' ' ' | fold -s -w 96 | sed 's/^/    /'
    echo
  done
fi
ls "$DEMO_PROJECT/screenshots/" | grep JWizard | sed 's/^/  screenshot: /'
