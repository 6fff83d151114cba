#!/usr/bin/env python3
# A scripted GSM modem on a pseudo-terminal: argv[1] the line, argv[2] the scenario (JSON):
#   dials [answer of each ATD in turn: "CONNECT", "NO CARRIER", "BUSY", ..., or "" for silence],
#   meters {"<address>": "<pty of a scripted meter>"},
#   um31 {"current": text, "month": text, "badcrc": false}: a UM-31 device answering READCURR and
#   READMONTH=mm with the text and its checksum (python3-crcmod "modbus" over 0x00 + text); a
#   missing text: no answer. Its commands are printed as "UM31 <text>".
# Commands are printed as "CMD <text>" (carriage returns as \r). After CONNECT every frame goes to
# the meter whose address is its first byte (or to the device) and the answer comes back, until
# "+++" returns to command mode.
import crcmod.predefined
import json
import os
import select
import sys
import time

sys.path.insert(0, sys.argv[3] if len(sys.argv) > 3 else os.path.dirname(__file__))
from meters_common import Line, log  # noqa: E402


class ModemLine(Line):
    """A line whose frames are read whole even when the test closes our input meanwhile."""

    def __init__(self, path):
        super().__init__(path)
        self.done = False

    def frame(self, complete=None, idle=60.0):
        buf = b""
        deadline = time.time() + idle
        while True:
            wait = self.gap if buf else max(0.0, deadline - time.time())
            if not buf and self.done and not select.select([self.fd], [], [], 0.2)[0]:
                return None
            if not buf and wait <= 0:
                return None
            watched = [self.fd] if self.done else [self.fd, sys.stdin]
            r, _, _ = select.select(watched, [], [], wait)
            if sys.stdin in r and not sys.stdin.buffer.read1(1024):
                self.done = True  # the test is done with us: what the line holds is still read
                wait = 0.2
                r, _, _ = select.select([self.fd], [], [], wait)
            if self.fd not in r:
                if buf or self.done:
                    return buf or None
                continue
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                return buf or None
            if not chunk:
                return buf or None
            buf += chunk


def main():
    sc = json.loads(sys.argv[2])
    line = ModemLine(sys.argv[1])
    dials = list(sc.get("dials", []))
    meters = {int(k): Line(v) for k, v in sc.get("meters", {}).items()}
    um31 = sc.get("um31")
    crc = crcmod.predefined.mkCrcFun("modbus")
    data_mode = False
    buf = b""
    log("READY")
    while True:
        frame = line.frame(idle=60.0)
        if frame is None:
            return
        if data_mode:
            if frame.startswith(b"+++"):
                # Back to command mode; what followed in the same burst are commands.
                log("CMD +++")
                data_mode = False
                line.send(b"\r\nOK\r\n")
                buf = frame[3:]
                frame = b""
            else:
                log("DATA " + frame.hex())
            if data_mode and um31 is not None:
                text = frame.decode("latin-1")
                log("UM31 " + text.replace("\n", "\\n"))
                key = "current" if "READCURR" in text else "month" if "READMONTH=" in text else None
                body = um31.get(key) if key else None
                if body is not None:
                    raw = body.encode("cp1251")
                    c = crc(b"\x00" + raw)
                    if um31.get("badcrc"):
                        c ^= 0x0101
                    line.send(raw + ("%02X%02X" % (c & 0xFF, c >> 8)).encode() + b"\n\n")
                continue
            if data_mode:
                target = meters.get(frame[0])
                if target is None:
                    continue
                target.send(frame)
                answer = target.frame(idle=0.5)
                if answer:
                    log("ANSWER " + answer.hex())
                    line.send(answer)
                continue
        buf += frame
        while True:
            if buf.startswith(b"+++"):
                log("CMD +++")
                buf = buf[3:]
                line.send(b"\r\nOK\r\n")
                continue
            end = buf.find(b"\r")
            if end < 0:
                break
            cmd = buf[:end].decode("latin-1")
            buf = buf[end + 1:]
            log("CMD " + cmd + "\\r")
            if cmd.startswith("ATD"):
                ans = dials.pop(0) if dials else ""
                if ans == "CONNECT":
                    line.send(b"\r\nCONNECT 9600\r\n")
                    data_mode = True
                elif ans:
                    line.send(b"\r\n" + ans.encode() + b"\r\n")
            else:
                line.send(b"\r\nOK\r\n")


if __name__ == "__main__":
    main()
