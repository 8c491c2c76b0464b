#!/usr/bin/env python3
"""The module's traffic checked against the backend contract by an independent validator.

   contract_proxy.py proxy UPSTREAM [options]   Prism's validating proxy in front of UPSTREAM
   contract_proxy.py mock [options]             Prism's mock server, answering the examples
     --document FILE   the contract (default: docs/openapi.yaml of this checkout)
     --port N          where the module connects (default 0: a free loopback port)
     --report FILE     also write the final report there (JSON)
     --media URL       mock: the base that stands for https://media.example.com in the
                       examples' media links (a folder server such as the demo backend)
     --quiet           no table at the end

Prints "listening on http://127.0.0.1:PORT" as its first line, then forwards every request to
Prism (started on a free loopback port of its own) and records, per request, the operation of
the document it matched and the violations Prism found in the request and in the answer (its
sl-violations header). Paths under /__control/ (the demo backend's switches) go straight to
the upstream and are not checked; in mock mode, clearing faults is accepted and does nothing.

GET /__contract/report answers the report so far (JSON; ?format=text for the table). On
SIGTERM or SIGINT it stops Prism, prints the table per operation to stderr and exits with 0
when there was no violation, 1 otherwise."""

import argparse
import http.client
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
from collections import deque
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import unquote, urlsplit

import yaml

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
EXAMPLE_MEDIA = "https://media.example.com"
HOP_BY_HOP = {"connection", "keep-alive", "proxy-connection", "transfer-encoding", "te", "trailer",
              "upgrade", "content-length", "host"}
# Prism's own remarks that are not findings about the traffic.
NOT_VIOLATIONS = {"Information", "Hint"}
# The value of both API-key headers: "Apikey " and the key (the security schemes' description).
KEY_PREFIX = "Apikey "
# A query key or value as the module's clients write it.
ENCODED = re.compile(r"(?:[A-Za-z0-9._~-]|%[0-9A-F]{2})*")


def time_scale():
    """How many times longer than on a quiet four-core machine a wait may take here, from 1 to 4:
    fewer cores for this process and more runnable work per core stretch it (as the C++ tests'
    timeScale()); KIVO_TEST_TIME_SCALE (1 to 10) overrides it."""
    forced = os.environ.get("KIVO_TEST_TIME_SCALE")
    if forced:
        try:
            if float(forced) >= 1:
                return min(float(forced), 10.0)
        except ValueError:
            pass
    cores = max(1, len(os.sched_getaffinity(0)))
    scale = max(1.0, 4 / cores)
    scale *= max(1.0, os.getloadavg()[0] / max(1, os.cpu_count() or 1))
    return min(max(scale, 1.0), 4.0)


def scaled(seconds):
    """A limit in seconds chosen on the quiet reference machine, stretched for this one."""
    return seconds * time_scale()


def resolve(contract, node):
    """node, or what its local $ref (#/components/...) points at."""
    while isinstance(node, dict) and "$ref" in node:
        target = contract
        for part in node["$ref"].lstrip("#/").split("/"):
            target = target[part.replace("~1", "/").replace("~0", "~")]
        node = target
    return node


class Operations:
    """The document's operations, matched by method and path template, with their query
    parameters."""

    def __init__(self, contract):
        def deref(node):
            return resolve(contract, node)

        self.entries = []
        self.queries = {}
        self.keys = {}
        schemes = (contract.get("components") or {}).get("securitySchemes") or {}
        for path, item in (contract.get("paths") or {}).items():
            pattern = re.compile("^" + re.sub(r"\\\{[^}]*\\\}", "[^/]+", re.escape(path)) + "$")
            shared = item.get("parameters") or []
            for method, operation in item.items():
                if method not in ("get", "post", "put", "patch", "delete"):
                    continue
                self.entries.append((method.upper(), path, pattern, operation.get("operationId", "")))
                query = {}
                for p in shared + (operation.get("parameters") or []):
                    p = deref(p)
                    if p.get("in") == "query":
                        schema = deref(p.get("schema") or {})
                        if p.get("style") == "deepObject":
                            schema = dict(schema, additionalProperties=deref(schema.get("additionalProperties") or {}))
                        query[p["name"]] = (p.get("style"), schema)
                self.queries[f"{method.upper()} {path}"] = query
                keys = []
                for requirement in operation.get("security", contract.get("security") or []):
                    for name in requirement:
                        scheme = schemes.get(name) or {}
                        if scheme.get("type") == "apiKey" and scheme.get("in") == "header":
                            keys.append(scheme["name"])
                self.keys[f"{method.upper()} {path}"] = keys
        # Fixed segments before parameters: /a/list is not /a/{id}.
        self.entries.sort(key=lambda e: e[1].count("{"))

    def match(self, method, path):
        for m, template, pattern, operation in self.entries:
            if m == method and pattern.match(path):
                return f"{m} {template}", operation
        return None, None

    def key_violations(self, endpoint, headers):
        """The API-key headers carry "Apikey " and the key: Prism checks only that they are there."""
        found = []
        for name in self.keys.get(endpoint, []):
            values = [v for n, v in headers if n.lower() == name.lower()]
            if values and not values[0].startswith(KEY_PREFIX):
                found.append({"location": ["request", "header", name], "severity": "Error",
                              "message": f"Request header {name} must start with \"{KEY_PREFIX}\""})
        return found

    def query_violations(self, endpoint, query):
        """What Prism leaves unchecked: the encoding (every byte but A-Z a-z 0-9 - . _ ~
        percent-encoded), the order of the operation's parameter list, a key the operation does
        not declare, and the names and values of a deepObject's open members
        (available_equipment[3]=3)."""
        declared = self.queries.get(endpoint, {})
        order = list(declared)
        found = []
        last = None  # (position in the parameter list, key) of the previous known key
        for pair in query.split("&") if query else []:
            raw_key, _, raw_value = pair.partition("=")
            key, value = unquote(raw_key), unquote(raw_value)
            for part in (raw_key, raw_value):
                if not ENCODED.fullmatch(part):
                    found.append((key, f"is not percent-encoded as the contract says: \"{pair}\""))
                    break
            m = re.fullmatch(r"([^\[\]]+)\[([^\[\]]*)\]", key)
            if key in declared and declared[key][0] != "deepObject":
                name = key
            elif m and m.group(1) in declared and declared[m.group(1)][0] == "deepObject":
                name = m.group(1)
                schema = declared[name][1]
                names = (schema.get("propertyNames") or {}).get("pattern")
                if names and not re.search(names, m.group(2)):
                    found.append((key, f"member name \"{m.group(2)}\" does not match {names}"))
                if (schema.get("additionalProperties") or {}).get("type") == "integer" and \
                        not re.fullmatch(r"-?[0-9]+", value):
                    found.append((key, f"\"{value}\" must be integer"))
            else:
                found.append((key, "is no query parameter of the operation"))
                continue
            position = order.index(name)
            if last and position < last[0]:
                found.append((key, f"comes after {last[1]}; the order is {', '.join(order)}"))
            last = (position, key) if not last or position >= last[0] else last
        return [{"location": ["request", "query", k], "severity": "Error",
                 "message": f"Request query parameter {k} {why}"} for k, why in found]


class Report:
    def __init__(self, operations):
        self.operations = operations
        self.lock = threading.Lock()
        self.counts = {f"{m} {t}": {"operation": o, "requests": 0, "request": 0, "response": 0}
                       for m, t, _, o in operations.entries}
        self.violations = []

    def record(self, method, path, query, status, header, headers=()):
        endpoint, operation = self.operations.match(method, path)
        found = []
        try:
            found = json.loads(header) if header else []
        except ValueError:
            found = [{"location": ["response"], "severity": "Error",
                      "message": f"unreadable sl-violations header: {header[:200]}"}]
        found = [v for v in found if v.get("severity") not in NOT_VIOLATIONS]
        if endpoint is not None:
            found += self.operations.query_violations(endpoint, query)
            found += self.operations.key_violations(endpoint, headers)
        if endpoint is None:
            found = [{"location": ["request", "path"], "severity": "Error",
                      "message": f"{method} {path} is no operation of the contract"}] + \
                [v for v in found if "route not found" not in v.get("message", "")]
            endpoint = f"{method} {path}"
        with self.lock:
            entry = self.counts.setdefault(endpoint, {"operation": operation or "(none)", "requests": 0,
                                                      "request": 0, "response": 0})
            entry["requests"] += 1
            for v in found:
                side = "request" if (v.get("location") or ["request"])[0] == "request" else "response"
                entry[side] += 1
                self.violations.append({
                    "endpoint": endpoint, "operation": entry["operation"], "path": path,
                    "status": status, "side": side,
                    "field": ".".join(str(x) for x in v.get("location") or []),
                    "severity": v.get("severity", ""), "message": v.get("message", ""),
                })

    def snapshot(self):
        with self.lock:
            return {"requests": sum(e["requests"] for e in self.counts.values()),
                    "endpoints": [dict(endpoint=k, **v) for k, v in self.counts.items()],
                    "violations": list(self.violations)}

    def table(self):
        s = self.snapshot()
        width = max([len(e["endpoint"]) for e in s["endpoints"]] + [8])
        lines = [f"backend contract: {s['requests']} requests, {len(s['violations'])} violations",
                 f"{'endpoint':{width}}  {'operation':26} {'requests':>8} {'request':>8} {'response':>8}"]
        for e in s["endpoints"]:
            lines.append(f"{e['endpoint']:{width}}  {e['operation']:26} {e['requests']:>8} "
                         f"{e['request']:>8} {e['response']:>8}")
        for v in s["violations"]:
            lines.append(f"VIOLATION {v['endpoint']} ({v['operation']}), {v['side']} "
                         f"{v['field']} [status {v['status']}]: {v['message']}")
        return "\n".join(lines) + "\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Prism:
    """Prism on a free loopback port; its output is kept for the diagnosis of a failed start."""

    def __init__(self, args):
        self.args = args
        self.output = deque(maxlen=200)
        self.process = None
        self.port = None

    def start(self):
        for _ in range(5):  # a port taken between the pick and Prism's bind: pick another
            self.port = free_port()
            self.process = subprocess.Popen(
                [str(HERE / "run.sh"), "prism"] + self.args + ["--host", "127.0.0.1", "--port", str(self.port)],
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                errors="replace", start_new_session=True)
            listening = False
            for line in self.process.stdout:
                self.output.append(line.rstrip())
                if "Prism is listening on" in line:
                    listening = True
                    break
            if listening:
                threading.Thread(target=self.drain, daemon=True).start()
                return
            self.process.wait()
            if not any("EADDRINUSE" in l for l in self.output):
                break
        raise RuntimeError("Prism did not start:\n" + "\n".join(self.output))

    def drain(self):
        for line in self.process.stdout:
            self.output.append(line.rstrip())

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(scaled(5))
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


NO_ANSWER = ("no answer",)


class Exchanges:
    """Requests in flight between the module and the upstream, by the id that travels through
    Prism in a header: the upstream gets the module's own bytes and the module the upstream's,
    whatever Prism re-encodes on its way (query escapes, JSON numbers)."""

    HEADER = "X-Kivo-Contract-Exchange"

    def __init__(self):
        self.lock = threading.Lock()
        self.next = 0
        self.requests = {}
        self.responses = {}

    def add(self, request):
        with self.lock:
            self.next += 1
            self.requests[str(self.next)] = request
            return str(self.next)

    def request(self, key):
        with self.lock:
            return self.requests.get(key)

    def answered(self, key, response):
        with self.lock:
            self.responses[key] = response

    def finish(self, key):
        with self.lock:
            self.requests.pop(key, None)
            return self.responses.pop(key, None)


def forward(host, port, method, target, headers, body):
    """One request; (status, headers, body). Header names keep their letter case."""
    connection = http.client.HTTPConnection(host, port, timeout=scaled(120))
    try:
        connection.putrequest(method, target, skip_host=True, skip_accept_encoding=True)
        connection.putheader("Host", f"{host}:{port}")
        for name, value in headers:
            connection.putheader(name, value)
        if body is not None or method in ("POST", "PUT", "PATCH"):
            connection.putheader("Content-Length", str(len(body or b"")))
        connection.endheaders(body)
        response = connection.getresponse()
        return response.status, response.getheaders(), response.read()
    finally:
        connection.close()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json", headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        for name, value in headers:
            if name.lower() not in HOP_BY_HOP:
                self.send_header(name, value)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def incoming(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else None
        headers = [(k, v) for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP]
        return body, headers

    def do_HEAD(self):
        self.answer(405, "")


class FrontHandler(Handler):
    """Where the module connects."""

    def handle_any(self):
        c = self.server.context
        body, headers = self.incoming()
        split = urlsplit(self.path)
        if split.path == "/__contract/report":
            if split.query == "format=text":
                return self.answer(200, c.report.table(), "text/plain; charset=utf-8")
            return self.answer(200, json.dumps(c.report.snapshot()))
        try:
            if split.path.startswith("/__control/"):
                if c.upstream is None:
                    if self.command == "DELETE" and split.path == "/__control/faults":
                        return self.answer(200, '{"result": "ok"}')
                    return self.answer(501, '{"error": "the mock has no demo backend switches"}')
                status, out, data = forward(c.upstream.hostname, c.upstream.port, self.command, self.path,
                                            headers, body)
                return self.answer(status, data, None, out)
            key = c.exchanges.add((self.command, self.path, headers, body))
            try:
                status, out, data = forward("127.0.0.1", c.prism_port, self.command, self.path,
                                            headers + [(Exchanges.HEADER, key)], body)
            finally:
                original = c.exchanges.finish(key)
        except (OSError, http.client.HTTPException) as e:
            return self.answer(502, json.dumps({"error": f"contract proxy: {e}"}))
        violations = next((v for n, v in out if n.lower() == "sl-violations"), "")
        if original is NO_ANSWER:
            # The upstream sent no answer (a dropped connection the demo backend was told to
            # make): nothing to check, and the module sees its connection end.
            c.report.record(self.command, split.path, split.query, 0, "", headers)
            self.close_connection = True
            return
        if original is not None:
            status, out, data = original  # the upstream's own answer, as it sent it
        c.report.record(self.command, split.path, split.query, status, violations, headers)
        self.answer(status, data, None, out)

    do_GET = do_POST = do_DELETE = do_PUT = do_PATCH = handle_any


class BackHandler(Handler):
    """Prism's upstream: sends the module's original request on and keeps the answer."""

    def handle_any(self):
        c = self.server.context
        body, headers = self.incoming()
        key = self.headers.get(Exchanges.HEADER)
        original = c.exchanges.request(key) if key else None
        if original is not None:
            method, target, headers, body = original
        else:
            method, target = self.command, self.path
            headers = [(n, v) for n, v in headers if n.lower() != Exchanges.HEADER.lower()]
        try:
            response = forward(c.upstream.hostname, c.upstream.port, method, target, headers, body)
        except (OSError, http.client.HTTPException):
            # No (whole) answer: the module's connection ends the same way.
            if original is not None:
                c.exchanges.answered(key, NO_ANSWER)
            self.close_connection = True
            return
        if original is not None:
            c.exchanges.answered(key, response)
        status, out, data = response
        self.answer(status, data, None, out)

    do_GET = do_POST = do_DELETE = do_PUT = do_PATCH = handle_any


class Context:
    def __init__(self, upstream, report):
        self.upstream = upstream
        self.report = report
        self.exchanges = Exchanges()
        self.prism_port = None


def serve(handler, port, context):
    server = ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    server.context = context
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["proxy", "mock"])
    parser.add_argument("upstream", nargs="?")
    parser.add_argument("--document", default=str(ROOT / "docs" / "openapi.yaml"))
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--report")
    parser.add_argument("--media")
    parser.add_argument("--quiet", action="store_true", help="no table on stderr at the end")
    args = parser.parse_args()
    if (args.mode == "proxy") != bool(args.upstream):
        parser.error("proxy needs UPSTREAM; mock takes none")

    document = Path(args.document).resolve()
    text = document.read_text(encoding="utf-8")
    contract = yaml.safe_load(text)
    scratch = tempfile.TemporaryDirectory(prefix="kivo-contract-")
    if args.mode == "mock" and args.media:
        # The examples' media links, pointed at a server that has the files.
        document = Path(scratch.name) / "openapi.yaml"
        document.write_text(text.replace(EXAMPLE_MEDIA, args.media.rstrip("/")), encoding="utf-8")

    upstream = urlsplit(args.upstream) if args.upstream else None
    context = Context(upstream, Report(Operations(contract)))
    front = serve(FrontHandler, args.port, context)
    servers = [front]
    if upstream:
        # Prism forwards to the back side, which sends the module's own request upstream.
        back = serve(BackHandler, 0, context)
        threading.Thread(target=back.serve_forever, daemon=True).start()
        servers.append(back)
        prism = Prism(["proxy", str(document), f"http://127.0.0.1:{back.server_address[1]}"])
    else:
        prism = Prism(["mock", str(document)])
    try:
        prism.start()
    except RuntimeError as e:
        print(f"contract proxy: {e}", file=sys.stderr)
        return 2
    context.prism_port = prism.port
    report = context.report
    server = front
    print(f"listening on http://127.0.0.1:{front.server_address[1]}", flush=True)

    def finish(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)
    try:
        server.serve_forever()
    finally:
        prism.stop()
        for s in servers[1:]:
            s.shutdown()
        for s in servers:
            s.server_close()
    if not args.quiet:
        sys.stderr.write(report.table())
    if args.report:
        Path(args.report).write_text(json.dumps(report.snapshot(), indent=1), encoding="utf-8")
    return 1 if report.snapshot()["violations"] else 0


if __name__ == "__main__":
    sys.exit(main())
