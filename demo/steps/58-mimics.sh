# The demo mimics of the standard objects: the main mimic and its pop-up "Подробно" with their
# mimic list, background picture and the pump animation, copied into the demo project (the HMI's
# demo opens them).
mkdir -p "$DEMO_PROJECT/JVision"
cp -r "$REPO/demo/data/JVision/." "$DEMO_PROJECT/JVision/"
python3 - "$DEMO_PROJECT/JVision" <<'PY'
import collections, os, sys
import xml.etree.ElementTree as ET

root = sys.argv[1]
classes = {'{A11EED57-5D05-48E0-A4C6-3364C067E107}': 'value', '{A787F9AB-A0FC-4BC6-AEEF-006814E4BAE2}': 'text',
           '{156FABB3-8574-492C-B9BA-2C1F03DF6FE8}': 'animation', '{4180F92C-06E8-4A1F-9B1D-9172066F79D2}': 'bar',
           '{E97953B7-A2E1-4116-A18C-A2ABBF6F0536}': 'histogram', '{F2E6889A-1407-42C3-AFAC-B5A02B5E5766}': 'button',
           '{48F58331-0A59-4E2D-9078-F23C97787C69}': 'regulator', '{19898FCF-810E-43A8-A60A-B6E3399D8105}': 'navigator',
           '{2DB15DBD-D65A-4BC0-BC0B-B5B599718FCD}': 'switch'}
tree = ET.parse(os.path.join(root, 'Mnemos', 'MnemoList.xml')).getroot()
for branch in tree.iter('Branch'):
    print('mimic list branch "%s":' % branch.get('Name'))
    for m in branch.iter('Mnemo'):
        doc = ET.parse(os.path.join(root, 'Mnemos', m.get('ID') + '.xml')).getroot()
        kinds = collections.Counter(classes.get(c.get('ClassID'), '?') for c in doc.iter('Control'))
        print('  %s%s: %s; passports %s' % (doc.findtext('Name'), ' (pop-up)' if doc.findtext('PopUp') == 'True' else '',
              ', '.join('%d %s' % (n, k) for k, n in sorted(kinds.items())),
              ' '.join(p.text for p in doc.iter('JLPar'))))
print('background %s, images %s' % (', '.join(os.listdir(os.path.join(root, 'Backgrounds'))),
      ', '.join(os.listdir(os.path.join(root, 'Images')))))
PY
