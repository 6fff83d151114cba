# Shared pieces of the scripted meters and hubs: the serial line, CRCs, the PLC packet.
import json
import os
import select
import sys
import termios
import time
import tty


def open_line(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    return fd


class Line:
    """Reads frames from the line: a frame ends when the line stays quiet for `gap` seconds,
    or when `complete(buffer)` says so."""

    def __init__(self, path, gap=0.03):
        self.fd = open_line(path)
        self.gap = gap

    def frame(self, complete=None, idle=30.0):
        buf = b""
        deadline = time.time() + idle
        while True:
            wait = self.gap if buf else max(0.0, deadline - time.time())
            if not buf and wait <= 0:
                return None
            r, _, _ = select.select([self.fd, sys.stdin], [], [], wait)
            if sys.stdin in r and not sys.stdin.buffer.read1(1024):
                return None  # the test is done with us
            if self.fd not in r:
                if buf:
                    return buf
                continue
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                return None
            if not chunk:
                return None
            buf += chunk
            if complete and complete(buf):
                return buf

    def send(self, data):
        os.write(self.fd, bytes(data))


def log(*parts):
    print(*parts, flush=True)


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def with_crc16(data):
    c = crc16(data)
    return bytes(data) + bytes([c & 0xFF, c >> 8])


def crc24(data):
    crc = 0xB704CE
    for b in data:
        crc ^= b << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x864CFB
    return crc & 0xFFFFFF


def checksum(data):
    return (sum(data) - 1) & 0xFF


def packet(dest, source, data):
    """A packet: CRC-24 of bytes 3-7, destination, source, length, data, checksum."""
    head = bytes([dest & 0xFF, dest >> 8, source & 0xFF, source >> 8, len(data)])
    c = crc24(head)
    return bytes([c & 0xFF, (c >> 8) & 0xFF, c >> 16]) + head + bytes(data) + bytes([checksum(data)])


def packet_complete(buf):
    return len(buf) >= 9 and len(buf) >= 9 + buf[7]


def envelope(payload, kind):
    head = bytes([0, 0, len(payload) & 0xFF, len(payload) >> 8, kind])
    c = crc24(head)
    return bytes([c & 0xFF, (c >> 8) & 0xFF, c >> 16]) + head + bytes(payload) + bytes([checksum(payload)])


def crc16_complete(buf):
    """A meter request ends with its CRC-16: no need to wait for the quiet line."""
    return len(buf) >= 4 and crc16(buf) == 0


def envelope_complete(buf):
    return len(buf) >= 9 and len(buf) >= 9 + (buf[5] | (buf[6] << 8))


def bcd(v):
    return ((v // 10) << 4) | (v % 10)


CHECK_ROWS = [0xD4, 0xA9, 0x53, 0xA6, 0x4D, 0x9A, 0x35, 0x6A]


def check_word(data):
    c = 0
    for b in range(8):
        if data & (1 << b):
            c ^= CHECK_ROWS[b]
    return data | (c << 8)


def scenario():
    return json.loads(sys.argv[2]) if len(sys.argv) > 2 else {}
