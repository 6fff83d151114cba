# The meter-polling module: two controllers with three metering points in the demo journal database
# (archive: the demo archive; every field of the journals visible to the demo administrator): the
# maker's controller "УСПД Котельная" with two points and the GSM controller "УСПД Насосная" with one.
# ASCUE.ini with EMULATE_GET_DATA=1 and the half-hour profiles A+ and R+ in the readings' mask, the
# MODS.ini section of DutyAscue, and a half-hour poll request for the first controller in the poll
# queue (yesterday 00:00 to now); the running server loads the module (RESCAN over its control port)
# and polls both controllers with the emulated driver, the first one with its half-hours. Shown: the
# finished USPDS rows, today's INDICATORS rows, the number of archive samples of the first point and
# its half-hours.
: "${DEMO_ADMIN_NAME:=Администратор}"
ARCH_GUID="{4D8E2C1A-7B3F-4E6A-9C5D-2F1B8A7E6D30}"
DEMO_ADMIN_NAME="$DEMO_ADMIN_NAME" "$BIN/DemoDutyAscue" setup "$DEMO_PROJECT_FILE" "$ARCH_GUID" | sed 's/^/  /' || demo_fail "meter polling: the metering journals"
"$BIN/DemoDutyAscue" request "$DEMO_PROJECT_FILE" "$ARCH_GUID" | sed 's/^/  /' || demo_fail "meter polling: no half-hour poll request"
DEMO_CTL_PASSWORD="$DEMO_ADMIN_PASSWORD" python3 - "$DEMO_PROJECT/AcqServer/AcqSrvCtl.crt" "$DEMO_ADMIN_NAME" \
  "$DEMO_CONTROL_PORT" <<'PY' || demo_fail "meter polling: the server did not load DutyAscue"
import hashlib, os, socket, ssl, struct, sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

cert_file, admin, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
password = os.environ.pop('DEMO_CTL_PASSWORD', '')
pinned = hashlib.sha256(ssl.PEM_cert_to_DER_cert(open(cert_file).read())).digest()
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
ctx.check_hostname = False
ctx.verify_mode = ssl.CERT_NONE  # the project's certificate is pinned instead
conn = ctx.wrap_socket(socket.create_connection(('127.0.0.1', port), timeout=10))
if hashlib.sha256(conn.getpeercert(binary_form=True)).digest() != pinned:
    sys.exit('the server does not show the project certificate')

def request(command, **attrs):
    body = ('<Request Command="%s"%s/>' % (command, ''.join(' %s=%s' % (k, quoteattr(v)) for k, v in attrs.items()))).encode()
    conn.sendall(struct.pack('<I', len(body)) + body)
    head = b''
    while len(head) < 4:
        head += conn.recv(4 - len(head))
    n, data = struct.unpack('<I', head)[0], b''
    while len(data) < n:
        data += conn.recv(n - len(data))
    return ET.fromstring(data.decode('utf-8'))

request('CONNECT', Version='1')
user = request('REGUSER', User=admin, Password=password)
tree = request('GETMODULESTREE', UserId=user.get('UserId', ''))
if not any('DutyAscue' in (m.get('File') or '') for m in tree):
    print('  RESCAN: modules loaded %s' % request('RESCAN', UserId=user.get('UserId', '')).get('Loaded'))
tree = request('GETMODULESTREE', UserId=user.get('UserId', ''))
request('DISCONNECT')
loaded = [m for m in tree if 'DutyAscue' in (m.get('File') or '')]
for m in loaded:
    print('  module slot %s %s started=%s' % (m.get('Slot'), m.get('File'), m.get('Started')))
sys.exit(0 if loaded else 1)
PY
for _ in $(seq 1 120); do
  show_rc=0
  "$BIN/DemoDutyAscue" show "$DEMO_PROJECT_FILE" "$ARCH_GUID" >/dev/null 2>&1 || show_rc=$?
  [ "$show_rc" -eq 0 ] || [ "$show_rc" -eq 3 ] && break
  sleep 1
done
"$BIN/DemoDutyAscue" show "$DEMO_PROJECT_FILE" "$ARCH_GUID" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] ||
  demo_fail "meter polling: the controllers were not polled or the first point has no half-hours (see $DEMO_PROJECT/logs/AcqServer.log)"
grep -a "DutyAscue:" "$DEMO_PROJECT/logs/AcqServer.log" | tail -n 16 | sed 's/^\[[a-z]*\] /  /'
