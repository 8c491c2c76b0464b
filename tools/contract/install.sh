#!/usr/bin/env bash
# Installs the contract tools from package-lock.json into tools/contract/node_modules.
# Does nothing when they are installed from this very lock file; the packages come from
# npm's cache once they have been fetched (offline after the first install).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
STAMP="$HERE/node_modules/.kivo-lock.sha256"
want="$(sha256sum "$HERE/package-lock.json" | cut -d' ' -f1)"
# One install at a time (the tours of a parallel test run may all ask).
exec 9>"$HERE/.install.lock"
flock 9
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$want" ] && [ -x "$HERE/node_modules/.bin/node" ]; then
    exit 0
fi
command -v npm >/dev/null 2>&1 || { echo "npm is missing (./kivo setup installs it)" >&2; exit 2; }
echo "installing the contract tools (npm ci)" >&2
# No install scripts: none of these packages needs one, and one of them only reports
# downloads. From npm's cache alone when it has every package; from the registry otherwise.
ci() { (cd "$HERE" && SCARF_ANALYTICS=false npm ci "$@" --no-audit --no-fund --ignore-scripts --loglevel=error); }
ci --offline 2>/dev/null || ci --prefer-offline
echo "$want" >"$STAMP"
