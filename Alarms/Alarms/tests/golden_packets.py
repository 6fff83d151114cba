#!/usr/bin/env python3
"""Golden bytes of the ten alarm-protocol packets, written from the packet table with struct.

Prints one line per packet: "<name> <hex>". The C++ tests build the same packets from the same
field values and compare, and parse these bytes back.
"""
import struct

MARK = 0xBB


def header(ptype, length):
    return struct.pack('<BBH', MARK, ptype, length)


def passport():
    # head: station 1, type 1, group 2, number 40000; 4 spare bytes; FILETIME; quality, status,
    # value kind; float value
    return struct.pack('<BBBH4sqBBBf', 1, 1, 2, 40000, b'\0' * 4, 133000000000000000, 192, 4, 1, 105.5)


def alarm(number, value_text, message):
    v = value_text.encode('cp1251')
    m = message.encode('cp1251')
    length = 48 + len(v) + len(m)
    body = struct.pack('<HiBBB', number, 0x12345678, 1, 1, 3) + passport() + struct.pack('<Bd', 5, 45000.5)
    return header(3, length) + body + v + b'\0' + m + b'\0'


def ack(number, user, comment):
    u = user.encode('cp1251')
    c = comment.encode('cp1251')
    return header(9, 12 + len(u) + len(c)) + struct.pack('<Hi', number, -5) + u + b'\0' + c + b'\0'


PACKETS = [
    ('hello', header(1, 4)),
    ('hello_answer', header(2, 4)),
    ('alarm', alarm(1, '', 'ВАУ (Температура воды)')),
    ('alarm_long', alarm(65535, 'Ж' * 31, 'Я' * 255)),
    ('alarm_receipt', header(4, 6) + struct.pack('<H', 65535)),
    ('keep_alive', header(5, 4)),
    ('keep_alive_answer', header(6, 4)),
    ('send_all', header(7, 4)),
    ('send_all_answer', header(8, 4)),
    ('ack', ack(7, 'Оператор', 'принято')),
    ('ack_receipt', header(10, 6) + struct.pack('<H', 7)),
]

if __name__ == '__main__':
    for name, data in PACKETS:
        print(name, data.hex())
