# The archive configuration of the demo station: one ordinary archive database with a reserve
# copy (both made by the archive logger through JLoggerDB on its first start) recording the demo
# passports.
ARCH_GUID="{4D8E2C1A-7B3F-4E6A-9C5D-2F1B8A7E6D30}"
ARCH_DIR="$DEMO_PROJECT/JLogger"
if [ ! -f "$ARCH_DIR/DBList.xml" ]; then
  mkdir -p "$ARCH_DIR"
  iconv -f UTF-8 -t CP1251 > "$ARCH_DIR/DBList.xml" <<XML
<?xml version="1.0" encoding="windows-1251"?>
<DBList>
  <DB>
    <GUID>$ARCH_GUID</GUID>
    <Name>Архив котельной</Name>
    <Type>0</Type>
    <IBMainCfg>
      <ServerIsStation>True</ServerIsStation>
      <ServerStationId>0</ServerStationId>
      <FileName>Base\Archive.fdb</FileName>
      <UserName>SYSDBA</UserName>
    </IBMainCfg>
    <Reserving>True</Reserving>
    <IBReservCfg>
      <ServerIsStation>True</ServerIsStation>
      <ServerStationId>0</ServerStationId>
      <FileName>Base\Archive_r.fdb</FileName>
      <UserName>SYSDBA</UserName>
    </IBReservCfg>
    <Version>10</Version>
  </DB>
</DBList>
XML
  # The settings file: UTF-8, no declaration. Periodic writing each second of changes above 0.5 %,
  # at least every 10 s; the pump state on every change.
  printf '%s' "<DB><GUID>$ARCH_GUID</GUID><Name>Архив котельной</Name><Comments>База данных проекта \"Демонстрационный проект\"</Comments><Type>0</Type><AutoCreate>True</AutoCreate><IBMainCfg><ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId><FileName>Base\\Archive.fdb</FileName><UserName>SYSDBA</UserName></IBMainCfg><Reserving>True</Reserving><IBReservCfg><ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId><FileName>Base\\Archive_r.fdb</FileName><UserName>SYSDBA</UserName></IBReservCfg><Version>10</Version><Compressed>True</Compressed><LimitStorage>True</LimitStorage><StorageDays>100</StorageDays><NoBreakpoints>False</NoBreakpoints><Cfg><WrOnPeriod>True</WrOnPeriod><WrOnPeriodCfg><PeriodMsec>1000</PeriodMsec><WrOnlyChanges>True</WrOnlyChanges><Sensitivity>0.5</Sensitivity><CompareTime>False</CompareTime><UseMaxPeriod>True</UseMaxPeriod><MaxPeriodSecs>10</MaxPeriodSecs></WrOnPeriodCfg><WrOnSchedule>False</WrOnSchedule><WrOnEdge>False</WrOnEdge><WrOnChanges>False</WrOnChanges><WrOnDiscr>False</WrOnDiscr><NotWrite>False</NotWrite></Cfg><CreateArchives>False</CreateArchives><ParamId>3</ParamId><Params><Par><ParID>1</ParID><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>1</PsId><ValType>1</ValType><TypeName>Демонстрационные параметры</TypeName><Cipher>T_WATER</Cipher><Name>Температура воды</Name></Par><Par><ParID>2</ParID><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>2</PsId><ValType>1</ValType><TypeName>Демонстрационные параметры</TypeName><Cipher>P_LINE</Cipher><Name>Давление в линии</Name></Par><Par><ParID>3</ParID><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>3</PsId><ValType>2</ValType><TypeName>Демонстрационные параметры</TypeName><Cipher>PUMP_ON</Cipher><Name>Насос включен</Name></Par></Params></DB>" \
    > "$ARCH_DIR/${ARCH_GUID:1:36}.xml"
  chmod 600 "$ARCH_DIR/DBList.xml" "$ARCH_DIR/${ARCH_GUID:1:36}.xml"
  echo "made the archive configuration $ARCH_DIR"
else
  echo "reusing the archive configuration $ARCH_DIR"
fi
