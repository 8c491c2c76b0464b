#!/usr/bin/env bash
# The module against the demo backend.
#   tools/demo.sh BUILD [--page NAME | --config FILE] [--contract] [kivo-host options...]
#     --page NAME    kivo_module/examples/NAME.json (default: assessments)
#     --config FILE  another host configuration
#     --contract     every answer from the backend contract's mock (docs/openapi.yaml's
#                    examples); the demo backend only serves the media
# With a display: starts the demo backend, opens kivo-host with the configuration pointed at
# it, and stops the backend when the module closes. Without one, a window nobody can see is
# of no use: it runs the screenshot tour (tools/tour.sh) and prints where the contact sheet is.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log() { printf '\033[1m[demo]\033[0m %s\n' "$*" >&2; }
die() { log "$*"; exit 2; }

[ $# -ge 1 ] || die "usage: tools/demo.sh BUILD [--page NAME | --config FILE]"
BUILD="$(cd "$1" && pwd)"; shift
CONFIG="$ROOT/kivo_module/examples/assessments.json"
CUSTOM=0
MOCK=0
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --page) [ $# -ge 2 ] || die "--page needs a name"; CONFIG="$ROOT/kivo_module/examples/$2.json"; shift 2 ;;
        --config) [ $# -ge 2 ] || die "--config needs a file"; CONFIG="$(realpath "$2")"; CUSTOM=1; shift 2 ;;
        --contract) MOCK=1; shift ;;
        -h|--help) sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) extra+=("$1"); shift ;;
    esac
done
[ -f "$CONFIG" ] || die "no such configuration: $CONFIG (pages: $(cd "$ROOT/kivo_module/examples" && ls *.json | sed 's/\.json$//' | tr '\n' ' '))"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    log "no display: taking the screenshot tour instead of opening a window"
    tour=("$ROOT/tools/tour.sh" "$BUILD")
    [ "$CUSTOM" = 0 ] || tour+=(--config "$CONFIG")
    [ "$MOCK" = 0 ] || tour+=(--contract mock)
    exec "${tour[@]}"
fi

. "$ROOT/tools/demo_backend_session.sh"
if [ "$MOCK" = 1 ]; then
    CONTRACT=mock
    . "$ROOT/tools/contract/session.sh"
    URL="$CONTRACT_URL"
fi

# The configuration, pointed at this backend with the demo's key and user.
python3 - "$CONFIG" "$URL" >"$WORK/config.json" <<'PY'
import json, sys
config = json.load(open(sys.argv[1]))
if not isinstance(config, dict): sys.exit("the configuration must be a JSON object")
config.update({"apiBaseUrl": sys.argv[2], "apiKey": "demo-key", "userId": "demo-user"})
print(json.dumps(config))
PY
log "opening the module with $(basename "$CONFIG")"
rc=0
"$HOST" --config "$WORK/config.json" "${extra[@]}" || rc=$?
log "the module closed"
exit "$rc"
