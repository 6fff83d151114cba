# The alarm configuration of the demo station (read by the alarm module Alarms.so when the server
# starts): the water temperature crosses its borders with its sine signal, the pump switches (an
# alarm at each switch, which the breaker of the mimic "Подстанция" marks).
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
      <Cfg><Type>1</Type><Prior>2</Prior><DsAlrm>2</DsAlrm><DsTxt>%t: %n (%v)</DsTxt></Cfg>
      <Alarms>
        <Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>3</PsId><ValTyp>2</ValTyp><Nam>Насос включен</Nam></Alarm>
      </Alarms>
    </Grp>
  </Groups>
</Alarms>
XML
  echo "made the alarm configuration $DEMO_PROJECT/Alarms/Alarms.xml"
fi
# A project of an earlier run: the pump's group raises alarms, not messages.
python3 - "$DEMO_PROJECT/Alarms/Alarms.xml" <<'PY' || true
import re, sys
path = sys.argv[1]
raw = open(path, 'rb').read()
encoding = 'cp1251' if re.search(rb'encoding="windows-1251"', raw[:200], re.I) else 'utf-8'
text = raw.decode(encoding)
fixed = re.sub(r'(<Grp Name="Насосы">\s*<OwnCfg>True</OwnCfg>\s*<Cfg>\s*<Type>)0(</Type>)', r'\g<1>1\2', text)
if fixed != text:
    open(path, 'wb').write(fixed.encode(encoding))
    print('  the pump group raises alarms')
PY
