#!/usr/bin/env python3
"""The alarm service seen by clients written independently with asyncio and struct.

Usage: alarm_client_test.py <AlarmsTestHost program>

The host program loads Alarms.so, prints its port and takes commands on stdin. Every check here
talks to the module over TCP on 127.0.0.1 only; every wait has a time-out.
"""
import asyncio
import struct
import sys
import time

MARK = 0xBB
HELLO = bytes([MARK, 1, 4, 0])
HELLO_ANSWER = bytes([MARK, 2, 4, 0])
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print('FAIL:', text, flush=True)
    else:
        print('ok:', text, flush=True)


def packet(ptype, payload=b''):
    return struct.pack('<BBH', MARK, ptype, 4 + len(payload)) + payload


def receipt(number):
    return packet(4, struct.pack('<H', number))


def ack_packet(number, alarm_id, user, comment=''):
    return packet(9, struct.pack('<Hi', number, alarm_id) + user.encode('cp1251') + b'\0' +
                  comment.encode('cp1251') + b'\0')


def parse_alarm(p):
    number, alarm_id, kind, state, code = struct.unpack_from('<HiBBB', p, 4)
    prior, = struct.unpack_from('<B', p, 37)
    value_end = p.index(b'\0', 46)
    message_end = p.index(b'\0', value_end + 1)
    return {'number': number, 'id': alarm_id, 'kind': kind, 'state': state, 'code': code, 'prior': prior,
            'value': p[46:value_end].decode('cp1251'), 'message': p[value_end + 1:message_end].decode('cp1251')}


class Host:
    def __init__(self, program):
        self.program = program

    async def start(self):
        self.proc = await asyncio.create_subprocess_exec(self.program, stdin=asyncio.subprocess.PIPE,
                                                         stdout=asyncio.subprocess.PIPE)
        self.port = None
        while True:
            line = (await asyncio.wait_for(self.proc.stdout.readline(), 20)).decode().strip()
            if not line or line == 'FAILED':
                raise RuntimeError('host did not start: ' + line)
            if line.startswith('PORT '):
                self.port = int(line.split()[1])
            if line == 'READY':
                return

    async def command(self, text):
        self.proc.stdin.write((text + '\n').encode())
        await self.proc.stdin.drain()
        lines = []
        while True:
            line = (await asyncio.wait_for(self.proc.stdout.readline(), 20)).decode('utf-8').strip()
            lines.append(line)
            if line.startswith('OK') or line == 'END':
                return lines

    async def stop(self):
        self.proc.stdin.write(b'quit\n')
        await self.proc.stdin.drain()
        await asyncio.wait_for(self.proc.wait(), 20)


class Client:
    """One connection; packets are read whole by their declared length."""

    async def connect(self, port, hello=True):
        self.reader, self.writer = await asyncio.open_connection('127.0.0.1', port)
        if hello:
            self.writer.write(HELLO)
            await self.writer.drain()
            return await self.read(5) == HELLO_ANSWER
        return True

    async def read(self, timeout):
        head = await asyncio.wait_for(self.reader.readexactly(4), timeout)
        length, = struct.unpack_from('<H', head, 2)
        return head + await asyncio.wait_for(self.reader.readexactly(length - 4), timeout)

    async def send(self, data):
        self.writer.write(data)
        await self.writer.drain()

    async def closed_within(self, timeout):
        """True when the server ends the connection within the time-out."""
        end = time.monotonic() + timeout
        try:
            while time.monotonic() < end:
                p = await self.read(end - time.monotonic())
                if p[1] == 5:  # keep-alives are not answered here
                    continue
        except asyncio.IncompleteReadError:
            return True
        except (asyncio.TimeoutError, ConnectionResetError):
            return False
        return False

    def close(self):
        self.writer.close()


async def keep_alive_checks(port):
    answering, silent = Client(), Client()
    check(await answering.connect(port), 'keep-alive clients connect')
    await silent.connect(port)
    started = time.monotonic()
    p = await answering.read(20)
    waited = time.monotonic() - started
    check(p == packet(5) and 9.5 <= waited <= 13, 'a keep-alive after 10 s without traffic (%.1f s)' % waited)
    await answering.send(packet(6))
    # The silent one gets its keep-alive too and is dropped 5 s after it.
    dropped = await silent.closed_within(9)
    dropped_after = time.monotonic() - started
    check(dropped and 14 <= dropped_after <= 18, 'no keep-alive answer: dropped 5 s later (%.1f s)' % dropped_after)
    await answering.send(packet(5))
    check(await answering.read(5) == packet(6), 'the answering client stays and its keep-alive is answered')
    answering.close()


async def connect_checks(port):
    # A silent client does not stop another from connecting, and is dropped after 5 s.
    silent = Client()
    await silent.connect(port, hello=False)
    started = time.monotonic()
    first = Client()
    check(await first.connect(port), 'hello is answered while another client stays silent')
    check(time.monotonic() - started < 1, 'the answer came at once')
    # A hello split over two segments is taken.
    split = Client()
    await split.connect(port, hello=False)
    await split.send(HELLO[:2])
    await asyncio.sleep(0.2)
    await split.send(HELLO[2:])
    check(await split.read(5) == HELLO_ANSWER, 'a hello in two segments is answered')
    # Something else than a hello: dropped without an answer.
    wrong = Client()
    await wrong.connect(port, hello=False)
    await wrong.send(packet(5))
    check(await wrong.closed_within(2), 'a first packet other than hello ends the connection')
    check(await silent.closed_within(7) and 4.5 <= time.monotonic() - started <= 7,
          'the silent client is dropped after 5 s')
    first.close()
    split.close()


class Confirming:
    """Reads a client's packets in the background, confirming every alarm."""

    def __init__(self, client):
        self.client = client
        self.alarms = []
        self.others = []
        self.task = asyncio.ensure_future(self.run())

    async def run(self):
        try:
            while True:
                p = await self.client.read(60)
                if p[1] == 3:
                    a = parse_alarm(p)
                    self.alarms.append(a)
                    await self.client.send(receipt(a['number']))
                elif p[1] == 5:
                    await self.client.send(packet(6))
                else:
                    self.others.append(p)
        except (asyncio.TimeoutError, asyncio.IncompleteReadError, ConnectionError):
            pass

    async def wait_alarms(self, n, timeout=5):
        end = time.monotonic() + timeout
        while len(self.alarms) < n and time.monotonic() < end:
            await asyncio.sleep(0.02)
        return len(self.alarms) >= n


async def alarm_checks(host):
    port = host.port
    first, second = Client(), Client()
    check(await first.connect(port), 'first client connects')
    check(await second.connect(port), 'second client connects')
    other = Confirming(second)

    # An alarm: number 1, receipt.
    await host.command('analog 1 85')
    a = parse_alarm(await first.read(5))
    check(a['number'] == 1 and a['code'] == 1 and a['state'] == 1 and a['kind'] == 1, 'first alarm is number 1, VPU')
    check(a['message'] == 'ВПУ (Температура)', 'message text in windows-1251: ' + a['message'])
    await first.send(receipt(1))
    check(await other.wait_alarms(1) and other.alarms[0]['id'] == a['id'], 'every client gets the alarm')

    # The window: 20 more alarms (each also ends the one before), no receipts: 15 come, then nothing.
    await host.command('burst 20')
    got = []
    try:
        while True:
            got.append(parse_alarm(await first.read(1)))
    except asyncio.TimeoutError:
        pass
    check(len(got) == 15 and [g['number'] for g in got] == list(range(2, 17)), 'window of 15: %d packets' % len(got))
    await first.send(receipt(99))  # a wrong receipt is ignored
    try:
        await first.read(0.5)
        check(False, 'a wrong receipt lets nothing out')
    except asyncio.TimeoutError:
        check(True, 'a wrong receipt lets nothing out')
    await first.send(receipt(2))
    nxt = parse_alarm(await first.read(2))
    check(nxt['number'] == 17, 'a receipt for the oldest lets the next one go')
    # Nothing more is confirmed: dropped about 5 s after the last accepted receipt.
    t0 = time.monotonic()
    dropped = await first.closed_within(8)
    check(dropped and 4.5 <= time.monotonic() - t0 <= 7, 'unconfirmed packets: dropped after 5 s')

    # Acknowledgements: confirmed and processed once.
    await second.send(ack_packet(1, a['id'], 'Оператор'))
    await second.send(ack_packet(1, a['id'], 'Оператор'))
    await asyncio.sleep(1)
    check(other.others.count(packet(10, struct.pack('<H', 1))) == 1, 'acknowledgement receipt once for a duplicate')
    check(any(x['id'] == a['id'] and x['state'] == 0 for x in other.alarms),
          'the acknowledged alarm comes back as state 0')
    acks = await host.command('acks')
    check(acks.count('ACK Оператор') == 1, 'the journal got one acknowledgement: %s' % acks)
    second.close()
    await asyncio.sleep(0.5)

    # Send-all: answer 8, then every entry not retired; the full list sent 65 times passes the wrap.
    await host.command('burst 1100')
    wrap = Client()
    check(await wrap.connect(port), 'third client connects')
    rounds = 64
    for _ in range(rounds):
        await wrap.send(packet(7))
    expected = 1
    send_all_answers = 0
    total = 0
    wrapped = False
    ok = True
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            p = await wrap.read(3)
        except asyncio.TimeoutError:
            break
        if p[1] == 8:
            send_all_answers += 1
            continue
        if p[1] == 5:
            await wrap.send(packet(6))
            continue
        if p[1] != 3:
            continue
        number, = struct.unpack_from('<H', p, 4)
        if number != expected:
            ok = False
            break
        if number == 65535:
            wrapped = True
        await wrap.send(receipt(number))
        total += 1
        expected = 1 if number == 65535 else number + 1
    check(send_all_answers == rounds, 'every send-all answered (%d)' % send_all_answers)
    check(ok and wrapped and total == 1024 * (rounds + 1), 'numbers 1..65535 then 1 again (%d packets)' % total)
    wrap.close()


async def main():
    host = Host(sys.argv[1])
    await host.start()
    try:
        # Connections without alarms first (keep-alives need quiet connections), then the alarms.
        await asyncio.wait_for(asyncio.gather(keep_alive_checks(host.port), connect_checks(host.port)), 40)
        await asyncio.wait_for(alarm_checks(host), 100)
    finally:
        await host.stop()
    if failures:
        print('%d checks failed' % len(failures))
        sys.exit(1)
    print('all checks passed')


if __name__ == '__main__':
    asyncio.run(main())
