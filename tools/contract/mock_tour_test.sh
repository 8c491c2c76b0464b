#!/usr/bin/env bash
# The module fed by nothing but the contract: tools/contract/tour_mock.json against Prism's
# mock of docs/openapi.yaml (the demo backend serves only the media), into
# <build>/tour-contract-mock; every picture is checked and no request may break the contract.
set -euo pipefail
BUILD="$1"
CHECK="$2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUT="$BUILD/tour-contract-mock"
rm -rf "$OUT"
"$ROOT/tools/tour.sh" "$BUILD" --contract mock --out "$OUT"
"$CHECK" "$OUT" m01-dashboard m02-health-score m03-assessments m04-prescriptions \
    m05-relief-assessment m06-session-builder m07-sessions m08-workout-overview \
    m09-fetched-configuration m10-series m11-prescription
