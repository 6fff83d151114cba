#!/usr/bin/python3
"""Modbus TCP slave of pymodbus for the runtime's tests.

usage: mb_pymodbus.py PORT MODE
Holding registers 0..99 hold 100 + their address; reads outside them are answered with
exception 2. MODE slow: the first read is answered 0.7 s late. Prints "READY" once the port
accepts connections; ends after 15 s."""
import logging
import os
import socket
import sys
import threading
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer

port, mode = int(sys.argv[1]), sys.argv[2]
logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
logging.getLogger().setLevel(logging.CRITICAL)


class Block(ModbusSequentialDataBlock):
    first = True

    def getValues(self, address, count=1):
        if mode == "slow" and Block.first:
            Block.first = False
            time.sleep(0.7)
        return super().getValues(address, count)


def ready():
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            print("READY", flush=True)
            return
        except OSError:
            time.sleep(0.05)


threading.Timer(15, os._exit, [0]).start()
threading.Thread(target=ready, daemon=True).start()
store = ModbusSlaveContext(hr=Block(0, [100 + a for a in range(101)]), zero_mode=True)
StartTcpServer(context=ModbusServerContext(slaves=store, single=True), address=("127.0.0.1", port))
