#!/usr/bin/env bash
# The include graph of the components package at folder level, from its
# `#include "kivo_components/..."` lines: one line per arrow, `from -> to : count` (count =
# include lines), sorted. Folders are the top-level ones of src/kivo_components (services,
# routing, common_widgets, exercise_player, keys, theme, utils; files at the top are
# "kivo_components") and each folder of features/ (a feature, or shared feature code when its
# name ends in _common). Arrows the layering forbids are flagged:
#   services -> features/...        [services into a feature]
#   features/a -> features/b        [between sibling features] (b not *_common)
# Exit status 1 when anything is flagged.
#
#   tools/include-graph.sh [TREE]   TREE: a checkout (default: this one)
set -euo pipefail
TREE="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
SRC="$TREE/packages/kivo_components/src/kivo_components"
[ -d "$SRC" ] || { echo "no $SRC" >&2; exit 2; }

exec python3 - "$SRC" <<'EOF'
import os
import re
import sys
from collections import Counter

src = sys.argv[1]
include = re.compile(r'^\s*#\s*include\s+"kivo_components/([^"]+)"')


def node(rel):
    """The graph node of a path below src/kivo_components."""
    parts = rel.split("/")
    if len(parts) == 1:
        return "kivo_components"
    if parts[0] == "features" and len(parts) > 2:
        return "features/" + parts[1]
    return parts[0]


def is_feature(n):
    return n.startswith("features/") and not n.endswith("_common")


arrows = Counter()
for root, _dirs, files in os.walk(src):
    for name in files:
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(root, name)
        source = node(os.path.relpath(path, src))
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = include.match(line)
                if not m:
                    continue
                target = node(m.group(1))
                if target != source:
                    arrows[(source, target)] += 1

flagged = 0
for (a, b), count in sorted(arrows.items()):
    note = ""
    if a == "services" and b.startswith("features/"):
        note = "  [services into a feature]"
    elif is_feature(a) and is_feature(b):
        note = "  [between sibling features]"
    flagged += bool(note)
    print(f"{a} -> {b} : {count}{note}")
print(f"# {len(arrows)} arrows, {flagged} flagged")
sys.exit(1 if flagged else 0)
EOF
