# The energy structure of the metering windows: a substation, a feeder group and the demo metering
# points under it in TREE of the journal database (added once), then shown level by level.
JDB="$DEMO_PROJECT/Base/Ziveredaze.fdb"
if [ ! -f "$JDB" ]; then
  demo_fail "energy structure: no journal database"
else
  # A script file keeps the windows-1251 bytes (isql-fb drops them from a pipe).
  script="$DEMO_PROJECT/logs/energy-structure.sql"
  iconv -f UTF-8 -t CP1251 >"$script" <<'SQL'
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE ps INTEGER;
  DECLARE grp INTEGER;
  DECLARE i INTEGER = 1;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM TREE WHERE REF = SRC AND CAP = 'ПС 110/10 кВ "Демо"')) THEN
  BEGIN
    ps = GEN_ID(GEN_TREE_ID, 1);
    INSERT INTO TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) VALUES (:ps, :ps, 0, 0, 'ПС 110/10 кВ "Демо"', -1, 0, 0);
    grp = GEN_ID(GEN_TREE_ID, 1);
    INSERT INTO TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) VALUES (:grp, :ps, 0, 0, 'Фидеры 10 кВ', -1, 0, 3);
    WHILE (i <= 3) DO
    BEGIN
      INSERT INTO TREE (REF, TYP, LNK, CAP, FLD, DIR, CLS) VALUES (:grp, 1, 0, 'Фидер ' || :i, -1, 1, -1);
      i = i + 1;
    END
  END
END^
SET TERM ; ^
COMMIT;
SET HEADING OFF;
WITH RECURSIVE NODES (SRC, CAP, TYP, LVL) AS (
  SELECT SRC, CAP, TYP, 0 FROM TREE WHERE REF = SRC
  UNION ALL
  SELECT C.SRC, C.CAP, C.TYP, N.LVL + 1 FROM TREE C JOIN NODES N ON C.REF = N.SRC AND C.SRC <> C.REF)
SELECT CAST(RPAD('', LVL * 2) || CAP || IIF(TYP = 1, ' (точка учета)', '') AS VARCHAR(300)) FROM NODES;
SQL
  isql-fb -q -ch NONE -user SYSDBA -i "$script" "$JDB" 2>&1 | iconv -f CP1251 -t UTF-8 | sed '/^$/d; s/ *$//; s/^/  /'
  n=$(echo "SELECT COUNT(*) FROM TREE;" | isql-fb -q -user SYSDBA "$JDB" | tr -dc '0-9')
  [ "${n:-0}" -ge 5 ] || demo_fail "energy structure: $n rows in TREE"
fi
