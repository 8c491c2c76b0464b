#!/usr/bin/env bash
# The accessibility audit (tools/a11y_audit.py) in a private D-Bus session with its own
# accessibility bus and X server, against the demo backend.
#   tools/a11y_audit.sh BUILD [--script FILE] [--scenes a,b] [--shard I/N] [--out DIR]
#     --script FILE  a tour script (default kivo_module/tour/tour.json)
#     --scenes LIST  only these scenes
#     --shard I/N    the I-th of N equal runs of consecutive scenes (1-based), so that
#                    several audits run side by side
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log() { printf '\033[1m[a11y]\033[0m %s\n' "$*" >&2; }
die() { log "$*"; exit 2; }

[ $# -ge 1 ] || die "usage: tools/a11y_audit.sh BUILD [--script FILE] [--scenes a,b] [--shard I/N] [--out DIR]"
# A runtime folder of our own, made before the session bus so that the accessibility bus it
# starts inherits it: that bus's socket is at-spi/bus_N in the runtime folder (by default
# ~/.cache), N the display the session bus was started on, which is the one every test of a
# CTest run shares. Audits side by side then share one socket name, and the first to end
# deletes the others' socket: their registry never reaches the bus, the host never shows on
# it, and every scene of the run fails.
if [ -z "${KIVO_A11Y_RUNTIME:-}" ]; then
    KIVO_A11Y_RUNTIME="$(mktemp -d)"  # mode 0700, as the runtime folder must be
    export KIVO_A11Y_RUNTIME XDG_RUNTIME_DIR="$KIVO_A11Y_RUNTIME"
fi
if [ -z "${KIVO_A11Y_SESSION:-}" ]; then
    # A session bus of our own: the accessibility bus it starts (at-spi-bus-launcher, then
    # at-spi2-registryd) is private to this run, whatever else runs on the machine.
    export KIVO_A11Y_SESSION=1
    exec dbus-run-session -- "${BASH_SOURCE[0]}" "$@"
fi
# An X server of our own too: the accessibility bus is also announced on the display's root
# window, so audits side by side must not share one. Xvfb picks a free display itself
# (-displayfd; several `xvfb-run -a` started at once can pick the same one).
XVFB_OUT="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$XVFB_OUT" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 1 $((200 * $("$ROOT/tools/time_scale.sh")))); do [ -s "$XVFB_OUT" ] && break; sleep 0.05; done
[ -s "$XVFB_OUT" ] || { kill "$XVFB_PID" 2>/dev/null; die "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$XVFB_OUT")"
rm -f "$XVFB_OUT"
unset WAYLAND_DISPLAY
BUILD="$(cd "$1" && pwd)"; shift
SCRIPT="$ROOT/kivo_module/tour/tour.json"
SCENES=""
SHARD=""
OUT=""
while [ $# -gt 0 ]; do
    case "$1" in
        --script) SCRIPT="$(realpath "$2")"; shift 2 ;;
        --scenes) SCENES="$2"; shift 2 ;;
        --shard) SHARD="$2"; shift 2 ;;
        --out) OUT="$2"; shift 2 ;;
        *) die "unknown option: $1" ;;
    esac
done
if [ -n "$SHARD" ]; then
    SCENES="$(/usr/bin/python3 - "$SCRIPT" "$SHARD" "$SCENES" <<'PY'
import json, sys
script, shard, only = sys.argv[1], sys.argv[2], sys.argv[3]
i, n = (int(x) for x in shard.split("/"))
names = [s["name"] for s in json.load(open(script))["scenes"]]
if only:
    names = [s for s in names if s in only.split(",")]
# Consecutive scenes, in the script's order: a scene may count on what the one before it left
# (the cache of its videos, a generated session).
size = -(-len(names) // n)
print(",".join(names[(i - 1) * size:i * size]))
PY
)"
    [ -n "$SCENES" ] || { log "shard $SHARD has no scene"; exit 0; }
fi
[ -n "$OUT" ] || OUT="$BUILD/a11y-audit${SHARD:+-${SHARD%/*}}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

. "$ROOT/tools/demo_backend_session.sh"
trap 'cleanup; kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$KIVO_A11Y_RUNTIME"' EXIT

/usr/bin/python3 "$ROOT/tools/a11y_audit.py" --host "$HOST" --backend "$URL" --script "$SCRIPT" \
    --out "$OUT" --scenes "$SCENES" --cache-dir "$WORK/cache"
