#!/usr/bin/env python3
"""Starts reference servers for the tests of the Windows build, which run under Wine.

A Windows program under Wine can start a Linux program but gets neither its output nor its exit
code, so the tests' ReferenceServer asks this broker instead (ZELVANT_TEST_SERVER_BROKER=host:port):
each server is the Linux build's own, started with the options the tests use on Linux (its own
database and files in a temporary folder, a free loopback port, --local, the test's extra
arguments). One JSON request per connection, one JSON line back:
  {"op": "start", "args": [...]}           -> {"id": n, "base": url, "db": path}
  {"op": "admin", "id": n, "args": [...]}  -> {"code": exit code}
  {"op": "log", "id": n}                   -> {"log": everything the server printed}
  {"op": "stop", "id": n}                  -> {}
  server-broker.py <zelvant-server> <port file>
Listens on 127.0.0.1 only; stops every server it started when it is stopped.
"""
import json
import os
import re
import shutil
import signal
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

SERVER = sys.argv[1]
LISTENING = re.compile(rb"listening on (http://127\.0\.0\.1:\d+/api/v1/)")
lock = threading.Lock()
servers = {}
next_id = [1]


class Server:
    def __init__(self, args):
        self.dir = tempfile.mkdtemp(prefix="zelvant-broker-")
        self.db = os.path.join(self.dir, "server.db")
        self.output = bytearray()
        self.seen = threading.Condition()
        self.process = subprocess.Popen(
            [SERVER, "--db", self.db, "--data", os.path.join(self.dir, "data"),
             "--port", "0", "--local"] + args,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for chunk in iter(lambda: self.process.stdout.read1(65536), b""):
            with self.seen:
                self.output += chunk
                self.seen.notify_all()
        with self.seen:
            self.seen.notify_all()

    def base(self, timeout=10):
        end = time.monotonic() + timeout
        with self.seen:
            while True:
                m = LISTENING.search(self.output)
                if m:
                    return m.group(1).decode()
                left = end - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    return None
                self.seen.wait(left)

    def log(self):
        with self.seen:
            return self.output.decode("utf-8", "replace")

    def stop(self):
        if self.process.poll() is None:
            # Its stop waits for idle keep-alive connections; its files are throw-away.
            self.process.terminate()
            try:
                self.process.wait(0.2)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        shutil.rmtree(self.dir, ignore_errors=True)


def handle(request):
    op = request.get("op")
    if op == "start":
        server = Server([str(a) for a in request.get("args", [])])
        base = server.base()
        if base is None:
            log = server.log()
            server.stop()
            return {"error": "the server did not start: " + log}
        with lock:
            sid = next_id[0]
            next_id[0] += 1
            servers[sid] = server
        return {"id": sid, "base": base, "db": server.db}
    with lock:
        server = servers.get(request.get("id"))
    if server is None:
        return {"error": "no such server"}
    if op == "admin":
        try:
            code = subprocess.run([SERVER, "admin", "--db", server.db] +
                                  [str(a) for a in request.get("args", [])],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL, timeout=20).returncode
        except subprocess.TimeoutExpired:
            code = -1
        return {"code": code}
    if op == "log":
        return {"log": server.log()}
    if op == "stop":
        with lock:
            servers.pop(request.get("id"), None)
        server.stop()
        return {}
    return {"error": "unknown request"}


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        line = self.rfile.readline()
        try:
            reply = handle(json.loads(line))
        except Exception as e:  # a bad request must not stop the broker
            reply = {"error": str(e)}
        self.wfile.write(json.dumps(reply).encode() + b"\n")


class Broker(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def stop_all(*_):
    with lock:
        left = list(servers.values())
        servers.clear()
    for server in left:
        server.stop()
    os._exit(0)


def main():
    signal.signal(signal.SIGTERM, stop_all)
    signal.signal(signal.SIGINT, stop_all)
    broker = Broker(("127.0.0.1", 0), Handler)
    port_file = sys.argv[2]
    with open(port_file + ".tmp", "w") as f:
        f.write("127.0.0.1:%d\n" % broker.server_address[1])
    os.replace(port_file + ".tmp", port_file)
    broker.serve_forever()


if __name__ == "__main__":
    main()
