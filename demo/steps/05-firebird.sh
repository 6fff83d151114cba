# The embedded engine of the project's Firebird root (Classic mode) opens the project's databases.
mkdir -p "$DEMO_PROJECT/DB"
if [ ! -f "$DEMO_PROJECT/DB/Check.fdb" ]; then
  echo "CREATE DATABASE '$DEMO_PROJECT/DB/Check.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1251;" | isql-fb -q
fi
echo "SELECT 'embedded engine: ' || RDB\$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB\$DATABASE;" |
  isql-fb -q -user SYSDBA "$DEMO_PROJECT/DB/Check.fdb" | grep 'embedded' || demo_fail "the embedded engine did not answer"
# The database logins of every program come from the one installation file the set-up made.
stat -c 'installation file: %n (owner %U, group %G, mode %a)' "$BIN/installation.ini"
