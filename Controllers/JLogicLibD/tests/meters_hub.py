#!/usr/bin/env python3
# Scripted mPLC-II hubs on one line: argv[1] the pty, argv[2] the scenario (JSON):
#   {"hubs": {"<addr>": {"cfg": n, "segments": n, "clock": [s, mi, h, wd, d, mo, y], "nodes": [addr, ...],
#                        "refuse": [addr, ...], "silent": false}},
#    "answers": {"<meter addr>": {"<request hex>": [data bytes]}}, "status": {"<meter addr>": n}}
# A queued meter request is done (status 3, or the meter's own status, with an answer) at the next
# status query. Every request is printed as "REQ <hex>"; added nodes as "NODE <hex>".
import sys

from meters_common import Line, log, packet, packet_complete, scenario


def main():
    sc = scenario()
    line = Line(sys.argv[1])
    hubs = {int(k): v for k, v in sc.get("hubs", {}).items()}
    answers = sc.get("answers", {})
    statuses = sc.get("status", {})
    slots = {}  # (hub, meter, slot) -> request bytes
    log("READY")
    while True:
        req = line.frame(packet_complete)
        if req is None:
            return
        log("REQ", req.hex())
        addr = req[5] | (req[6] << 8)
        data = req[8:8 + req[7]]
        hub = hubs.get(addr)
        if hub is None or hub.get("silent") or not data:
            continue
        c = data[0]
        body = None
        if c == 0x1D:
            body = [0x1D]
        elif c == 0x80:
            body = [0x80, hub.get("cfg", 0x08)]
        elif c == 0x00:
            hub["cfg"] = data[1]
            body = [0x80]
        elif c == 0x99:
            body = [0x99, hub.get("segments", 1)]
        elif c == 0x19:
            body = [0x99]
        elif c == 0x90:
            page = data[1]
            nodes = hub.get("nodes", [])[32 * page:32 * page + 32]
            body = [0x90, page]
            for n in nodes:
                body += list(n.to_bytes(4, "little"))
        elif c == 0x81:
            s, mi, h, wd, d, mo, y = hub["clock"]
            body = [0x81, s, mi, h, wd, d - 1, mo - 1, y - 2000]
        elif c == 0x01:
            body = [0x81]
        elif c == 0x15:
            node = int.from_bytes(data[1:5], "little")
            if node in hub.get("refuse", []):
                body = [0x95]
            else:
                hub.setdefault("nodes", []).append(node)
                log("NODE", "%08X" % node)
                body = [0x15]
        elif c == 0x1F:
            body = [0x9F]
        elif c == 0x7D:
            hub["nodes"] = []
            body = [0x7D]
        elif c in (0x9A, 0x1A, 0x1B, 0x9C):
            meter = int.from_bytes(data[1:5], "little")
            slot = data[5]
            key = (addr, meter, slot)
            head = list(data[1:6])
            if c == 0x1B:
                slots[key] = bytes(data[7:])
                body = [0x9B] + head
            elif c == 0x1A:
                body = [0x9A] + head
            elif c == 0x9A:
                status = 0
                if key in slots:
                    status = statuses.get(str(meter), 3) | 0x10
                body = [0x9A] + head + [status]
            else:
                request = slots.pop(key, None)
                if request is None:
                    body = [0x9C]
                else:
                    reply = answers.get(str(meter), {}).get(request.hex(), [])
                    body = [0x9C] + head + [0] * 6 + [0xC0] + reply
        if body is None:
            continue
        line.send(packet(addr, 0xFFFF, body))


if __name__ == "__main__":
    main()
