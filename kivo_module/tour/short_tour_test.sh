#!/usr/bin/env bash
# The short tour, as the tests run it: splash, missing keys, the assessment list (loading and
# with the demo catalogue) and the gallery, into <build>/tour-short; then every picture is
# checked.
set -euo pipefail
BUILD="$1"
CHECK="$2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUT="$BUILD/tour-short"
"$ROOT/tools/tour.sh" "$BUILD" --short --out "$OUT"
"$CHECK" "$OUT" 01-splash 02-missing-keys 03-assessments-loading 04-assessments 21-gallery-buttons 27-gallery-dialog
