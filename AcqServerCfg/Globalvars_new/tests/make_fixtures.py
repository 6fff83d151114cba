#!/usr/bin/env python3
"""Binary fixtures of the server configurator's files, written from the record layouts:
CfgTree 275 bytes, DeviceTree 322, GroupTree 314, TagTree 323, four zero bytes in every string
slot. Usage: make_fixtures.py <folder>."""
import os
import struct
import sys


def text(value, size):
    data = value.encode('cp1251')[:size]
    return data + b'\0' * (size - len(data))


def cfg_tree(active, ident, name, driver, description):
    return struct.pack('<Bi', active, ident) + text(name, 46) + b'\0' * 4 + text(driver, 106) + b'\0' * 4 + \
        text(description, 106) + b'\0' * 4


def device_tree(ident, cfg_id, root_group, name, description=''):
    return struct.pack('<iiii', ident, cfg_id, root_group, -1) + text(name, 46) + b'\0' * 4 + \
        text(description, 252) + b'\0' * 4


def group_tree(ident, device_id, name, description=''):
    return struct.pack('<ii', ident, device_id) + text(name, 46) + b'\0' * 4 + text(description, 252) + b'\0' * 4


def tag_tree(ident, group_id, name, kind, description=''):
    return struct.pack('<iiii', -1, -1, ident, group_id) + text(name, 46) + b'\0' * 4 + struct.pack('<B', kind) + \
        text(description, 248) + b'\0' * 8


def sim_device(name):
    data = name.encode('cp1251')
    return b'SD\x01\x00' + struct.pack('<H', len(data)) + data


def sim_tag(kind=1, signal=0, period=60.0, low=0.0, high=100.0, initial=0.0):
    return b'ST' + struct.pack('<BBffff', kind, signal, period, low, high, initial)


def count(n):
    return struct.pack('<i', n)


def devlibcfg(cfg_record, devices, groups, tags, blocks, library=b''):
    """blocks: per device (device block, tag count, tag blocks concatenated)."""
    out = count(len(library)) + library + cfg_record
    out += count(len(devices)) + b''.join(devices)
    out += count(len(groups)) + b''.join(groups)
    out += count(len(tags)) + b''.join(tags)
    for device_block, tag_count, tag_blocks in blocks:
        out += count(len(device_block)) + device_block + count(tag_count) + count(len(tag_blocks)) + tag_blocks
    return out


def write(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    driver = 'Drivers\\Sim\\SimDriver.so'
    first = cfg_tree(1, 3, 'Котельная', driver, 'Имитатор устройств - ' + driver)
    second = cfg_tree(0, 5, 'Н' * 50, driver, 'описание')
    assert len(first) == 275
    write(folder, 'AcqServer550.cfg', first + second)
    write(folder, 'AcqServer551.cfg', first + second + b'x')

    # Per-configuration files found by the scan: ids 7 and 12, one not numeric.
    for ident, name in ((7, 'Седьмая'), (12, 'Двенадцатая')):
        write(folder, 'DevLibCfg%d' % ident,
              devlibcfg(cfg_tree(1, 99, name, driver, ''), [], [], [], [], library=b'abc'))
    write(folder, 'DevLibCfgX', devlibcfg(cfg_tree(1, 1, 'X', driver, ''), [], [], [], []))

    cfg = cfg_tree(1, 1, 'Имитатор', driver, '')
    dev = [device_tree(0, 1, 0, 'Устройство')]
    root = [group_tree(0, 0, 'RootGroup')]
    # Six tag blocks against four tag records, and four against six.
    four = [tag_tree(i, 0, 'Тег %d' % i, 1) for i in range(1, 5)]
    six = [tag_tree(i, 0, 'Тег %d' % i, 1) for i in range(1, 7)]
    blocks6 = b''.join(sim_tag(initial=float(i)) for i in range(6))
    blocks4 = b''.join(sim_tag(initial=float(i)) for i in range(4))
    write(folder, 'six_blocks_four_records',
          devlibcfg(cfg, dev, root, four, [(sim_device('Устройство'), 6, blocks6)]))
    write(folder, 'four_blocks_six_records',
          devlibcfg(cfg, dev, root, six, [(sim_device('Устройство'), 4, blocks4)]))

    # A file that ends inside the tag records: the tags read so far stay.
    whole = devlibcfg(cfg, dev, root, six, [(sim_device('Устройство'), 6, blocks6)])
    tags_start = 4 + 275 + 4 + 322 + 4 + 314 + 4
    write(folder, 'ends_in_tags', whole[:tags_start + 2 * 323 + 100])

    # A device block length larger than the file.
    huge = devlibcfg(cfg, dev, root, four, [])
    write(folder, 'huge_length', huge + count(0x7FFFFFF0) + b'SD')
    # Counts larger than the file.
    write(folder, 'huge_count', count(0) + cfg + count(0x10000000) + device_tree(0, 1, 0, 'Одно'))


if __name__ == '__main__':
    main(sys.argv[1])
