#!/usr/bin/env python3
"""A controller of the link protocol on a serial line, optionally behind a scripted Hayes modem.

    serial_controller.py <device> <address> [--modem CONNECT|BUSY|NO CARRIER|NO ANSWER|SILENT]
                         [--split] [--peer <device>]

Parameters 0..3 hold 1.5, 2.5, 3.5, 4.5 (FLOAT, quality 192). With --split every answer is sent
in two parts with a pause longer than the manager's gap between bytes. Every modem command is
printed with the time it arrived ("+++ 12.345", "ATD8912345 12.400", seconds of the monotonic
clock). With --peer, the first request makes it print the line speed set on the other end of the
pseudo-terminal pair ("speed 230400"). Ends when the line closes or after 60 s.
"""
import os
import struct
import sys
import termios
import time

import serial


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


REQUEST_LENGTH = {10: 5, 20: 9, 22: 11, 24: 7, 30: 13, 66: 5, 110: 39}


def trace(command):
    print('%s %.3f' % (command, time.monotonic()), flush=True)


def peer_speed(device):
    speeds = {getattr(termios, name): int(name[1:]) for name in dir(termios)
              if name.startswith('B') and name[1:].isdigit()}
    fd = os.open(device, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return speeds.get(termios.tcgetattr(fd)[5], -1)
    finally:
        os.close(fd)


def main():
    device, address = sys.argv[1], int(sys.argv[2])
    modem = None
    if '--modem' in sys.argv:
        modem = sys.argv[sys.argv.index('--modem') + 1]
    split = '--split' in sys.argv
    peer = sys.argv[sys.argv.index('--peer') + 1] if '--peer' in sys.argv else None
    values = [struct.pack('<BBf', 192, 0, 1.5 + i) for i in range(4)]
    port = serial.Serial(device, 9600, timeout=0.05)
    online = modem is None
    buf = b''
    end = time.time() + 60
    while time.time() < end:
        chunk = port.read(256)
        if not chunk:
            continue
        buf += chunk
        if not online:
            while b'\r' in buf or buf.startswith(b'+++'):
                if buf.startswith(b'+++'):
                    buf = buf[3:]
                    trace('+++')
                    port.write(b'OK\r\n')
                    continue
                line, _, buf = buf.partition(b'\r')
                line = line.strip().upper()
                buf = buf.lstrip(b'\n')
                if line:
                    trace(line.decode())
                if line.startswith(b'ATD'):
                    if modem == 'SILENT':
                        continue
                    port.write(b'\r\n' + modem.encode() + b'\r\n')
                    if modem == 'CONNECT':
                        online = True
                        buf = b''
                        break
                elif line.startswith(b'AT'):
                    port.write(b'\r\nOK\r\n')
            continue
        if modem and buf.startswith(b'+++'):
            online = False
            buf = buf[3:]
            trace('+++')
            port.write(b'\r\nOK\r\n')
            continue
        while len(buf) >= 5:
            if buf[0] != address or buf[1] != 0x41:
                buf = buf[1:]
                continue
            need = REQUEST_LENGTH.get(buf[2])
            if need is None:
                buf = b''
                break
            if len(buf) < need:
                break
            frame, buf = buf[:need], buf[need:]
            if crc16(frame[:-2]) != struct.unpack('<H', frame[-2:])[0]:
                continue
            code = frame[2]
            if peer:
                print('speed %d' % peer_speed(peer), flush=True)
                peer = None
            if code == 10:
                answer = frame[:3] + struct.pack('<H', len(values))
            elif code == 20:
                n, first = struct.unpack('<HH', frame[3:7])
                answer = frame[:5] + b''.join(values[first:first + n])
            elif code == 30:
                index = struct.unpack('<H', frame[3:5])[0]
                values[index] = frame[5:11]
                answer = frame[:5]
            else:
                continue
            answer += struct.pack('<H', crc16(answer))
            if split:
                port.write(answer[:4])
                port.flush()
                time.sleep(0.3)
                port.write(answer[4:])
            else:
                port.write(answer)


if __name__ == '__main__':
    try:
        main()
    except (serial.SerialException, OSError):
        pass
