#!/usr/bin/env python3
# Scripted Mercury PLC concentrators on one line: argv[1] the pty, argv[2] the scenario (JSON):
#   {"concentrators": {"<addr>": {"clock": [s, mi, h, wd, d, mo, y],
#                                 "meters": {"<addr>": [[code, value, data, flip, mi, h, d, mo, y], ...]}}},
#    "silent": [addr, ...], "damage": {"<addr>": "crc" | "address" | "short" | "checksum"},
#    "tunnel": false}
# Every request is printed as "REQ <hex>".
import sys

from meters_common import (Line, check_word, envelope, envelope_complete, log, packet, packet_complete, scenario)


def main():
    sc = scenario()
    line = Line(sys.argv[1])
    tunnel = sc.get("tunnel", False)
    concentrators = {int(k): v for k, v in sc.get("concentrators", {}).items()}
    silent = set(sc.get("silent", []))
    damage = {int(k): v for k, v in sc.get("damage", {}).items()}
    served = set()  # with "once", a meter's records come in the first answer only
    log("READY")
    while True:
        req = line.frame(envelope_complete if tunnel else packet_complete)
        if req is None:
            return
        log("REQ", req.hex())
        if tunnel:
            if req[7] == 0:  # a command for the tunnel device
                line.send(envelope(bytes([req[8], 0]), 0))
                continue
            req = req[8:8 + (req[5] | (req[6] << 8))]
        addr = req[5] | (req[6] << 8)
        data = req[8:8 + req[7]]
        conc = concentrators.get(addr)
        if conc is None or addr in silent:
            continue
        if data[0] == 0x81:
            s, mi, h, wd, d, mo, y = conc["clock"]
            body = bytes([0x81, s, mi, h, wd, d - 1, mo - 1, y - 2000])
        elif data[0] == 0x85:
            meter = str(data[1] | (data[2] << 8))
            body = bytes([0x85, data[1], data[2]])
            records = conc.get("meters", {}).get(meter, [])
            if sc.get("once") and meter in served:
                records = []
            served.add(meter)
            for code, value, cdata, flip, mi, h, d, mo, y in records:
                w = check_word(cdata) ^ flip
                body += bytes([code, value & 0xFF, value >> 8, w & 0xFF, w >> 8, 0, mi, h, d - 1, mo - 1,
                               (y - 2000) & 0xFF])
        else:
            continue
        ans = bytearray(packet(addr, 0xFFFF, body))
        kind = damage.get(addr)
        if kind == "crc":
            ans[0] ^= 0x01
        elif kind == "address":
            ans = bytearray(packet(addr ^ 1, 0xFFFF, body))
        elif kind == "checksum":
            ans[-1] ^= 0x55
        elif kind == "short":
            ans = ans[:len(ans) // 2]
        line.send(envelope(bytes(ans), 1) if tunnel else ans)


if __name__ == "__main__":
    main()
