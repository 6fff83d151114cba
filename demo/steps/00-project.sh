# The demo project: project file and station list (windows-1251), made once and reused.
if [ ! -f "$DEMO_PROJECT_FILE" ]; then
  mkdir -p "$DEMO_PROJECT/Configurator"
  iconv -f UTF-8 -t CP1251 > "$DEMO_PROJECT_FILE" <<'VPR'
VERAN project file
[Info]
ProjectName=Демонстрационный проект
VPR
  sed -i 's/$/\r/' "$DEMO_PROJECT_FILE"
  iconv -f UTF-8 -t CP1251 > "$DEMO_PROJECT/Configurator/Stations.ini" <<'INI'
[Main]
FileDescription=SCADA list stations
FileVersion=1
IgnoreLocalSettings=0
MyName=Демо-станция
MyIP_address=127.0.0.1
MyUDP_port=0x6543
FreeRead=allow
FreeWrite=no
TimeOut=500
LocalStationID=0
QuanStations=0
DebugReg=0
[Reserv]
UseReserving=0
Priority=0
INI
  sed -i 's/$/\r/' "$DEMO_PROJECT/Configurator/Stations.ini"
  echo "made the demo project $DEMO_PROJECT_FILE"
else
  echo "reusing the demo project $DEMO_PROJECT_FILE"
fi
head -3 "$DEMO_PROJECT_FILE" | iconv -f CP1251 -t UTF-8
