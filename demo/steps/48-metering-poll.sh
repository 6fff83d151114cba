# The controller poll thread of the metering programs: a metering point of the maker's controller
# (a simulated controller with energy and power passports and half-hour history, in a project of
# its own under metering/) polled through the controller manager, its values and the half-hours
# of the last two hours; then an emulated GSM controller (EMULATE_GET_DATA in a copy of ASCUE.ini).
mkdir -p "$DEMO_PROJECT/metering/Ziveredaze"
printf '[Main]\r\nEMULATE_GET_DATA=1\r\nCOMPort=1\r\n' >"$DEMO_PROJECT/metering/Ziveredaze/ASCUE.ini"
"$BIN/DemoMetering" "$DEMO_PROJECT/metering" "$DEMO_PROJECT/metering/Ziveredaze/ASCUE.ini" ||
  demo_fail "the metering poll gave no values (the maker's controller or the emulated GSM controller)"
