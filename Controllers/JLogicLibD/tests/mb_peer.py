#!/usr/bin/python3
"""Modbus TCP slave for the runtime's tests, with answers a library server never gives.

mode split: every answer is sent in two TCP segments 200 ms apart.
mode slow:  the first answer comes 1.2 s late, the others at once.
mode exception: every read is answered with exception 2 (function | 0x80).
Holding register a holds the value a. Prints "READY <port>", serves one connection after the other for 10 s."""
import socket
import struct
import sys
import time

mode = sys.argv[1]
srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(1)
srv.settimeout(10)
print("READY", srv.getsockname()[1], flush=True)
end = time.time() + 10
count = 0
conn = None


def read_exact(n):
    data = b""
    while len(data) < n and time.time() < end:
        try:
            part = conn.recv(n - len(data))
        except socket.timeout:
            continue
        if not part:
            return None
        data += part
    return data if len(data) == n else None


def serve():
    global count
    head = read_exact(7)
    if head is None:
        return False
    tid, proto, length, unit = struct.unpack(">HHHB", head)
    pdu = read_exact(length - 1)
    if pdu is None:
        return False
    fn = pdu[0]
    count += 1
    print("REQ", fn, struct.unpack(">H", pdu[1:3])[0], struct.unpack(">H", pdu[3:5])[0], flush=True)
    if mode == "exception":
        body = bytes([unit, fn | 0x80, 2])
    elif fn in (3, 4):
        addr, qty = struct.unpack(">HH", pdu[1:5])
        data = b"".join(struct.pack(">H", (addr + i) & 0xFFFF) for i in range(qty))
        body = bytes([unit, fn, len(data)]) + data
    else:
        body = bytes([unit]) + pdu[:5]
    answer = struct.pack(">HHH", tid, 0, len(body)) + body
    if mode == "split":
        conn.sendall(answer[:9])
        time.sleep(0.2)
        conn.sendall(answer[9:])
    elif mode == "slow" and count == 1:
        time.sleep(1.2)
        conn.sendall(answer)
    else:
        conn.sendall(answer)
    return True


while time.time() < end:
    try:
        conn, _ = srv.accept()
    except socket.timeout:
        break
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    conn.settimeout(1)
    try:
        while time.time() < end and serve():
            pass
    except OSError:
        pass
    conn.close()
