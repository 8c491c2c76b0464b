#!/usr/bin/env bash
# Runs every benchmark of the project and prints one table of ratios.
#   tools/bench.sh BUILD [--filter REGEX] [--json DIR] [--markdown] [--plots DIR]
#   --markdown prints the table in Markdown, as the README shows it
#   --plots DIR writes one "how cost grows" SVG per scale row (BM_Scale/<screen>/<items>):
#   items against time to the first frame and peak memory, both log scale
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
[ $# -ge 1 ] || die "usage: tools/bench.sh BUILD [--filter REGEX] [--json DIR] [--markdown] [--plots DIR]"
BUILD="$(cd "$1" && pwd)"; shift
FILTER=""
JSON_DIR=""
MARKDOWN=0
PLOTS=""
while [ $# -gt 0 ]; do
    case "$1" in
        --filter) FILTER="$2"; shift 2 ;;
        --json) JSON_DIR="$2"; shift 2 ;;
        --markdown) MARKDOWN=1; shift ;;
        --plots) PLOTS="$2"; shift 2 ;;
        -h|--help) sed -n '2,/^# Units/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown option: $1" ;;
    esac
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
[ -n "$JSON_DIR" ] || JSON_DIR="$WORK"
mkdir -p "$JSON_DIR"
[ -z "$PLOTS" ] || { mkdir -p "$PLOTS"; PLOTS="$(cd "$PLOTS" && pwd)"; }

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

python3 - "$JSON_DIR" "$([ -n "$FILTER" ] && echo 1 || echo 0)" "$MARKDOWN" "$PLOTS" "${BENCHES[@]}" <<'PY'
import json, math, os, re, sys

out_dir, filtered, markdown, plots, benches = (sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1", sys.argv[4],
                                              sys.argv[5:])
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


def write_plots(entries_by_bench):
    """One SVG per screen of the scale rows: items against time and peak memory, log-log."""
    series = {}  # screen -> [(items, first_frame_ms, open_ms or None, peak_mb)]
    for e in entries_by_bench:
        m = re.fullmatch(r"BM_Scale/([^/]+)/(\d+)(/.*)?", e.get("run_name", e.get("name", "")))
        if not m or e.get("error_occurred") or "first_frame_ms" not in e: continue
        series.setdefault(m.group(1), []).append(
            (int(m.group(2)), e["first_frame_ms"], e.get("open_ms"), e["peak_memory_kb"] / 1024))
    for screen, points in series.items():
        points.sort()
        path = os.path.join(plots, f"scale-{screen}.svg")
        open(path, "w").write(svg(screen, points))
        print(f"[bench] wrote {path}", file=sys.stderr)

def svg(screen, points):
    W, H, L, R, T, B = 300, 220, 62, 12, 30, 40  # one panel
    xs = [p[0] for p in points]
    def panel(ox, title, unit, lines, goal_of_first):
        vals = [v for _, ys, _ in lines for v in ys if v and v > 0]
        lo, hi = min(vals + [goal_of_first]) / 1.3, max(vals + [goal_of_first]) * 1.3
        x0, x1 = math.log10(min(xs)), math.log10(max(xs)) if max(xs) > min(xs) else math.log10(min(xs)) + 1
        X = lambda v: ox + L + (math.log10(v) - x0) / (x1 - x0) * (W - L - R)
        Y = lambda v: T + (1 - (math.log10(v) - math.log10(lo)) / (math.log10(hi) - math.log10(lo))) * (H - T - B)
        out = [f'<text x="{ox + W / 2}" y="16" text-anchor="middle" font-weight="bold">{title}</text>',
               f'<rect x="{ox + L}" y="{T}" width="{W - L - R}" height="{H - T - B}" fill="none" stroke="#999"/>']
        for x in xs:
            out.append(f'<text x="{X(x):.1f}" y="{H - B + 14}" text-anchor="middle">{x:,}</text>')
        k, last = math.floor(math.log10(lo)), None
        while 10 ** k <= hi:
            for m in (1, 1.5, 2, 3, 5, 7):
                v = m * 10 ** k
                if lo <= v <= hi and (last is None or last - Y(v) >= 14):  # no labels on top of each other
                    last = Y(v)
                    out.append(f'<line x1="{ox + L}" x2="{ox + W - R}" y1="{Y(v):.1f}" y2="{Y(v):.1f}" stroke="#eee"/>')
                    out.append(f'<text x="{ox + L - 4}" y="{Y(v) + 4:.1f}" text-anchor="end">{v:g}</text>')
            k += 1
        out.append(f'<text x="{ox + W / 2}" y="{H - 6}" text-anchor="middle">items (log)</text>')
        out.append(f'<text x="{ox + 12}" y="{(T + H - B) / 2}" text-anchor="middle" '
                   f'transform="rotate(-90 {ox + 12} {(T + H - B) / 2})">{unit} (log)</text>')
        gy = Y(goal_of_first)
        out.append(f'<line x1="{ox + L}" x2="{ox + W - R}" y1="{gy:.1f}" y2="{gy:.1f}" stroke="#c33" '
                   f'stroke-dasharray="4 3"/><text x="{ox + L + 4}" y="{gy - 3:.1f}" text-anchor="start" '
                   f'fill="#c33">goal</text>')
        for n, (name, ys, colour) in enumerate(lines):
            pts = [(X(x), Y(y)) for x, y in zip(xs, ys) if y and y > 0]
            if not pts: continue
            out.append(f'<polyline fill="none" stroke="{colour}" stroke-width="2" points="' +
                       " ".join(f"{a:.1f},{b:.1f}" for a, b in pts) + '"/>')
            out += [f'<circle cx="{a:.1f}" cy="{b:.1f}" r="3" fill="{colour}"/>' for a, b in pts]
            out.append(f'<text x="{pts[-1][0] - 4:.1f}" y="{pts[-1][1] - 6 + 18 * n:.1f}" text-anchor="end" '
                       f'fill="{colour}">{name}</text>')
        return out
    first = [p[1] for p in points]
    opened = [p[2] for p in points]
    lines = [("first frame", first, "#2a6bd1")]
    if any(o is not None and o > 0 for o in opened): lines.append(("whole list open", opened, "#e08a1e"))
    body = panel(0, f"{screen}: time to the first frame", "ms", lines, 1.5 * first[0])
    body += panel(W, f"{screen}: peak memory", "MiB", [("peak", [p[3] for p in points], "#2f9e5a")],
                  1.3 * points[0][3])
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{2 * W}" height="{H}" font-family="sans-serif" '
            f'font-size="11"><rect width="100%" height="100%" fill="white"/>' + "".join(body) + "</svg>\n")

all_entries = []
for b in benches:
    path = os.path.join(out_dir, os.path.basename(b) + ".json")
    if not os.path.exists(path) and filtered: continue  # nothing of it matched the filter
    try:
        data = json.load(open(path))
    except Exception:
        rows.append((os.path.basename(b), "-", "-", "", "", "", "", "no results")); continue
    entries = data.get("benchmarks", [])
    all_entries.extend(e for e in entries if e.get("run_type") != "aggregate")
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

if plots: write_plots(all_entries)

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
