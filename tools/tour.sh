#!/usr/bin/env bash
# Screenshots of every screen and state of the module into a contact sheet.
#   tools/tour.sh BUILD [--config FILE] [--short] [--script FILE] [--out DIR] [--contract MODE]
#                 [--large-text] [--scenes a,b] [--except a,b]
#     --config FILE   a host's own configuration: its theme, fonts and texts on every screen
#                     (the walk keeps the demo backend's apiBaseUrl, apiKey and userId)
#     --short         the few screens the tests check (kivo_module/tour/tour_short.json)
#     --script FILE   another tour script (default kivo_module/tour/tour.json)
#     --out DIR       the pictures' folder (default BUILD/tour, BUILD/tour-short with --short)
#     --large-text    every text style at 1.5 times its size (a host's large-text theme), and
#                     every resting screen must draw its texts whole (a scene fails otherwise)
#     --scenes LIST   only these scenes
#     --except LIST   every scene but these
#     --contract MODE proxy (default): the module reaches the demo backend through the backend
#                     contract's validating proxy, and a violation fails the tour; mock: every
#                     answer comes from docs/openapi.yaml's examples (tools/contract/tour_mock.json
#                     is the script that needs no fault switch); off: straight to the backend
# Starts the demo backend on a free loopback port, runs kivo-host --tour under Xvfb (or on
# the display when there is one), stops the backend, and prints the contact sheet's path.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log() { printf '\033[1m[tour]\033[0m %s\n' "$*" >&2; }
die() { log "$*"; exit 2; }

[ $# -ge 1 ] || die "usage: tools/tour.sh BUILD [--config FILE] [--short] [--script FILE] [--out DIR]"
BUILD="$(cd "$1" && pwd)"; shift
SCRIPT="$ROOT/kivo_module/tour/tour.json"
OUT=""
CONFIG=""
SHORT=0
CONTRACT=proxy
LARGE=0
SCENES=""
EXCEPT=""
while [ $# -gt 0 ]; do
    case "$1" in
        --config) [ $# -ge 2 ] || die "--config needs a file"; CONFIG="$(realpath "$2")"; shift 2 ;;
        --script) [ $# -ge 2 ] || die "--script needs a file"; SCRIPT="$(realpath "$2")"; shift 2 ;;
        --out) [ $# -ge 2 ] || die "--out needs a folder"; OUT="$2"; shift 2 ;;
        --short) SHORT=1; shift ;;
        --large-text) LARGE=1; shift ;;
        --scenes) [ $# -ge 2 ] || die "--scenes needs a list"; SCENES="$2"; shift 2 ;;
        --except) [ $# -ge 2 ] || die "--except needs a list"; EXCEPT="$2"; shift 2 ;;
        --contract) [ $# -ge 2 ] || die "--contract needs proxy, mock or off"; CONTRACT="$2"; shift 2 ;;
        -h|--help) sed -n '2,19p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown option: $1" ;;
    esac
done
if [ "$CONTRACT" = mock ] && [ "$SCRIPT" = "$ROOT/kivo_module/tour/tour.json" ]; then
    SCRIPT="$ROOT/tools/contract/tour_mock.json"
    [ -n "$OUT" ] || OUT="$BUILD/tour-mock"
elif [ "$SHORT" = 1 ] && [ "$SCRIPT" = "$ROOT/kivo_module/tour/tour.json" ]; then
    SCRIPT="$ROOT/kivo_module/tour/tour_short.json"
fi
if [ -n "$EXCEPT" ]; then
    SCENES="$(/usr/bin/python3 - "$SCRIPT" "$EXCEPT" "$SCENES" <<'PY'
import json, sys
script, skip, only = sys.argv[1], sys.argv[2].split(","), sys.argv[3]
names = [s["name"] for s in json.load(open(script))["scenes"]]
print(",".join(n for n in names if n not in skip and (not only or n in only.split(","))))
PY
)"
fi
[ -n "$OUT" ] || { [ "$SHORT" = 1 ] && OUT="$BUILD/tour-short" || OUT="$BUILD/tour"; }
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
[ -z "$CONFIG" ] || [ -f "$CONFIG" ] || die "no such configuration: $CONFIG"
case "$CONTRACT" in proxy|mock|off) ;; *) die "--contract takes proxy, mock or off" ;; esac

. "$ROOT/tools/demo_backend_session.sh"
API="$URL"
if [ "$CONTRACT" != off ]; then
    . "$ROOT/tools/contract/session.sh"
    API="$CONTRACT_URL"
fi

args=(--tour "$SCRIPT" --tour-out "$OUT" --tour-backend "$API" --cache-dir "$WORK/cache")
[ -z "$CONFIG" ] || args+=(--config "$CONFIG")
[ "$LARGE" = 0 ] || args+=(--tour-large-text)
[ -z "$SCENES" ] || args+=(--tour-scenes "$SCENES")
export QT_QUICK_CONTROLS_STYLE=Basic
rc=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$HOST" "${args[@]}" >"$WORK/host.out" || rc=$?
else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$HOST" "${args[@]}" >"$WORK/host.out" || rc=$?
fi
if [ ! -f "$OUT/index.html" ]; then
    die "the tour wrote no contact sheet (kivo-host exit $rc)"
fi
[ "$rc" = 0 ] || log "some scenes failed (see the notes on the sheet)"
if [ "$CONTRACT" != off ]; then
    contract_finish || rc=1
    cp "$WORK/contract.json" "$OUT/contract.json" 2>/dev/null || true
fi
log "contact sheet: $OUT/index.html"
echo "$OUT"
exit "$rc"
