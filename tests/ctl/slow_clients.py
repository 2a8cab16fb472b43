#!/usr/bin/env python3
"""Holds connections to an HTTP server the way a careless or hostile client does.

Usage: slow_clients.py HOST PORT IDLE TRICKLING

IDLE connections connect and send nothing; TRICKLING connections send a request
header one byte a second and never finish it. Whenever the server drops one,
it is opened again at once, so the pressure stays until this is killed.
Prints "holding" once every connection has been opened the first time.
"""
import select
import socket
import sys
import threading
import time

TRICKLE_GAP_S = 1.0
# A header that never ends: the blank line that would finish it never comes.
TRICKLE_BYTES = b"GET /metrics HTTP/1.1\r\nHost: slow\r\nX-Padding: " + b"a" * 4096
RECONNECT_PAUSE_S = 0.05


REPORT_LOCK = threading.Lock()


def report(kind, start):
    """Tells on stderr how long the server kept a connection before dropping it."""
    with REPORT_LOCK:
        print(f"{kind} connection dropped after {time.monotonic() - start:.1f} s", file=sys.stderr, flush=True)


def connect(host, port):
    while True:
        try:
            return socket.create_connection((host, port), timeout=5)
        except OSError:
            time.sleep(RECONNECT_PAUSE_S)


def idle(host, port, opened):
    first = True
    while True:
        sock = connect(host, port)
        if first:
            opened.release()
            first = False
        start = time.monotonic()
        sock.settimeout(None)
        try:
            # Returns when the server closes the connection.
            sock.recv(1)
        except OSError:
            pass
        sock.close()
        report("idle", start)


def trickle(host, port, opened):
    first = True
    while True:
        sock = connect(host, port)
        if first:
            opened.release()
            first = False
        start = time.monotonic()
        try:
            for i in range(len(TRICKLE_BYTES)):
                sock.sendall(TRICKLE_BYTES[i : i + 1])
                # Anything readable now is the server's answer or its close.
                if select.select([sock], [], [], TRICKLE_GAP_S)[0]:
                    break
        except OSError:
            pass
        sock.close()
        report("trickling", start)


def main():
    host, port, idle_count, trickle_count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    opened = threading.Semaphore(0)
    for _ in range(idle_count):
        threading.Thread(target=idle, args=(host, port, opened), daemon=True).start()
    for _ in range(trickle_count):
        threading.Thread(target=trickle, args=(host, port, opened), daemon=True).start()
    for _ in range(idle_count + trickle_count):
        opened.acquire()
    print("holding", flush=True)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
