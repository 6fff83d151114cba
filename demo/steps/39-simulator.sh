# The simulator driver's configuration "Имитатор" of the demo station, made through the
# configurator's core: two devices with analog and discrete tags, saved as AcqServer.xml,
# DevLibCfg0.xml and DevLibCfg0; each tag read once through the driver.
mkdir -p "$DEMO_PROJECT/AcqServer"
"$BIN/DemoSimConfig" "$DEMO_PROJECT_FILE"
