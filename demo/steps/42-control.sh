# The server's control port: a client that trusts only the project's certificate asks the server's
# status, logs in as the demo administrator (right ServerControl) and as the operator (refused),
# and reads the modules tree.
DEMO_CTL_PASSWORD="$DEMO_ADMIN_PASSWORD" python3 - "$DEMO_PROJECT/AcqServer/AcqSrvCtl.crt" "$DEMO_ADMIN_NAME" \
  "$DEMO_CONTROL_PORT" <<'PY' || demo_fail "the control port check failed (another program on port $DEMO_CONTROL_PORT? set DEMO_CONTROL_PORT)"
import hashlib, os, socket, ssl, struct, sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

cert_file, admin, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
admin_password = os.environ.pop('DEMO_CTL_PASSWORD', '')
pinned = hashlib.sha256(ssl.PEM_cert_to_DER_cert(open(cert_file).read())).digest()

ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
ctx.check_hostname = False
ctx.verify_mode = ssl.CERT_NONE  # the project's certificate is pinned below instead
conn = ctx.wrap_socket(socket.create_connection(('127.0.0.1', port), timeout=5))
if hashlib.sha256(conn.getpeercert(binary_form=True)).digest() != pinned:
    sys.exit('the server does not show the project certificate')

def call(command, **attrs):
    body = '<Request Command="%s"%s/>' % (command, ''.join(' %s=%s' % (k, quoteattr(v)) for k, v in attrs.items()))
    data = body.encode('utf-8')
    conn.sendall(struct.pack('<I', len(data)) + data)
    head = b''
    while len(head) < 4:
        head += conn.recv(4 - len(head))
    n = struct.unpack('<I', head)[0]
    buf = b''
    while len(buf) < n:
        buf += conn.recv(n - len(buf))
    return ET.fromstring(buf.decode('utf-8'))

call('CONNECT', Version='1')
s = call('GETSTATUS')
print('  status: running=%s station=%s modules=%s role=%s active=%s' %
      (s.get('Running'), s.get('Station'), s.get('Modules'), s.get('Role'), s.get('Active')))
a = call('REGUSER', User='Оператор', Password='operator')
print('  REGUSER Оператор: %s %s' % (a.get('Result'), a.get('Error', '')))
a = call('REGUSER', User=admin, Password=admin_password)
print('  REGUSER %s: %s' % (admin, a.get('Result')))
tree = call('GETMODULESTREE', UserId=a.get('UserId', ''))
for m in tree:
    print('  module slot %s %s started=%s' % (m.get('Slot'), m.get('File'), m.get('Started')))
call('DISCONNECT')
PY
