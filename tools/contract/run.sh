#!/usr/bin/env bash
# Runs one of the contract tools with the Node.js runtime pinned beside them:
#   tools/contract/run.sh redocly|prism ARGS...
# The tools come from tools/contract/package-lock.json (./kivo setup installs them).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BIN="$HERE/node_modules/.bin"
tool="${1:-}"
case "$tool" in
    redocly|prism) shift ;;
    *) echo "usage: tools/contract/run.sh redocly|prism ARGS..." >&2; exit 2 ;;
esac
if [ ! -x "$BIN/node" ] || [ ! -e "$BIN/$tool" ]; then
    echo "the contract tools are not installed: run ./kivo setup (or tools/contract/install.sh)" >&2
    exit 3
fi
# The pinned runtime first on the PATH, so the tools' "#!/usr/bin/env node" finds it; no
# telemetry, no update checks, no analytics from any of them.
export PATH="$BIN:$PATH"
export REDOCLY_TELEMETRY=off REDOCLY_SUPPRESS_UPDATE_NOTICE=true SCARF_ANALYTICS=false
export NO_UPDATE_NOTIFIER=1 DO_NOT_TRACK=1
exec "$BIN/node" "$BIN/$tool" "$@"
