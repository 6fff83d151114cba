# The demo project's events configuration: one events database (main and reserve), created by the
# events server through JLoggerDB the first time a program records an event.
mkdir -p "$DEMO_PROJECT/JEvents"
if [ ! -f "$DEMO_PROJECT/JEvents/JEvents.xml" ]; then
  cat > "$DEMO_PROJECT/JEvents/JEvents.xml" <<'XML'
<JEvents>
  <DBs>
    <DB>
      <DefaultDB>True</DefaultDB>
      <GUID>{5D0C6A4E-2B7F-4B8E-9C51-0E7A3F1D2C11}</GUID>
      <Name>БД событий</Name>
      <AutoCreate>True</AutoCreate>
      <IBMainCfg>
        <ServerIsStation>True</ServerIsStation>
        <ServerStationId>0</ServerStationId>
        <FileName>Base/Events.fdb</FileName>
        <UserName>SYSDBA</UserName>
      </IBMainCfg>
      <Reserving>True</Reserving>
      <IBReservCfg>
        <ServerIsStation>True</ServerIsStation>
        <ServerStationId>0</ServerStationId>
        <FileName>Base/Events_R.fdb</FileName>
        <UserName>SYSDBA</UserName>
      </IBReservCfg>
      <LimitStorage>True</LimitStorage>
      <StorageDays>100</StorageDays>
      <MaxBufferEvents>1000</MaxBufferEvents>
      <ReserveFile>JEvents/Buffer/Events.buf</ReserveFile>
      <ReserveFileMaxSize>100</ReserveFileMaxSize>
      <CreateArchives>False</CreateArchives>
    </DB>
  </DBs>
  <EvsCategs>
    <EvsCateg>
      <Name>Сервер</Name>
      <NotWrite>False</NotWrite>
      <EvsGroups>
        <EvsGroup><Name>STARTSTOPGROUP</Name><Descrp>СДД - запуск/останов</Descrp><BkColor>8421631</BkColor><NotWrite>False</NotWrite><Font><Italic>False</Italic><Bold>False</Bold><Underline>False</Underline><Color>-2147483640</Color></Font></EvsGroup>
        <EvsGroup><Name>ACQSERVERGROUP</Name><Descrp>СДД - лог работы</Descrp><BkColor>-2147483643</BkColor><NotWrite>False</NotWrite><Font><Italic>False</Italic><Bold>False</Bold><Underline>False</Underline><Color>-2147483640</Color></Font></EvsGroup>
      </EvsGroups>
    </EvsCateg>
  </EvsCategs>
</JEvents>
XML
  chmod 640 "$DEMO_PROJECT/JEvents/JEvents.xml"
  echo "made the events configuration $DEMO_PROJECT/JEvents/JEvents.xml"
fi
# The events server is found beside the programs; its socket lies in the machine-wide runtime folder.
"$BIN/JEventsCom" /REGSERVER
echo "events server registered: $BIN/JEventsCom"
