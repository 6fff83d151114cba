# The acquisition server on the demo project, with TagCalc serving a few demonstration passports.
mkdir -p "$DEMO_PROJECT/AcqServer"
if [ ! -f "$DEMO_PROJECT/AcqServer/TagCalc.xml" ]; then
  iconv -f UTF-8 -t CP1251 > "$DEMO_PROJECT/AcqServer/TagCalc.xml" <<'XML'
<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Демонстрационные параметры">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="T_WATER" Name="Температура воды" Kind="1" Unit="°C"
                Low1="55" High1="75" Low2="50" High2="80" Low3="0" High3="120"
                Value="60" Signal="sine" Period="30" Min="48" Max="82" Update="500"/>
      <Passport Id="2" Cipher="P_LINE" Name="Давление в линии" Kind="1" Unit="МПа"
                Low1="0.2" High1="0.8" Low2="0.1" High2="0.9" Low3="0" High3="1"
                Value="0" Signal="ramp" Period="20" Min="0" Max="1" Update="1000"/>
      <Passport Id="3" Cipher="PUMP_ON" Name="Насос включен" Kind="2" Value="1" Signal="toggle" Period="10"/>
      <Passport Id="4" Cipher="SETPOINT" Name="Уставка температуры" Kind="1" Unit="°C"
                Low3="0" High3="120" Value="65"/>
      <Passport Id="5" Cipher="MODE" Name="Режим работы" Kind="3" Value="Автомат"/>
    </Group>
  </PasspType>
</TagCalc>
XML
  echo "made the passport catalogue $DEMO_PROJECT/AcqServer/TagCalc.xml"
fi

# DBConnectsCount: the rights library inside the server tries the users database that many times.
# DEMO_CONTROL_PORT: the server's control port (25922 unless set).
: "${DEMO_CONTROL_PORT:=25922}"
demo_background AcqServer "$BIN/AcqServer" "$DEMO_PROJECT_FILE" nosplash DBConnectsCount=3 port="$DEMO_CONTROL_PORT"
for _ in $(seq 1 50); do
  grep -q "Сервер запущен" "$DEMO_PROJECT/logs/AcqServer.log" 2>/dev/null && break
  sleep 0.2
done
echo "AcqServer log ($DEMO_PROJECT/logs/AcqServer.log):"
sed 's/^\[[a-z]*\] /  /' "$DEMO_PROJECT/logs/AcqServer.log"
grep -q "Сервер запущен" "$DEMO_PROJECT/logs/AcqServer.log" || demo_fail "the acquisition server did not start"
