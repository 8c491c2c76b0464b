#!/usr/bin/env python3
"""Seed corpus of the fuzz targets: the example host configurations (as messages and as stdio
lines carrying them) and the bodies the demo backend serves for each wire reader's endpoint.
Quick when the corpus is already there."""
import argparse
import json
import os
import re
import subprocess
import sys
import urllib.request


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def backend_bodies(backend, readers, out):
    if not os.access(backend, os.X_OK):
        print(f"make_seeds: no demo backend at {backend}; wire readers start from nothing",
              file=sys.stderr)
        return
    proc = subprocess.Popen([backend, "--port", "0"], stdout=subprocess.PIPE, text=True)
    try:
        line = proc.stdout.readline()
        m = re.match(r"listening on (http://127\.0\.0\.1:\d+)", line)
        if not m:
            raise SystemExit(f"make_seeds: unexpected first line of the backend: {line!r}")
        base = m.group(1)
        for name, endpoint in readers:
            req = urllib.request.Request(base + endpoint, headers={"Authorization": "Apikey demo-key"})
            with urllib.request.urlopen(req, timeout=10) as res:
                write(os.path.join(out, name), "backend.json", res.read())
    finally:
        proc.terminate()
        proc.wait(timeout=10)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--examples", required=True)
    p.add_argument("--backend", required=True)
    p.add_argument("--readers", default="")
    a = p.parse_args()
    readers = [tuple(r.split("=", 1)) for r in a.readers.split(",") if r]

    examples = sorted(f for f in os.listdir(a.examples) if f.endswith(".json"))
    for i, name in enumerate(examples):
        with open(os.path.join(a.examples, name), "rb") as f:
            text = f.read()
        write(os.path.join(a.out, "host_message"), name, text)
        line = json.dumps({"id": i + 1, "method": "getResult", "arguments": text.decode()})
        # The first byte is the piece size of the stdio target.
        write(os.path.join(a.out, "stdio_lines"), name, b"\x10" + line.encode() + b"\n" +
              b'{"id":1,"result":null}\n')
    write(os.path.join(a.out, "stdio_lines"), "reply-and-bad-lines",
          b'\x03{"id":1,"error":{"message":"m"}}\nnot json\n\n{"id":2,"method":"x","arguments":[1]}\n')
    if all(os.path.exists(os.path.join(a.out, n, "backend.json")) for n, _ in readers):
        return
    backend_bodies(a.backend, readers, a.out)


if __name__ == "__main__":
    main()
