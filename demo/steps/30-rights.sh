# Users and rights: the demo project's users database with its administrator, who logs in by
# himself in every program of the demo (the project's default user). The administrator's name and
# password are demo settings: DEMO_ADMIN_NAME and DEMO_ADMIN_PASSWORD.
: "${DEMO_ADMIN_NAME:=Администратор}"
: "${DEMO_ADMIN_PASSWORD:=demo-admin}"
if [ ! -f "$DEMO_PROJECT/DB/Users.fdb" ]; then
  printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
    "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --create-database 'DB\Users.fdb' \
      --add-user "$DEMO_ADMIN_NAME" --full-name "Администратор демо-проекта" --admin
  # A duty operator who may start the programs but not write controls.
  printf '%s\n%s\n' "$DEMO_ADMIN_PASSWORD" "operator" |
    "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --add-user "Оператор" --group "Операторы"
else
  echo "reusing the users database $DEMO_PROJECT/DB/Users.fdb"
fi
# Every program of the system found beside ZuzudazSetup registers its table of actions.
printf '%s\n' "$DEMO_ADMIN_PASSWORD" |
  "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --as "$DEMO_ADMIN_NAME" --register-all \
    --grant-group ZuzudazSetup RunApplication "Операторы"
printf '%s\n' "$DEMO_ADMIN_PASSWORD" | "$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --default-user "$DEMO_ADMIN_NAME"
"$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --list | sed 's/^/  /'
"$BIN/ZuzudazSetup" "$DEMO_PROJECT_FILE" --check ZuzudazSetup RunApplication | sed 's/^/  /'
