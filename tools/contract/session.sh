# Sourced by tools/tour.sh and tools/demo.sh after tools/demo_backend_session.sh: puts the
# backend contract's validating proxy (CONTRACT=proxy) or its mock (CONTRACT=mock) between the
# module and URL, for this script's life. Expects ROOT, URL, WORK, log and die.
# Sets CONTRACT_URL (where the module connects) and CONTRACT_PID; contract_finish stops it and
# returns 1 when a request or an answer broke the contract (the table is on stderr and in
# $WORK/contract.json).

CONTRACT_PID=""
CONTRACT_URL=""
CONTRACT_TOOL="$ROOT/tools/contract/contract_proxy.py"
"$ROOT/tools/contract/install.sh" || die "the contract tools could not be installed"

contract_stop() {
    if [ -n "$CONTRACT_PID" ]; then
        kill "$CONTRACT_PID" 2>/dev/null || true
        wait "$CONTRACT_PID" 2>/dev/null || true
        CONTRACT_PID=""
    fi
}
# Stopped before the backend: the proxy's last requests still find it.
trap 'contract_stop; cleanup' EXIT

: >"$WORK/contract.out"
case "$CONTRACT" in
    proxy) python3 "$CONTRACT_TOOL" proxy "$URL" --report "$WORK/contract.json" >"$WORK/contract.out" & ;;
    # The demo backend serves only the media folder here: every answer is the contract's.
    mock) python3 "$CONTRACT_TOOL" mock --media "$URL" --report "$WORK/contract.json" >"$WORK/contract.out" & ;;
    *) die "CONTRACT must be proxy or mock, not $CONTRACT" ;;
esac
CONTRACT_PID=$!
for _ in $(seq 1 $((1200 * $("$ROOT/tools/time_scale.sh")))); do
    CONTRACT_URL="$(sed -n '1s/^listening on //p' "$WORK/contract.out")"
    [ -n "$CONTRACT_URL" ] && break
    kill -0 "$CONTRACT_PID" 2>/dev/null || die "the contract $CONTRACT did not start"
    sleep 0.05
done
[ -n "$CONTRACT_URL" ] || die "the contract $CONTRACT did not say where it listens"
if [ "$CONTRACT" = proxy ]; then
    log "the module reaches the demo backend through the contract's validating proxy at $CONTRACT_URL"
else
    log "the module gets the contract's examples from its mock at $CONTRACT_URL"
fi

# Stops the proxy; 1 when it saw a violation of the contract.
contract_finish() {
    [ -n "$CONTRACT_PID" ] || return 0
    local rc=0
    kill "$CONTRACT_PID" 2>/dev/null || true
    wait "$CONTRACT_PID" || rc=$?
    CONTRACT_PID=""
    [ "$rc" = 0 ] || log "the backend contract was broken (docs/openapi.yaml; the table above names each violation)"
    return "$rc"
}
