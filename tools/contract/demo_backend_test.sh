#!/usr/bin/env bash
# The demo backend against the contract, without the module: every operation once from the
# document's examples (POSTs included, into the backend's own temporary database) and the
# absent ids, through the validating proxy; every example must be answered 200.
set -euo pipefail
BACKEND="$1"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
PID=""
cleanup() {
    if [ -n "$PID" ]; then kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
# Made here: the backend's shell opens them only once it runs, maybe after the first read.
: >"$WORK/out"
: >"$WORK/err"
"$BACKEND" --port 0 --public-url https://media.example.com >"$WORK/out" 2>"$WORK/err" &
PID=$!
URL=""
for _ in $(seq 1 $((400 * $("$HERE/../time_scale.sh")))); do
    URL="$(sed -n '1s/^listening on //p' "$WORK/out")"
    [ -n "$URL" ] && break
    kill -0 "$PID" 2>/dev/null || { cat "$WORK/err" >&2; exit 2; }
    sleep 0.05
done
[ -n "$URL" ] || { echo "the demo backend did not say where it listens" >&2; exit 2; }
python3 "$HERE/check_backend.py" "$URL" --post --expect-ok
