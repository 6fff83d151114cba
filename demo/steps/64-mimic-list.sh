# The demo project's mimic list as the HMI steps left it: each mimic with its objects counted by
# class, under the names the packages gave the classes in the catalogue MOClassList.xml that the
# HMI's registration (-RegMO) wrote, and the passports the objects show. A class the catalogue
# does not know fails the step: no package offers it.
catalogue="$BIN/JVisionPackages/MOClassList.xml"
python3 - "$DEMO_PROJECT/JVision" "$catalogue" <<'PY' || demo_fail "the mimic list names a class no package offers, or the catalogue $catalogue is missing"
import collections, os, sys
import xml.etree.ElementTree as ET

root, catalogue = sys.argv[1], sys.argv[2]
if not os.path.isfile(catalogue):
    sys.exit('  no class catalogue %s: the HMI did not register its packages' % catalogue)
classes = {c.findtext('ID').upper(): c.findtext('Name') for c in ET.parse(catalogue).getroot().iter('MOClass')}
unknown = set()
tree = ET.parse(os.path.join(root, 'Mnemos', 'MnemoList.xml')).getroot()
for branch in tree.iter('Branch'):
    print('mimic list branch "%s":' % branch.get('Name'))
    for m in branch.iter('Mnemo'):
        doc = ET.parse(os.path.join(root, 'Mnemos', m.get('ID') + '.xml')).getroot()
        ids = [c.get('ClassID', '').upper() for c in doc.iter('Control')]
        unknown.update(i for i in ids if i not in classes)
        kinds = collections.Counter(classes.get(i, '? ' + i) for i in ids)
        print('  %s%s: %s; passports %s' % (doc.findtext('Name'), ' (pop-up)' if doc.findtext('PopUp') == 'True' else '',
              ', '.join('%d "%s"' % (n, k) for k, n in sorted(kinds.items())),
              ' '.join(p.text for p in doc.iter('JLPar'))))
print('background %s, images %s' % (', '.join(os.listdir(os.path.join(root, 'Backgrounds'))),
      ', '.join(os.listdir(os.path.join(root, 'Images')))))
if unknown:
    sys.exit('  classes no package offers: ' + ', '.join(sorted(unknown)))
PY
