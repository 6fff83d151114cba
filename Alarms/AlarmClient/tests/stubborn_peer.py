#!/usr/bin/env python3
"""A station that answers the hello and then never reads: it floods keep-alives, whose answers
pile up until the client's sends cannot go out any more.

Usage: stubborn_peer.py <address> <port>; prints "LISTENING", then "FLOODING" once a client is in.
Ends by itself after 60 seconds or when the client closes.
"""
import socket
import sys
import time

address, port = sys.argv[1], int(sys.argv[2])
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
# Small buffers on our side: the client's answers fill them sooner.
server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
server.bind((address, port))
server.listen(1)
server.settimeout(30)
print('LISTENING', flush=True)
conn, _ = server.accept()
conn.settimeout(5)
hello = conn.recv(4)
if hello != bytes([0xBB, 1, 4, 0]):
    print("BAD HELLO", hello, file=sys.stderr, flush=True)
    sys.exit(1)
conn.sendall(bytes([0xBB, 2, 4, 0]))
print('FLOODING', flush=True)
conn.setblocking(False)
keep_alive = bytes([0xBB, 5, 4, 0]) * 1024
end = time.monotonic() + 60
while time.monotonic() < end:
    try:
        conn.send(keep_alive)
    except BlockingIOError:
        time.sleep(0.01)
    except OSError:
        break
conn.close()
