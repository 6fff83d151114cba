#!/usr/bin/env python3
"""A client of the request module for its tests; prints one line with the outcome.

    request_client.py <server ip> <port> <source ip> read <number>...
    request_client.py <server ip> <port> <source ip> write <number> <value>
    request_client.py <server ip> <port> <source ip> text <state>
    request_client.py <server ip> <port> <source ip> garbage
The station byte of the heads is 0 unless REQUEST_STATION is set; a read's <number> may also be
<station>:<number>. REQUEST_TIMEOUT (seconds, default 2) bounds the wait for the answer.
"""
import os
import socket
import struct
import sys

MAGIC, VERSION = 0x31515256, 1
READ, WRITE, TEXT, ANSWER = 0x2000, 0x3000, 0x2100, 0x8000
HDR = struct.Struct('<IHHIHBBHH80x')


def header(cmd, rid, count):
    return HDR.pack(MAGIC, VERSION, cmd, rid, 0, 0, 0, count, 0)


STATION = int(os.environ.get('REQUEST_STATION', '0'))


def item(number, index, value=0.0, state=0, station=None):
    head = struct.pack('<BBBH', STATION if station is None else station, 1, 0, number)
    return head + b'\0' * 4 + struct.pack('<qBBBf', 0, 0, state, 1, value) + struct.pack('<H', index)


def main():
    server, port, source, op = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    args = sys.argv[5:]
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((source, 0))
    s.settimeout(float(os.environ.get('REQUEST_TIMEOUT', '2')))
    rid = 4242
    if op == 'read':
        def read_item(text, i):
            station, _, number = text.rpartition(':')
            return item(int(number), i, station=int(station) if station else None)
        body = b''.join(read_item(n, i) for i, n in enumerate(args))
        s.sendto(header(READ, rid, len(args)) + body, (server, port))
    elif op == 'write':
        s.sendto(header(WRITE, rid, 1) + item(int(args[0]), 0, float(args[1])), (server, port + 1))
    elif op == 'text':
        s.sendto(header(TEXT, rid, 1) + item(1, 0, 0.0, int(args[0])), (server, port))
    elif op == 'garbage':
        s.sendto(header(READ, rid, 50) + item(1, 0), (server, port))  # count larger than the datagram
        s.sendto(b'\xff' * 7, (server, port))
        s.sendto(header(READ, rid, 1) + item(7, 0), (server, port))   # the module still answers
    try:
        data, _ = s.recvfrom(65536)
    except socket.timeout:
        print('timeout')
        return
    magic, ver, cmd, arid, cport, station, status, count, flags = HDR.unpack_from(data)
    out = ['cmd=%x' % cmd, 'id=%d' % arid, 'status=%d' % status, 'count=%d' % count]
    for i in range(count):
        it = data[100 + i * 26: 126 + i * 26]
        number = struct.unpack('<H', it[3:5])[0]
        q, st, kind, value = struct.unpack('<BBBf', it[17:24])
        station = it[0]
        prefix = '%d:' % station if station != STATION else ''
        out.append('%s%d:%d:%g' % (prefix, number, st, value))
    if cmd == (TEXT | ANSWER) and status == 0:
        n = struct.unpack('<H', data[126:128])[0]
        out.append('text=' + data[128:128 + n].decode('cp1251'))
    print(' '.join(out))


if __name__ == '__main__':
    main()
