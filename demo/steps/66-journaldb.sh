# The journal database: made through the data module (Ziveredaze/Ziveredaze.ini with its scrambled
# password, the database under Base/), both upgrades run once more and change nothing, and the
# schema's objects counted with isql-fb.
if "$BIN/DemoJournalDb" "$DEMO_PROJECT_FILE" | sed 's/^/  /'; then :; else demo_fail "journal database"; fi
LC_ALL=C grep -aE '^(DataBase|UserName|Password)=' "$DEMO_PROJECT/Ziveredaze/Ziveredaze.ini" | LC_ALL=C sed 's/^Password=.*/Password=<scrambled, never shown>/; s/\r$//; s/^/  /'
isql-fb -q -user SYSDBA "$DEMO_PROJECT/Base/Ziveredaze.fdb" <<'SQL' | sed '/^$/d; s/^/  /'
SELECT 'tables' AS KIND, COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL
UNION ALL SELECT 'generators', COUNT(*) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0
UNION ALL SELECT 'indexes', COUNT(*) FROM RDB$INDICES I WHERE I.RDB$SYSTEM_FLAG = 0 AND NOT EXISTS
  (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)
UNION ALL SELECT 'triggers', COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0
UNION ALL SELECT 'procedures', COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0
UNION ALL SELECT 'external functions', COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0
UNION ALL SELECT 'filter types', COUNT(*) FROM FILTER_TYPES
UNION ALL SELECT 'filter data types', COUNT(*) FROM FILTER_DATA_TYPE;
SQL
