#!/usr/bin/env python3
"""A request-module peer for the client library's tests.

    fake_server.py <port> <scenario> [seconds]

Listens on 127.0.0.1:<port> (reads, error texts) and <port>+1 (writes) and answers according
to the scenario; ends by itself after the given seconds (default 10)."""
import select
import socket
import struct
import sys
import time

MAGIC, VERSION = 0x31515256, 1
READ, WRITE, TEXT, ANSWER = 0x2000, 0x3000, 0x2100, 0x8000
HDR = struct.Struct('<IHHIHBBHH80x')
ITEM = 26


def header(cmd, rid, station, status, count):
    return HDR.pack(MAGIC, VERSION, cmd, rid, 0, station, status, count, 0)


def state(head, value, status=0, quality=192):
    # head (5) + 4 spare + FILETIME + quality + status + kind 1 + float
    return head + b'\0' * 4 + struct.pack('<qBBBf', 133000000000000000, quality, status, 1, value)


def main():
    port, scenario = int(sys.argv[1]), sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    rd = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    rd.bind(('127.0.0.1', port))
    wr = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    wr.bind(('127.0.0.1', port + 1))
    print('ready', flush=True)
    seen = set()
    counter = 0
    texts = 0
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([rd, wr], [], [], 0.1)
        for sock in ready:
            data, peer = sock.recvfrom(65536)
            magic, ver, cmd, rid, cport, station, status, count, flags = HDR.unpack_from(data)
            items = [data[100 + i * ITEM: 100 + (i + 1) * ITEM] for i in range(count)]
            counter += 1
            if cmd == READ:
                if scenario == 'silent':
                    continue
                if scenario == 'drop_first' and rid not in seen:
                    seen.add(rid)
                    if len(seen) == 1:
                        continue
                if scenario == 'refuse_read':
                    sock.sendto(header(READ | ANSWER, rid, station, 1, 0), peer)
                    continue
                body = b''
                for it in items:
                    head, index = it[:5], struct.unpack('<H', it[24:26])[0]
                    value = float(struct.unpack('<H', head[3:5])[0]) + 0.5
                    if scenario == 'wrong_head' and index == 0:
                        head = head[:3] + struct.pack('<H', 9999)
                    body += state(head, value) + struct.pack('<H', index)
                if scenario == 'late_old_id':
                    sock.sendto(header(READ | ANSWER, rid ^ 0x5555, station, 0, len(items)) +
                                body.replace(struct.pack('<f', 10.5), struct.pack('<f', -1.0)), peer)
                if scenario == 'truncated':
                    sock.sendto((header(READ | ANSWER, rid, station, 0, len(items)) + body)[:-7], peer)
                    continue
                if scenario == 'count_too_big':
                    sock.sendto(header(READ | ANSWER, rid, station, 0, len(items) + 5) + body, peer)
                    continue
                if scenario == 'wrong_source':
                    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                    other.sendto(header(READ | ANSWER, rid, station, 0, len(items)) + body, peer)
                    other.close()
                    continue
                sock.sendto(header(READ | ANSWER, rid, station, 0, len(items)) + body, peer)
            elif cmd == TEXT:
                if scenario == 'write_rejected_no_text':
                    continue
                texts += 1
                text = 'Текст состояния %d' % items[0][18]
                if scenario == 'text_numbered':
                    text += ', ответ %d' % texts
                text = text.encode('cp1251')
                sock.sendto(header(TEXT | ANSWER, rid, station, 0, 1) + items[0] +
                            struct.pack('<H', len(text)) + text, peer)
            elif cmd == WRITE:
                if scenario == 'write_silent':
                    continue
                if scenario == 'write_refuse':
                    sock.sendto(header(WRITE | ANSWER, rid, station, 2, 0), peer)
                    continue
                if scenario == 'write_error':
                    sock.sendto(header(WRITE | ANSWER, rid, station, 4, 0), peer)
                    continue
                if scenario == 'write_garbage':
                    sock.sendto(b'\x01\x02\x03', peer)
                    continue
                if scenario in ('write_rejected', 'write_rejected_no_text'):  # the module's refusal
                    it = bytearray(items[0])
                    it[18] = 106
                    sock.sendto(header(WRITE | ANSWER, rid, station, 5, 1) + bytes(it), peer)
                    continue
                it = bytearray(items[0])
                if scenario == 'write_late_old_id':  # an earlier write's answer comes first
                    sock.sendto(header(WRITE | ANSWER, rid ^ 0x5555, station, 4, 0), peer)
                if scenario == 'write_bad_state':
                    it[18] = 106
                sock.sendto(header(WRITE | ANSWER, rid, station, 0, 1) + bytes(it), peer)


if __name__ == '__main__':
    main()
