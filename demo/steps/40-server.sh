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
    <Group Id="2" Name="Ввод 1">
      <Passport Id="11" Cipher="Ia" Name="Ток фазы A" Kind="1" Unit="А" Signal="sine" Period="20" Min="4" Max="6" Update="500"/>
      <Passport Id="12" Cipher="Ua" Name="Напряжение фазы A" Kind="1" Unit="В" Signal="sine" Period="30" Min="222" Max="238" Update="500"/>
      <Passport Id="13" Cipher="Pa" Name="Активная мощность фазы A" Kind="1" Unit="кВт" Signal="sine" Period="25" Min="900" Max="1100" Update="500"/>
      <Passport Id="14" Cipher="Qa" Name="Реактивная мощность фазы A" Kind="1" Unit="квар" Signal="sine" Period="35" Min="100" Max="500" Update="500"/>
      <Passport Id="15" Cipher="Ib" Name="Ток фазы B" Kind="1" Unit="А" Signal="sine" Period="23" Min="4" Max="6" Update="500"/>
      <Passport Id="16" Cipher="Ub" Name="Напряжение фазы B" Kind="1" Unit="В" Signal="sine" Period="34" Min="222" Max="238" Update="500"/>
      <Passport Id="17" Cipher="Pb" Name="Активная мощность фазы B" Kind="1" Unit="кВт" Signal="sine" Period="27" Min="900" Max="1100" Update="500"/>
      <Passport Id="18" Cipher="Qb" Name="Реактивная мощность фазы B" Kind="1" Unit="квар" Signal="sine" Period="40" Min="100" Max="500" Update="500"/>
      <Passport Id="19" Cipher="Ic" Name="Ток фазы C" Kind="1" Unit="А" Signal="sine" Period="26" Min="4" Max="6" Update="500"/>
      <Passport Id="20" Cipher="Uc" Name="Напряжение фазы C" Kind="1" Unit="В" Signal="sine" Period="38" Min="222" Max="238" Update="500"/>
      <Passport Id="21" Cipher="Pc" Name="Активная мощность фазы C" Kind="1" Unit="кВт" Signal="sine" Period="29" Min="900" Max="1100" Update="500"/>
      <Passport Id="22" Cipher="Qc" Name="Реактивная мощность фазы C" Kind="1" Unit="квар" Signal="sine" Period="45" Min="100" Max="500" Update="500"/>
      <Passport Id="23" Cipher="Yab" Name="Угол между напряжениями фаз A и B" Kind="1" Unit="°" Signal="sine" Period="40" Min="118" Max="122" Update="500"/>
      <Passport Id="24" Cipher="Yac" Name="Угол между напряжениями фаз A и C" Kind="1" Unit="°" Signal="sine" Period="45" Min="238" Max="242" Update="500"/>
      <Passport Id="25" Cipher="Ybc" Name="Угол между напряжениями фаз B и C" Kind="1" Unit="°" Signal="sine" Period="50" Min="118" Max="122" Update="500"/>
      <Passport Id="26" Cipher="P" Name="Активная мощность" Kind="1" Unit="кВт" Signal="sine" Period="30" Min="2700" Max="3300" Update="500"/>
      <Passport Id="27" Cipher="Q" Name="Реактивная мощность" Kind="1" Unit="квар" Signal="sine" Period="40" Min="-600" Max="1500" Update="500"/>
      <Passport Id="28" Cipher="T_LOW" Name="Нижняя уставка температуры" Kind="1" Unit="°C" Low3="0" High3="120" Value="55"/>
      <Passport Id="29" Cipher="T_HIGH" Name="Верхняя уставка температуры" Kind="1" Unit="°C" Low3="0" High3="120" Value="75"/>
      <Passport Id="30" Cipher="U_NOM" Name="Номинальное напряжение" Kind="1" Unit="В" Value="230"/>
      <Passport Id="31" Cipher="DIAG_CODE" Name="Код диагностики" Kind="1" Signal="ramp" Period="30" Min="0" Max="5.99" Update="1000"/>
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
