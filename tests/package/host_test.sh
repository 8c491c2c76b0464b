#!/usr/bin/env bash
# Builds one example host (examples/host-cpp with find_package, examples/host-c with
# pkg-config) from a copy outside the repository against the installed package in WORK/prefix
# (kivo_package_install), warnings as errors, with gcc and clang, then runs it in a window and headless (QT_QPA_PLATFORM=offscreen,
# no display): it must report the library's versions, hand over a configuration, close the
# module and print the usage report; a refused configuration must reach the host with the
# module's error text, and the report still. Without any display the host must fail with
# the module's error, not abort. "stdio" runs the installed bin/kivo-host headless instead.
#   host_test.sh cpp|c|stdio WORK LIBDIR VERSION PROTOCOL_VERSION
set -euo pipefail
KIND="$1" WORK="$2" LIBDIR="$3" VERSION="$4" PROTOCOL="$5"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# The limits of a quiet four-core machine, stretched for this one.
SCALE="$("$ROOT/tools/time_scale.sh")"
PREFIX="$WORK/prefix"
HOST_DIR="$WORK/host-$KIND"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$PREFIX/include/kivo/kivo_module.h" ] || fail "no installed package in $PREFIX"
rm -rf "$HOST_DIR"
mkdir -p "$HOST_DIR"
[ "$KIND" = stdio ] || cp -r "$ROOT/examples/host-$KIND" "$HOST_DIR/src"

# Nothing of the build environment leaks in: the prefix is the only place to look.
unset CMAKE_PREFIX_PATH PKG_CONFIG_PATH CPATH CPLUS_INCLUDE_PATH C_INCLUDE_PATH LIBRARY_PATH LD_LIBRARY_PATH
# The installed stdio host, headless: a configuration in, its answer out, the end of input
# ends it with status 0.
if [ "$KIND" = stdio ]; then
    mkdir -p "$HOST_DIR/home"
    lines='{"id":1,"method":"getResult","arguments":"{\"apiKey\":\"k\",\"userId\":\"u\",\"apiBaseUrl\":\"http://127.0.0.1:9\",\"startingPage\":\"directory\"}"}
{"id":2,"method":"getResult","arguments":"{\"assessmentId\":\"12\"}"}'
    rc=0
    printf '%s\n' "$lines" \
        | env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$HOST_DIR/home" \
            timeout $((60 * SCALE)) "$PREFIX/bin/kivo-host" --channel stdio --cache-dir "$HOST_DIR/home/media" \
            >"$HOST_DIR/out" 2>"$HOST_DIR/err" || rc=$?
    [ "$rc" = 0 ] || { cat "$HOST_DIR/err" >&2; fail "bin/kivo-host --channel stdio exited with $rc"; }
    expected='{"id":1,"result":null}
{"id":2,"error":{"message":"invalid configuration message: \"assessmentId\" must be an integer, got a text (\"12\")"}}'
    [ "$(cat "$HOST_DIR/out")" = "$expected" ] || { cat "$HOST_DIR/err" >&2; fail "bin/kivo-host answered '$(cat "$HOST_DIR/out")'"; }
    # Quiet below warnings: no codec listings or decoder probes.
    grep -qiE 'listing codecs|Checking HW' "$HOST_DIR/err" && fail "bin/kivo-host logs debug lines: $(cat "$HOST_DIR/err")"
    echo "bin/kivo-host: headless stdio exchange from $PREFIX"
    exit 0
fi

case "$KIND" in
    cpp)
        cmake -S "$HOST_DIR/src" -B "$HOST_DIR/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} -Wall -Wextra -Werror" \
            -DCMAKE_PREFIX_PATH="$PREFIX" >"$HOST_DIR/configure.log" 2>&1 \
            || { cat "$HOST_DIR/configure.log" >&2; fail "configuring host-cpp against $PREFIX"; }
        cmake --build "$HOST_DIR/build" >"$HOST_DIR/build.log" 2>&1 \
            || { cat "$HOST_DIR/build.log" >&2; fail "building host-cpp"; }
        HOST="$HOST_DIR/build/host-cpp"
        ;;
    c)
        PKG_CONFIG_PATH="$PREFIX/$LIBDIR/pkgconfig" make -C "$HOST_DIR/src" >"$HOST_DIR/build.log" 2>&1 \
            || { cat "$HOST_DIR/build.log" >&2; fail "building host-c with pkg-config"; }
        HOST="$HOST_DIR/src/host-c"
        ;;
    *) fail "unknown host kind $KIND" ;;
esac
grep -q "$ROOT" "$HOST_DIR"/*.log && fail "the host's build refers to the repository"

# The other compiler too, warnings as errors (not in a sanitizer build: clang's sanitizer
# runtime and the library's gcc one do not mix in one process).
case "${CFLAGS:-}${CXXFLAGS:-}" in
    *sanitize*) ;;
    *)
        other="$HOST_DIR/clang"
        mkdir -p "$other"
        cp -r "$ROOT/examples/host-$KIND" "$other/src"
        case "$KIND" in
            cpp)
                cmake -S "$other/src" -B "$other/build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
                    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" -DCMAKE_PREFIX_PATH="$PREFIX" >"$other/build.log" 2>&1 \
                    && cmake --build "$other/build" >>"$other/build.log" 2>&1 ;;
            c)
                PKG_CONFIG_PATH="$PREFIX/$LIBDIR/pkgconfig" make -C "$other/src" CC=clang >"$other/build.log" 2>&1 ;;
        esac || { cat "$other/build.log" >&2; fail "building host-$KIND with clang"; }
        [ "$("$(find "$other" -name "host-$KIND" -type f -perm -u+x | head -1)" --version)" = "$("$HOST" --version)" ] \
            || fail "the clang build of host-$KIND reports other versions"
        ;;
esac

version="$("$HOST" --version)"
[[ "$version" == "module $VERSION protocol $PROTOCOL"* ]] \
    || fail "--version says '$version', expected module $VERSION protocol $PROTOCOL"

# The host's window needs a display: the test run's, else a virtual one.
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")
headless=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen)
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=x11)
report='{"assessmentsStarted":0,"assessmentsSubmitted":0,"exercisesViewed":0,"workoutsStarted":0,"workoutsCompleted":0}'
accepted='{"apiKey":"k","userId":"u","apiBaseUrl":"http://127.0.0.1:9","startingPage":"directory"}'

# name | where | extra options | configuration | exit code | standard output | text expected on
# standard error | text that must not be there
cases=(
    "accepted|window||$accepted|0|$report||"
    'refused|window||{"apiKey":"k","userId":"u","assessmentId":"12"}|1|'"$report"'|the module refused the configuration: invalid configuration message: "assessmentId" must be an integer, got a text ("12")|'
    "headless|headless|--window-size 320x640 --log-level info|$accepted|0|$report||"
    "size refused|headless|--window-size 0x640|$accepted|2||the window size 0x640 was refused|"
    "no display|nodisplay||$accepted|1||kivo.host: no window system to start the module on|"
    "no display, the host's log|nodisplay|--log-level warning|$accepted|1||log warning kivo.host: no window system to start the module on|"
    "no display, log silenced|nodisplay|--log-level error|$accepted|1||could not be created|no window system"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name where extra config code out error absent <<<"$c"
    dir="$HOST_DIR/$(echo "$name" | tr -c 'a-z0-9\n' '-')"
    mkdir -p "$dir/cache"
    printf '%s' "$config" >"$dir/config.json"
    case "$where" in
        window) run=("${display[@]}") ;;
        headless) run=("${headless[@]}") ;;
        nodisplay) run=("${nodisplay[@]}") ;;
    esac
    read -r -a options <<<"$extra"
    rc=0
    timeout $((90 * SCALE)) "${run[@]}" "$HOST" --config "$dir/config.json" --cache-dir "$dir/cache" \
        --close-when-configured "${options[@]}" >"$dir/out" 2>"$dir/err" </dev/null || rc=$?
    [ "$rc" = "$code" ] || { cat "$dir/err" >&2; fail "$name: exit code $rc, expected $code"; }
    [ "$(cat "$dir/out")" = "$out" ] || { cat "$dir/err" >&2; fail "$name: standard output is '$(cat "$dir/out")', expected '$out'"; }
    if [ -n "$error" ]; then
        grep -qF "$error" "$dir/err" || { cat "$dir/err" >&2; fail "$name: no '$error' on standard error"; }
    elif grep -q refused "$dir/err"; then
        cat "$dir/err" >&2; fail "$name: the configuration was refused"
    fi
    if [ -n "$absent" ] && grep -qF "$absent" "$dir/err"; then
        cat "$dir/err" >&2; fail "$name: '$absent' on standard error"
    fi
    # Quiet below warnings: the media backend's debug lines stay out of the host's log.
    if grep -qiE 'listing codecs|Checking HW acceleration' "$dir/err"; then
        cat "$dir/err" >&2; fail "$name: debug lines on standard error"
    fi
done
echo "host-$KIND: built against $PREFIX, configured, closed, usage report received, in a window and headless"
