#!/usr/bin/env python3
"""A backend checked against the contract, in one command:

   tools/contract/check_backend.py URL [--api-key KEY] [--user-id ID] [--post] [--expect-ok]

Sends every operation of docs/openapi.yaml once, built from the document's own examples (path
and query parameters, the first request body), with the key in the header the module's client
of that operation uses, through the validating proxy (contract_proxy.py: Prism) to URL; then a
request for an id that should not exist to each operation with an id in its path. Prints the
proxy's table per endpoint and each request's status, and exits with 1 when an answer broke
the contract, 0 otherwise.

  --post        also the POST operations: an answer submission, a relief step and a user
                event are written to the backend (the demo backend keeps them in its own
                database); without it they are left out and listed
  --expect-ok   every request built from the examples must be answered 200 (the demo
                backend's catalogue is where the examples come from)"""

import argparse
import http.client
import json
import re
import subprocess
import sys
from pathlib import Path
from urllib.parse import quote, urlsplit

import yaml

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))
import contract_proxy  # noqa: E402
# An id no catalogue holds: the largest integer that JSON readers everywhere keep exactly.
ABSENT_ID = 9007199254740991


deref = contract_proxy.resolve


def encode(text):
    return quote(str(text), safe="-._~")


def requests_of(contract, api_key, user_id):
    """(label, method, target, headers, body, probe) for every operation, in document order."""
    schemes = (contract.get("components") or {}).get("securitySchemes") or {}
    out = []
    for path, item in (contract.get("paths") or {}).items():
        for method, op in item.items():
            if method not in ("get", "post"):
                continue
            params = [deref(contract, p) for p in (item.get("parameters") or []) + (op.get("parameters") or [])]
            values = {}
            query = []
            for p in params:
                schema = deref(contract, p.get("schema") or {})
                example = p.get("example", schema.get("example", (schema.get("enum") or [None])[0]))
                if p["name"] == "user_id":
                    example = user_id
                if example is None:
                    continue
                if p["in"] == "path":
                    values[p["name"]] = example
                elif p["in"] == "query":
                    if p.get("style") == "deepObject":
                        query += [(f"{p['name']}[{k}]", v) for k, v in example.items()]
                    else:
                        query.append((p["name"], example))
            headers = [("Accept", "application/json")]
            for requirement in op.get("security", contract.get("security") or []):
                for name in requirement:
                    scheme = schemes.get(name, {})
                    if scheme.get("type") == "apiKey" and scheme.get("in") == "header":
                        headers.append((scheme["name"], f"Apikey {api_key}"))
            body = None
            content = ((op.get("requestBody") or {}).get("content") or {}).get("application/json")
            if content:
                examples = list((content.get("examples") or {}).values())
                value = deref(contract, examples[0]).get("value") if examples else content.get("example")
                body = json.dumps(value).encode()
                headers.append(("content-type", "application/json; charset=utf-8"))
            qs = "&".join(f"{encode(k)}={encode(v)}" for k, v in query)
            label = f"{method.upper()} {path}"

            def target(ids):
                t = re.sub(r"\{([^}]*)\}", lambda m: encode(ids[m.group(1)]), path)
                return t + ("?" + qs if qs else "")

            out.append((label, method.upper(), target(values), headers, body, False))
            if values:
                out.append((label + " (absent id)", method.upper(),
                            target({k: ABSENT_ID for k in values}), headers, body, True))
    return out


def send(base, method, target, headers, body):
    """The answer's status; raises when no answer came."""
    split = urlsplit(base)
    connection = http.client.HTTPConnection(split.hostname, split.port, timeout=contract_proxy.scaled(60))
    try:
        connection.putrequest(method, target, skip_accept_encoding=True)
        for name, value in headers:
            connection.putheader(name, value)
        if body is not None:
            connection.putheader("Content-Length", str(len(body)))
        connection.endheaders(body)
        response = connection.getresponse()
        response.read()
        return response.status
    finally:
        connection.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("url")
    parser.add_argument("--api-key", default="demo-key")
    parser.add_argument("--user-id", default="demo-user")
    parser.add_argument("--document", default=str(ROOT / "docs" / "openapi.yaml"))
    parser.add_argument("--post", action="store_true")
    parser.add_argument("--expect-ok", action="store_true")
    args = parser.parse_args()
    contract = yaml.safe_load(Path(args.document).read_text(encoding="utf-8"))

    proxy = subprocess.Popen([sys.executable, str(HERE / "contract_proxy.py"), "proxy", args.url,
                              "--document", args.document, "--quiet"],
                             stdout=subprocess.PIPE, text=True)
    try:
        line = proxy.stdout.readline().strip()
        if not line.startswith("listening on "):
            print("the contract proxy did not start", file=sys.stderr)
            return 2
        base = line[len("listening on "):]
        failed = 0
        print(f"{'status':>6}  request")
        for label, method, target, headers, body, probe in requests_of(contract, args.api_key, args.user_id):
            if method == "POST" and not args.post:
                print(f"{'-':>6}  {method} {target}  (left out: it writes; --post sends it)")
                continue
            try:
                status = send(base, method, target, headers, body)
            except (OSError, http.client.HTTPException):
                status = "none"  # the backend gave no answer
            note = ""
            if args.expect_ok and not probe and status != 200:
                note = "  <- expected 200"
                failed = 1
            print(f"{status:>6}  {method} {target}{note}")
        connection = http.client.HTTPConnection("127.0.0.1", urlsplit(base).port, timeout=contract_proxy.scaled(10))
        connection.request("GET", "/__contract/report?format=text")
        table = connection.getresponse().read().decode()
        connection.request("GET", "/__contract/report")
        report = json.loads(connection.getresponse().read())
        print()
        print(table, end="")
        if report["violations"]:
            failed = 1
        return failed
    finally:
        proxy.terminate()
        proxy.wait(contract_proxy.scaled(10))


if __name__ == "__main__":
    sys.exit(main())
