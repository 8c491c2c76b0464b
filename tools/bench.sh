#!/usr/bin/env bash
# Runs every benchmark of the project and prints one table of ratios.
#   tools/bench.sh BUILD [--filter REGEX] [--json DIR] [--markdown]
#   --markdown prints the table in Markdown, as the README shows it
# Benchmarks are the Google Benchmark executables of the build tree: everything executable
# under BUILD/benchmarks/ and every executable named *_bench. Each figure (a median) is shown
# with the spread of its runs, the reference it is measured against in the same run, their
# ratio and its goal (or "no goal"); a figure measured against nothing says "no reference".
# Counters:
#   <f>_<unit> <f>_ref_<unit> <f>_ratio   a figure, its reference and their ratio
#   <f>_goal            goal on the ratio:            ratio <= goal
#   <f>_goal_<unit>     goal on the value itself:     value <= goal
#   <f>_goal_plus_<unit> goal relative to the reference: value <= reference + goal
#   <a>_<unit> <b>_<unit> <a>_over_<b>   a part <a> of a whole <b> (a share, no goal)
#   <f>_lo_<unit> <f>_hi_<unit>  the lowest and highest of the runs behind <f> (the spread)
#   <f>_order           where the row goes among its benchmark's rows
# Units: ms, us, kb, mb, count. Runs under Xvfb when there is no display.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log() { printf '\033[1m[bench]\033[0m %s\n' "$*" >&2; }
die() { log "$*"; exit 2; }

case "${1:-}" in -h|--help) sed -n '2,/^# Units/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
[ $# -ge 1 ] || die "usage: tools/bench.sh BUILD [--filter REGEX] [--json DIR] [--markdown]"
BUILD="$(cd "$1" && pwd)"; shift
FILTER=""
JSON_DIR=""
MARKDOWN=0
while [ $# -gt 0 ]; do
    case "$1" in
        --filter) FILTER="$2"; shift 2 ;;
        --json) JSON_DIR="$2"; shift 2 ;;
        --markdown) MARKDOWN=1; shift ;;
        -h|--help) sed -n '2,/^# Units/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown option: $1" ;;
    esac
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
[ -n "$JSON_DIR" ] || JSON_DIR="$WORK"
mkdir -p "$JSON_DIR"

mapfile -t BENCHES < <(
    { find "$BUILD/benchmarks" -type f -executable -not -path '*/CMakeFiles/*' 2>/dev/null
      find "$BUILD" -type f -executable -name '*_bench' -not -path '*/CMakeFiles/*' 2>/dev/null; } |
    while read -r f; do
        # Only Google Benchmark programs (helpers such as the minimal reference program are not).
        if ldd "$f" 2>/dev/null | grep -q libbenchmark || grep -q -- '--benchmark_filter' "$f" 2>/dev/null; then
            echo "$f"
        fi
    done | sort -u)
[ ${#BENCHES[@]} -gt 0 ] || die "no benchmark executables under $BUILD (build first)"

run() {
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then "$@"
    else xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"; fi
}

export QT_QUICK_CONTROLS_STYLE=Basic
failed=0
for b in "${BENCHES[@]}"; do
    name="$(basename "$b")"
    log "running $name"
    args=(--benchmark_out="$JSON_DIR/$name.json" --benchmark_out_format=json)
    [ -z "$FILTER" ] || args+=(--benchmark_filter="$FILTER")
    rc=0
    (cd "$WORK" && run "$b" "${args[@]}" >"$WORK/$name.log" 2>&1) || rc=$?
    # A filter that matches nothing in this program leaves it out of the table.
    if [ -n "$FILTER" ] && grep -q "Failed to match any benchmarks" "$WORK/$name.log"; then
        rm -f "$JSON_DIR/$name.json"; continue
    fi
    if [ "$rc" != 0 ]; then
        log "$name failed:"; tail -20 "$WORK/$name.log" >&2; failed=1
    fi
done

python3 - "$JSON_DIR" "$([ -n "$FILTER" ] && echo 1 || echo 0)" "$MARKDOWN" "${BENCHES[@]}" <<'PY'
import json, os, re, sys

out_dir, filtered, markdown, benches = sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1", sys.argv[4:]
rows = []
UNITS = ("ms", "us", "kb", "mb", "count")

def fmt(v, unit):
    if v is None: return "-"
    if unit == "kb": return f"{v / 1024:.1f} MiB"
    if unit == "mb": return f"{v:.1f} MiB"
    if unit == "ms": return f"{v:.1f} ms" if v >= 1 else f"{v * 1000:.1f} us"
    if unit == "us": return f"{v:.2f} us" if v < 1000 else f"{v / 1000:.2f} ms"
    return f"{v:.3g}"

def unit_of(counters, stem):
    for u in UNITS:
        if f"{stem}_{u}" in counters: return u
    return ""

def spread(counters, stem, unit):
    lo, hi = counters.get(f"{stem}_lo_{unit}"), counters.get(f"{stem}_hi_{unit}")
    return "" if lo is None or hi is None else f"{fmt(lo, unit)}..{fmt(hi, unit)}"

def goal_of(counters, stem, unit, value, ref, ratio):
    """The goal's text and whether it is met (None: no goal)."""
    if f"{stem}_goal" in counters:
        g = counters[f"{stem}_goal"]
        return f"<= {g:g}", ratio <= g
    if unit and f"{stem}_goal_{unit}" in counters:
        g = counters[f"{stem}_goal_{unit}"]
        return f"<= {fmt(g, unit)}", value is not None and value <= g
    if unit and f"{stem}_goal_plus_{unit}" in counters:
        g = counters[f"{stem}_goal_plus_{unit}"]
        return f"<= ref + {fmt(g, unit)}", value is not None and ref is not None and value <= ref + g
    return "no goal", None

for b in benches:
    path = os.path.join(out_dir, os.path.basename(b) + ".json")
    if not os.path.exists(path) and filtered: continue  # nothing of it matched the filter
    try:
        data = json.load(open(path))
    except Exception:
        rows.append((os.path.basename(b), "-", "-", "", "", "", "", "no results")); continue
    entries = data.get("benchmarks", [])
    # With repetitions, the median aggregate stands for the benchmark.
    medians = {e["run_name"]: e for e in entries if e.get("aggregate_name") == "median"}
    for e in entries:
        if e.get("run_type") == "aggregate" and e.get("aggregate_name") != "median": continue
        if e.get("run_type") != "aggregate" and e.get("run_name") in medians: continue
        name = e.get("run_name", e.get("name"))
        if e.get("error_occurred"):
            message = " ".join(e.get("error_message", "").split())[:160]
            rows.append((name, "-", "-", "", "", "", "", "skipped: " + message)); continue
        counters = {k: v for k, v in e.items() if isinstance(v, (int, float)) and k not in (
            "iterations", "real_time", "cpu_time", "repetitions", "repetition_index", "threads",
            "per_family_instance_index", "family_index")}
        own = []  # (order, row)
        for k in sorted(counters):
            if k.endswith("_ratio"):
                stem = k[:-6]; unit = unit_of(counters, stem)
                value = counters.get(f"{stem}_{unit}"); ref = counters.get(f"{stem}_ref_{unit}")
                goal, met = goal_of(counters, stem, unit, value, ref, counters[k])
                verdict = "" if met is None else ("ok" if met else "OVER")
                own.append((counters.get(f"{stem}_order", 1e9), (name, stem, fmt(value, unit), spread(counters, stem, unit),
                                                                  fmt(ref, unit), f"{counters[k]:.2f}", goal, verdict)))
            m = re.fullmatch(r"(.+)_over_(.+)", k)
            if m:
                a, r = m.groups(); ua, ur = unit_of(counters, a), unit_of(counters, r)
                own.append((counters.get(f"{a}_order", 1e9), (name, f"{a} / {r}", fmt(counters.get(f"{a}_{ua}"), ua),
                                                               spread(counters, a, ua), fmt(counters.get(f"{r}_{ur}"), ur),
                                                               f"{counters[k]:.2f}", "no goal", "")))
        if not own:
            unit = e.get("time_unit", "ns")
            own.append((0, (name, "time", f"{e.get('real_time', 0):.3g} {unit}", "", "no reference", "-", "no goal", "")))
        rows.extend(r for _, r in sorted(own, key=lambda x: x[0]))

head = ("benchmark", "figure", "value", "spread", "reference", "ratio", "goal", "")
if markdown:  # the README's table
    cell = lambda c: str(c).replace("|", "\\|")
    print("| " + " | ".join(head[:-1] + ("met",)) + " |"); print("|" + "---|" * len(head))
    for r in rows: print("| " + " | ".join(cell(c) for c in r) + " |")
    sys.exit(0)
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
line = lambda r: "  ".join(str(c).ljust(widths[i]) for i, c in enumerate(r)).rstrip()
print(line(head)); print(line(tuple("-" * w for w in widths)))
for r in rows: print(line(r))
PY
exit "$failed"
