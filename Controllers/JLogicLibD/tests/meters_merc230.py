#!/usr/bin/env python3
# A scripted Mercury 230 meter: argv[1] the pty, argv[2] the scenario (JSON):
#   address, password (hex), constant code, version [a, b, c], clock [s, mi, h, wd, d, mo, y, winter],
#   instant {"<selector>": [b1, b2, b3]}, energy {"<code>,<group>": [a+, a-, r+, r-] or null},
#   status {"<code>,<group>": n} (answered once with a status answer), memory2 {"<address>": [4 values]},
#   last [address, status, h, mi, d, mo, y, interval], records {"<address>": [15 bytes]}, tunnel
# Every request is printed as "REQ <hex>".
import sys

from meters_common import (Line, bcd, crc16, crc16_complete, envelope, envelope_complete, log, scenario,
                           with_crc16)


def value_bytes(v):
    if v is None:
        return [0xFF] * 4
    return [(v >> 16) & 0xFF, (v >> 24) & 0xFF, v & 0xFF, (v >> 8) & 0xFF]


def main():
    sc = scenario()
    line = Line(sys.argv[1])
    tunnel = sc.get("tunnel", False)
    addr = sc.get("address", 1)
    password = bytes.fromhex(sc.get("password", "010101010101"))
    status = dict(sc.get("status", {}))
    log("READY")
    while True:
        req = line.frame(envelope_complete if tunnel else crc16_complete)
        if req is None:
            return
        log("REQ", req.hex())
        if tunnel:
            if req[7] == 0:
                line.send(envelope(bytes([req[8], 0]), 0))
                continue
            req = req[8:8 + (req[5] | (req[6] << 8))]
        if len(req) < 4 or crc16(req) != 0 or req[0] != addr:
            continue
        fn = req[1]
        body = None
        if fn == 0x01:
            body = [0 if req[3:9] == password else 5]
        elif fn == 0x02:
            body = [0]
        elif fn == 0x03 and req[2] == 0x0D:
            body = [0]
        elif fn == 0x04:
            s, mi, h, wd, d, mo, y, winter = sc["clock"]
            body = [bcd(s), bcd(mi), bcd(h), wd, bcd(d), bcd(mo), bcd(y - 2000), winter]
        elif fn == 0x05:
            key = "%d,%d" % (req[2], req[3])
            if key in status:
                body = [status.pop(key)]
            else:
                vals = sc.get("energy", {}).get(key, [0, 0, 0, 0])
                body = sum((value_bytes(v) for v in vals), [])
        elif fn == 0x06 and req[2] == 0x02:
            a = (req[3] << 8) | req[4]
            vals = sc.get("memory2", {}).get(str(a), [0, 0, 0, 0])
            body = sum((value_bytes(v) for v in vals), [])
        elif fn == 0x06 and req[2] == 0x03:
            a = (req[3] << 8) | req[4]
            body = sc.get("records", {}).get(str(a), [0] * 15)
        elif fn == 0x08:
            par = req[2]
            if par == 0x12:
                body = [0, sc.get("constant", 0), 0, 0, 0, 0]
            elif par == 0x03:
                body = sc.get("version", [7, 0, 9])
            elif par == 0x11:
                body = sc.get("instant", {}).get(str(req[3]), [0, 0, 0])
            elif par == 0x02:
                body = [0, 1, 0, 2]
            elif par == 0x13:
                a, st, h, mi, d, mo, y, iv = sc["last"]
                body = [a >> 8, a & 0xFF, st, bcd(h), bcd(mi), bcd(d), bcd(mo), bcd(y - 2000), iv]
        if body is None:
            continue
        ans = with_crc16(bytes([addr] + body))
        line.send(envelope(ans, 1) if tunnel else ans)


if __name__ == "__main__":
    main()
