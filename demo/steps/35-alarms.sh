# The alarm configuration of the demo station (read by the alarm module Alarms.so when the server
# starts): the water temperature crosses its borders with its sine signal, the pump switches.
mkdir -p "$DEMO_PROJECT/Alarms"
if [ ! -f "$DEMO_PROJECT/Alarms/Alarms.xml" ]; then
  cat > "$DEMO_PROJECT/Alarms/Alarms.xml" <<'XML'
<Alarms Name="Демо-станция">
  <OwnCfg>True</OwnCfg>
  <Cfg>
    <Type>1</Type><Prior>4</Prior><Evnt>True</Evnt><Send>True</Send><Auto>False</Auto>
    <VAU><Enbl>True</Enbl><Txt>%t: %n = %v %m</Txt></VAU>
    <VPU><Enbl>True</Enbl><Txt>%t: %n = %v %m</Txt></VPU>
    <NPU><Enbl>True</Enbl><Txt>%t: %n = %v %m</Txt></NPU>
    <NAU><Enbl>True</Enbl><Txt>%t: %n = %v %m</Txt></NAU>
    <NEnbl>True</NEnbl><NTxt>%t: %n = %v %m</NTxt>
  </Cfg>
  <Alarms>
    <Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>1</PsId><ValTyp>1</ValTyp><Nam>Температура воды</Nam></Alarm>
  </Alarms>
  <Groups>
    <Grp Name="Насосы">
      <OwnCfg>True</OwnCfg>
      <Cfg><Type>0</Type><Prior>2</Prior><DsAlrm>2</DsAlrm><DsTxt>%t: %n (%v)</DsTxt></Cfg>
      <Alarms>
        <Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>3</PsId><ValTyp>2</ValTyp><Nam>Насос включен</Nam></Alarm>
      </Alarms>
    </Grp>
  </Groups>
</Alarms>
XML
  echo "made the alarm configuration $DEMO_PROJECT/Alarms/Alarms.xml"
fi
