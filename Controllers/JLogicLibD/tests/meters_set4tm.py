#!/usr/bin/env python3
# A scripted SET-4TM meter: argv[1] the pty, argv[2] the scenario (JSON):
#   address, password (hex), params [b1, b2, b3], interval, clock [s, mi, h, wd, d, mo, y, winter],
#   instant {"<selector>": [b1, b2, b3]}, two [v1, v2], energy {"<fn>,<code>,<tariff>": [a1, r1, a2, r2]},
#   last [mi, h, d, mo, y], search {"<h>,<d>,<mo>,<y>": address}, memory {"<address>": [8 bytes]},
#   silent, cut {"<fn hex>": length}
# Every request is printed as "REQ <hex>" (this meter's password included: it is a test peer).
import sys

from meters_common import Line, bcd, crc16, crc16_complete, log, scenario, with_crc16


def main():
    sc = scenario()
    line = Line(sys.argv[1])
    addr = sc.get("address", 1)
    password = bytes.fromhex(sc.get("password", "000000000000"))
    cut = {int(k, 16): v for k, v in sc.get("cut", {}).items()}
    search = sc.get("search", {})
    memory = {int(k): bytes(v) for k, v in sc.get("memory", {}).items()}
    found = None
    log("READY")
    while True:
        req = line.frame(crc16_complete)
        if req is None:
            return
        log("REQ", req.hex())
        if len(req) < 4 or crc16(req) != 0 or req[0] != addr or sc.get("silent"):
            continue
        fn = req[1]
        body = None
        if fn == 0x01:
            body = [0 if req[2:8] == password else 5]
        elif fn == 0x02:
            body = [0]
        elif fn == 0x03 and req[2] == 0x0D:
            body = [0]
        elif fn == 0x03 and req[2] == 0x28:
            h, d, mo, y = req[6], req[7], req[8], req[9]
            key = "%d,%d,%d,%d" % (int("%x" % h), int("%x" % d), int("%x" % mo), int("%x" % y) + 2000)
            found = search.get(key)
            body = [0]
        elif fn == 0x04:
            s, mi, h, wd, d, mo, y, winter = sc["clock"]
            body = [bcd(s), bcd(mi), bcd(h), wd, bcd(d), bcd(mo), bcd(y - 2000), winter]
        elif fn in (0x05, 0x0A):
            key = "%d,%d,%d" % (fn, req[2], req[3] if fn == 0x05 else req[4])
            vals = sc.get("energy", {}).get(key, [0, 0, 0, 0])
            body = []
            for v in vals:
                body += list(v.to_bytes(4, "big"))
        elif fn == 0x06 and req[2] == 0x03:
            a = (req[3] << 8) | req[4]
            body = list(memory.get(a, bytes(8)))
        elif fn == 0x08:
            par = req[2]
            if par == 0x12:
                body = sc.get("params", [0x00, 0x00, 0x10])
            elif par == 0x06:
                body = [0, sc.get("interval", 30)]
            elif par == 0x11:
                body = sc.get("instant", {}).get(str(req[3]), [0, 0, 0])
            elif par == 0x02:
                v1, v2 = sc.get("two", [0, 0])
                body = list(v1.to_bytes(2, "big")) + list(v2.to_bytes(2, "big")) + [0] * 6
            elif par == 0x04:
                mi, h, d, mo, y = sc["last"]
                body = [bcd(mi), bcd(h), bcd(d), bcd(mo), bcd(y - 2000), 0, 0]
            elif par == 0x18:
                if found is None:
                    body = [2, 0, 0, 0, 0]
                else:
                    body = [0, 0, 0, found >> 8, found & 0xFF]
        if body is None:
            continue
        ans = with_crc16(bytes([addr] + body))
        if fn in cut:
            ans = ans[:cut[fn]]
        line.send(ans)


if __name__ == "__main__":
    main()
