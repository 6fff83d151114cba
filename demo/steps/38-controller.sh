# A simulated controller (number 1, UDP 127.0.0.1) and its configuration in the demo project; the
# server's slot-0 module VrLogicMngr polls it and serves its parameters as passports 222/223.
DEMO_CONTROLLER_PORT="${DEMO_CONTROLLER_PORT:-47401}"
mkdir -p "$DEMO_PROJECT/VrLogic/Cfg"
iconv -f UTF-8 -t CP1251 > "$DEMO_PROJECT/VrLogic/Cfg/cfg.xml" <<XML
<?xml version="1.0" encoding="windows-1251"?>
<Config>
  <Controller>
    <Settings>
      <KntrlrNumber>1</KntrlrNumber>
      <Name>Контроллер котельной</Name>
      <StaticGUID>{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}</StaticGUID>
      <ParamQuan>4</ParamQuan>
      <PeriodMsec>1000</PeriodMsec>
      <PCPort>
        <LinkRS232>False</LinkRS232>
        <LinkUDP>True</LinkUDP>
        <IPAddress>127.0.0.1</IPAddress>
        <IPPortNumber>$DEMO_CONTROLLER_PORT</IPPortNumber>
        <UDPTimeOutMs>1000</UDPTimeOutMs>
        <ModbusAddrPoll>1</ModbusAddrPoll>
      </PCPort>
    </Settings>
    <Params>
      <Param><PasspID>1</PasspID><Address>0</Address><Cipher>LEVEL</Cipher><Name>Уровень в баке</Name><Unit>%</Unit></Param>
      <Param><PasspID>2</PasspID><Address>1</Address><Cipher>VALVE</Cipher><Name>Клапан открыт</Name><Kind>BOOL</Kind></Param>
      <Param><PasspID>3</PasspID><Address>2</Address><Cipher>FLOW_SET</Cipher><Name>Уставка расхода</Name><Scale>10</Scale></Param>
      <Param><PasspID>4</PasspID><Address>3</Address><Cipher>COUNT</Cipher><Name>Счётчик пусков</Name><Kind>INT</Kind></Param>
    </Params>
  </Controller>
</Config>
XML
echo "made the controller configuration $DEMO_PROJECT/VrLogic/Cfg/cfg.xml"
# It runs for the rest of the demo and is stopped at its end.
demo_background JLogicSim "$BIN/JLogicSim" "$DEMO_CONTROLLER_PORT" 1 4
for _ in $(seq 1 25); do
  grep -q "^controller 1 on" "$DEMO_PROJECT/logs/JLogicSim.log" 2>/dev/null && break
  sleep 0.2
done
if grep -q "^controller 1 on" "$DEMO_PROJECT/logs/JLogicSim.log" 2>/dev/null; then
  echo "  $(head -1 "$DEMO_PROJECT/logs/JLogicSim.log")"
else
  demo_fail "the simulated controller did not start (see logs/JLogicSim.log)"
fi
