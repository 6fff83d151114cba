# The demo mimics of the standard objects: the main mimic and its pop-up "Подробно" with their
# mimic list, background picture and the pump animation, copied into the demo project (the HMI's
# demo opens them; the steps after it add their objects, and step 64 sums the mimics up).
mkdir -p "$DEMO_PROJECT/JVision"
cp -r "$REPO/demo/data/JVision/." "$DEMO_PROJECT/JVision/"
echo "  mimics of $DEMO_PROJECT/JVision/Mnemos: $(ls "$DEMO_PROJECT/JVision/Mnemos" | tr '\n' ' ')"
