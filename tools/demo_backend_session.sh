# Sourced by tools/demo.sh and tools/tour.sh: starts the demo backend of BUILD on a free
# loopback port for this script's life. Expects BUILD and ROOT, and log/die functions.
# Sets HOST, BACKEND, MEDIA, WORK (a temporary folder, removed at exit) and URL.

HOST="$BUILD/kivo_module/kivo-host"
BACKEND="$BUILD/tools/demo_backend/kivo-demo-backend"
for b in "$HOST" "$BACKEND"; do [ -x "$b" ] || die "$b is not built (ninja -C $BUILD kivo-host kivo-demo-backend)"; done
MEDIA="$BUILD/demo_media"
if [ ! -d "$MEDIA" ] && [ -x "$ROOT/tools/demo_backend/generate_media.sh" ]; then
    log "generating the demo media"
    "$ROOT/tools/demo_backend/generate_media.sh" "$MEDIA" >&2
fi

WORK="$(mktemp -d)"
BACKEND_PID=""
cleanup() {
    if [ -n "$BACKEND_PID" ]; then kill "$BACKEND_PID" 2>/dev/null || true; wait "$BACKEND_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 130" INT TERM

# Made here: the backend's shell opens them only once it runs, maybe after the first read.
: >"$WORK/backend.out"
: >"$WORK/backend.err"
"$BACKEND" --port 0 --media-dir "$MEDIA" >"$WORK/backend.out" 2>"$WORK/backend.err" &
BACKEND_PID=$!
URL=""
for _ in $(seq 1 $((200 * $("$ROOT/tools/time_scale.sh")))); do
    URL="$(sed -n '1s/^listening on //p' "$WORK/backend.out")"
    [ -n "$URL" ] && break
    kill -0 "$BACKEND_PID" 2>/dev/null || { cat "$WORK/backend.err" >&2; die "the demo backend did not start"; }
    sleep 0.05
done
[ -n "$URL" ] || die "the demo backend did not say where it listens"
log "demo backend at $URL"
