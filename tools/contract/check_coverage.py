#!/usr/bin/env python3
"""Every endpoint the module's code calls must be an operation of docs/openapi.yaml.

   tools/contract/check_coverage.py ROOT       check ROOT's sources against ROOT/docs/openapi.yaml
   tools/contract/check_coverage.py --self-test

The calls are found in the clients' sources: a request path is a string literal starting with
/api/ in a .get(…)/.post(…) of the platform client or an envelope call, with the pieces that
are added to it (an id, a template id) standing for path parameters. The error labels of the
same sources are listed beside the paths. An operation of the document that no code calls is
reported too: a contract with endpoints nobody sends is as wrong as one that misses some."""

import re
import sys
from pathlib import Path

import yaml

SOURCES = ["packages/kivo_api/src", "packages/health_score_repository/src",
           "packages/workout_repository/src", "packages/kivo_components/src"]

# A request: the method's call or an envelope call, then its first argument up to the next
# top-level comma or closing parenthesis. The envelope client only sends GET.
TEMPLATE_ARGS = r'<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>'
CALL = re.compile(r'(?P<kind>\.get|\.post|(?:envelopeCall|envelopeGet\w*)\s*(?:' + TEMPLATE_ARGS + r')?)\s*\(')
LABEL = re.compile(r'"(?P<label>(?:GET|POST) /[^"]*)"')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def arguments(text, start):
    """The call's arguments from just after its opening parenthesis, split at top level."""
    depth, args, current, i = 0, [], [], start
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            current.append(text[i:j + 1])
            i = j + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append("".join(current).strip())
                return args
            depth -= 1
        elif c == "," and depth == 0:
            args.append("".join(current).strip())
            current = []
            i += 1
            continue
        current.append(c)
        i += 1
    return args


def path_template(expression):
    """'"/api/v1/a/" + std::to_string(id) + "/b"' -> '/api/v1/a/{}/b'; None without /api/."""
    parts = []
    for piece in re.split(r"\s*\+\s*", expression.strip()):
        m = LITERAL.fullmatch(piece)
        parts.append(m.group(1) if m else "{}")
    path = "".join(parts)
    return path if path.startswith("/api/") else None


def calls_in(text):
    """(method, path template) of every request in a source text."""
    found = []
    for m in CALL.finditer(text):
        args = arguments(text, m.end())
        method = "post" if m.group("kind") == ".post" else "get"
        for arg in args[:2]:  # the envelope calls take the client first, then the path
            path = path_template(arg)
            if path:
                found.append((method, path))
                break
    return found


def code_operations(root):
    calls, labels = set(), set()
    for folder in SOURCES:
        for source in sorted((root / folder).rglob("*.cpp")):
            text = source.read_text(encoding="utf-8")
            for method, path in calls_in(text):
                calls.add((method, path, str(source.relative_to(root))))
            labels.update(m.group("label") for m in LABEL.finditer(text))
    return calls, labels


def document_operations(document):
    contract = yaml.safe_load(document.read_text(encoding="utf-8"))
    out = {}
    for path, item in (contract.get("paths") or {}).items():
        for method, operation in item.items():
            if method in ("get", "post", "put", "patch", "delete"):
                out[(method, re.sub(r"\{[^}]*\}", "{}", path))] = (path, operation.get("operationId", "?"))
    return out


def check(root):
    calls, labels = code_operations(root)
    documented = document_operations(root / "docs" / "openapi.yaml")
    if not calls:
        print("no request found in the sources: the scanner is out of date", file=sys.stderr)
        return 1
    called = {(m, p) for m, p, _ in calls}
    print(f"{'method':6}  {'path':58}  operation")
    for method, path, source in sorted(calls, key=lambda c: (c[1], c[0])):
        entry = documented.get((method, path))
        print(f"{method.upper():6}  {path:58}  {entry[1] if entry else 'MISSING (' + source + ')'}")
    print(f"\nerror labels in the sources: {', '.join(sorted(labels))}")
    missing = sorted(called - documented.keys())
    unused = sorted(documented.keys() - called)
    for method, path in missing:
        print(f"not in docs/openapi.yaml: {method.upper()} {path}", file=sys.stderr)
    for key in unused:
        print(f"in docs/openapi.yaml but called by no code: {key[0].upper()} {documented[key][0]}",
              file=sys.stderr)
    return 1 if missing or unused else 0


# The scanner on the forms the clients use; a case that stops matching is a request that
# would silently leave the check.
SELF_TESTS = [
    ('_apiClient.get("/api/v1/assessments")', [("get", "/api/v1/assessments")]),
    ('_apiClient.get("/api/v1/assessments/" + std::to_string(id)), id)',
     [("get", "/api/v1/assessments/{}")]),
    ('_apiClient.get(\n    "/api/v1/body_segments/body_segment_exercises",\n'
     '    QueryParameters{{"user_id", userId}, {"exclude_all_equipment", "true"}})',
     [("get", "/api/v1/body_segments/body_segment_exercises")]),
    ('_apiClient.post("/api/v1/relief/" + std::to_string(reliefId) + "/next_page",\n'
     '                nextPageBody(values, node))', [("post", "/api/v1/relief/{}/next_page")]),
    ('envelopeCall<std::vector<Equipment>>(\n  client_, "/api/v1/exercises/equipment", {}, "Error")',
     [("get", "/api/v1/exercises/equipment")]),
    ('envelopeCall<Workout>(client_, "/api/v1/workout_templates/" + std::to_string(templateId) +'
     ' "/generate_workout",\n {{"user_id", std::move(userId)}}, "Error getWorkout", readWorkout)',
     [("get", "/api/v1/workout_templates/{}/generate_workout")]),
    ('envelopeCall<std::int64_t>(client_, "/api/v1/movement_health/score",\n'
     '    {{"user_id", std::move(userId)}}, "Error getUserHealthScore", readHealthScore)',
     [("get", "/api/v1/movement_health/score")]),
    ('json.get("result"); headers.get("/not/api")', []),
]


def self_test():
    failed = 0
    for snippet, expected in SELF_TESTS:
        got = calls_in(snippet)
        if got != expected:
            failed += 1
            print(f"scanner: {snippet!r}\n  expected {expected}\n  got      {got}", file=sys.stderr)
    print(f"scanner: {len(SELF_TESTS) - failed} of {len(SELF_TESTS)} forms recognised")
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check(Path(sys.argv[1]).resolve()))
