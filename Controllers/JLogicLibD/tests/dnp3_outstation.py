#!/usr/bin/python3
"""A scripted DNP3 outstation (IEEE 1815 link, transport and application layers) on a serial
device, for the runtime's tests.

usage: dnp3_outstation.py DEVICE ADDRESS MODES   (MODES: comma list, or "-")
  restart    report DEVICE_RESTART until it is cleared (object 80)
  needtime   report NEED_TIME until the time is written (object 50)
  short      end the class 0 response with an object header whose objects are missing
  cut        send every response frame cut short
  badcontrol echo controls with status 4
  confirm    send responses as CONFIRMED_USER_DATA (the master acknowledges them)
  big        add 120 analog inputs so the response takes several transport segments
A line "unsol" on stdin sends an unsolicited response (answered "OK").
Prints "READY", then one line per event: "RX <hex>"/"TX <hex>" for every frame, and READ,
WRITE80, TIME <ms>, DELAY, OPERATE ..., CONFIRM <control>, ACK. Ends when stdin closes or
after 20 s."""
import os
import select
import struct
import sys
import termios
import time
import tty

import crcmod

crc16 = crcmod.predefined.mkCrcFun("crc-16-dnp")
device, address, modes = sys.argv[1], int(sys.argv[2]), set(sys.argv[3].split(","))
fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
attrs = termios.tcgetattr(fd)
attrs[3] &= ~termios.ECHO
termios.tcsetattr(fd, termios.TCSANOW, attrs)

restart = "restart" in modes
needtime = "needtime" in modes
tseq = 0
fcb = 0
useq = 0


def out(line):
    print(line, flush=True)


def crc_bytes(b):
    return struct.pack("<H", crc16(b))


def link_frame(ctrl, data):
    head = bytes([0x05, 0x64, 5 + len(data), ctrl]) + struct.pack("<HH", 0, address)
    frame = head + crc_bytes(head)
    for i in range(0, len(data), 16):
        block = data[i:i + 16]
        frame += block + crc_bytes(block)
    return frame


def send_frame(frame):
    out("TX " + frame.hex())
    if "cut" in modes and len(frame) > 20:
        frame = frame[:20]
    os.write(fd, frame)


def send_fragment(apdu):
    global tseq, fcb
    chunks = [apdu[i:i + 249] for i in range(0, len(apdu), 249)] or [b""]
    for n, chunk in enumerate(chunks):
        th = (0x40 if n == 0 else 0) | (0x80 if n == len(chunks) - 1 else 0) | tseq
        tseq = (tseq + 1) % 64
        if "confirm" in modes:
            ctrl = 0x40 | 0x10 | (0x20 if fcb else 0) | 3
            fcb ^= 1
        else:
            ctrl = 0x44
        send_frame(link_frame(ctrl, bytes([th]) + chunk))


def iin():
    return bytes([(0x80 if restart else 0) | (0x10 if needtime else 0), 0])


def class0_objects():
    o = bytes([1, 1, 0x00, 0, 15, 0x01, 0x80])
    o += bytes([30, 1, 0x01]) + struct.pack("<HH", 0, 1) + bytes([1]) + struct.pack("<i", 1000)
    o += bytes([1]) + struct.pack("<i", -20)
    o += bytes([20, 1, 0x00, 0, 0, 1]) + struct.pack("<I", 777)
    o += bytes([10, 2, 0x00, 3, 3, 0x81])
    o += bytes([40, 2, 0x00, 2, 2, 0x01]) + struct.pack("<h", 0)
    if "big" in modes:
        o += bytes([30, 3, 0x01]) + struct.pack("<HH", 100, 219)
        o += b"".join(struct.pack("<i", 5000 + i) for i in range(120))
    if "short" in modes:
        o += bytes([30, 1, 0x00, 2, 11, 1]) + struct.pack("<i", 42)  # ten announced, one given
    return o


def respond(seq, objects=b""):
    ac = 0xC0 | (0x20 if "ask_con" in modes else 0) | seq
    send_fragment(bytes([ac, 0x81]) + iin() + objects)


def application(apdu):
    global restart, needtime
    ac, fn, objs = apdu[0], apdu[1], apdu[2:]
    seq = ac & 0x0F
    if fn == 0:
        out("CONFIRM %02x" % ac)
    elif fn == 1:
        out("READ " + objs.hex())
        respond(seq, class0_objects())
    elif fn == 2 and objs[:2] == bytes([80, 1]):
        out("WRITE80 " + objs.hex())
        restart = False
        respond(seq)
    elif fn == 2 and objs[:2] == bytes([50, 1]):
        ms = int.from_bytes(objs[4:10], "little")
        out("TIME %d" % ms)
        needtime = False
        respond(seq)
    elif fn == 23:
        out("DELAY")
        respond(seq, bytes([52, 2, 0x07, 1]) + struct.pack("<H", 3))
    elif fn == 5:
        status = 4 if "badcontrol" in modes else 0
        if objs[0] == 12:
            out("OPERATE 12 index=%d code=%02x" % (objs[4], objs[5]))
            echo = objs[:15] + bytes([status])
        else:
            value = struct.unpack("<h", objs[5:7])[0]
            out("OPERATE 41 index=%d value=%d" % (objs[4], value))
            echo = objs[:7] + bytes([status])
        respond(seq, echo)
    else:
        out("UNKNOWN %02x" % fn)


def handle(frame):
    ctrl = frame[3]
    if not ctrl & 0x40:
        out("ACK")
        return
    func = ctrl & 0x0F
    if func == 0:
        out("RESETLINK")
        send_frame(link_frame(0x00, b""))
        return
    data = b""
    body = frame[10:]
    while body:
        block = body[:min(16, len(body) - 2)]
        data += block
        body = body[len(block) + 2:]
    if func in (3, 4) and data:
        application(data[1:])


def unsolicited():
    send_fragment(bytes([0xF0 | useq, 0x82]) + iin() +
                  bytes([30, 2, 0x17, 1, 5, 0x01]) + struct.pack("<h", 1234))


out("READY")
buf = b""
end = time.time() + 20
while time.time() < end:
    r, _, _ = select.select([fd, sys.stdin], [], [], 0.2)
    if sys.stdin in r:
        command = sys.stdin.readline()
        if not command:
            break
        if command.strip() == "unsol":
            unsolicited()
            out("OK")
    if fd not in r:
        continue
    try:
        buf += os.read(fd, 1024)
    except OSError:
        break
    while True:
        start = buf.find(b"\x05\x64")
        if start < 0 or len(buf) - start < 10:
            break
        buf = buf[start:]
        length = buf[2]
        size = 10 + (length - 5) + 2 * ((length - 5 + 15) // 16)
        if len(buf) < size:
            break
        frame, buf = buf[:size], buf[size:]
        out("RX " + frame.hex())
        handle(frame)
