#!/usr/bin/env bash
# Generates the demo backend's sample media from sample_catalogue.json:
#   video/*.mp4  short square looping H.264 clips showing the exercise or test name
#   image/*.jpg, image/*.png  thumbnails and answer pictures
#   audio/*.mp3  spoken exercise names and form tips
# Usage: generate_media.sh OUTPUT_DIR
# Quick when nothing changed: a stamp holds the hash of the catalogue and of this script.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CATALOGUE="$HERE/sample_catalogue.json"
FONT="${KIVO_DEMO_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}"

# One job: kind, relative output path, label, seconds, colour (tab-separated on stdin).
run_job() {
    local kind="$1" rel="$2" label="$3" seconds="$4" colour="$5"
    local out="$OUT/$rel"
    [ -s "$out" ] && return 0
    local work
    work="$(mktemp -d "$OUT/.tmp.XXXXXX")"
    trap 'rm -rf "$work"' RETURN
    # drawtext reads the label from a file, so no quoting of the text is needed.
    printf '%s' "$label" | fold -s -w 14 | sed 's/ *$//' > "$work/label.txt"
    local ext="${rel##*.}"
    local tmp="$work/out.$ext"
    case "$kind" in
        video)
            (cd "$work" && ffmpeg -nostdin -loglevel error -y \
                -f lavfi -i "color=c=0x$colour:s=240x240:r=15:d=$seconds" \
                -vf "drawbox=x='(iw-48)*(0.5-0.5*cos(2*PI*t/$seconds))':y=ih-44:w=48:h=18:color=white@0.85:t=fill,drawtext=fontfile=$FONT:textfile=label.txt:fontcolor=white:fontsize=22:line_spacing=4:x=(w-text_w)/2:y=(h-text_h)/2-18,drawtext=fontfile=$FONT:text='%{eif\:t\:d} s':fontcolor=white@0.9:fontsize=14:x=8:y=8" \
                -c:v libx264 -preset ultrafast -tune stillimage -pix_fmt yuv420p -g 15 \
                -movflags +faststart -an "out.$ext")
            ;;
        image)
            local q=()
            [ "$ext" = jpg ] && q=(-q:v 4)
            (cd "$work" && ffmpeg -nostdin -loglevel error -y \
                -f lavfi -i "color=c=0x$colour:s=320x320:d=1" \
                -vf "drawbox=x=16:y=16:w=iw-32:h=ih-32:color=white@0.25:t=4,drawtext=fontfile=$FONT:textfile=label.txt:fontcolor=white:fontsize=26:line_spacing=6:x=(w-text_w)/2:y=(h-text_h)/2" \
                -frames:v 1 "${q[@]}" "out.$ext")
            ;;
        speech)
            espeak-ng -s 160 -w "$work/speech.wav" -- "$label"
            ffmpeg -nostdin -loglevel error -y -i "$work/speech.wav" \
                -codec:a libmp3lame -b:a 48k -ac 1 "$tmp"
            ;;
        *)
            echo "unknown media kind: $kind" >&2
            return 1
            ;;
    esac
    mkdir -p "$(dirname "$out")"
    mv "$tmp" "$out"
}

if [ "${1:-}" = "--job" ]; then
    OUT="$2"
    IFS=$'\t' read -r kind rel label seconds colour <<< "$3"
    run_job "$kind" "$rel" "$label" "$seconds" "$colour"
    exit 0
fi

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTPUT_DIR" >&2
    exit 2
fi
OUT="$1"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

for tool in ffmpeg espeak-ng python3; do
    command -v "$tool" >/dev/null || { echo "generate_media.sh: $tool is required" >&2; exit 1; }
done
[ -f "$FONT" ] || { echo "generate_media.sh: font not found: $FONT" >&2; exit 1; }

STAMP="$OUT/.stamp"
HASH="$(cat "$CATALOGUE" "${BASH_SOURCE[0]}" | sha256sum | cut -d' ' -f1)"

# The media list: the same names the backend builds its URLs from.
manifest() {
    python3 - "$CATALOGUE" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
rows = []
def row(kind, rel, label, seconds=0, colour="172957"):
    rows.append("\t".join([kind, rel, label.replace("\t", " ").replace("\n", " "), str(seconds), colour]))
for e in c["exercises"]:
    s = e["slug"]
    row("video", f"video/exercise-{s}.mp4", e["name"], 4, "2E9C88")
    row("image", f"image/exercise-{s}.jpg", e["name"], 0, "38BFA7")
    row("speech", f"audio/exercise-{s}-name.mp3", e["name"])
    row("speech", f"audio/exercise-{s}-tip.mp3", e["cues"][0])
for a in c["assessments"]:
    s = a["slug"]
    if a.get("video_seconds", 0) > 0:
        row("video", f"video/assessment-{s}.mp4", a["label"], a["video_seconds"], "3E66B9")
    if a.get("thumbnail"):
        row("image", f"image/assessment-{s}.jpg", a["label"], 0, "2F4F94")
    for v in a.get("values", []):
        if a["type"] in ("Discrete slider", "Drop-down"):
            row("image", f"image/value-{v['id']}.png", v["description"], 0, "5B7FC7")
for s in c["assessment_series"]:
    row("image", f"image/series-{s['slug']}.jpg", s["name"], 0, "172957")
for t in c["workout_templates"]:
    if t.get("image", True):
        row("image", f"image/template-{t['slug']}.jpg", t["name"], 0, "F58E65")
print("\n".join(rows))
PY
}

LIST="$(manifest)"
complete=1
while IFS=$'\t' read -r _ rel _; do
    [ -s "$OUT/$rel" ] || { complete=0; break; }
done <<< "$LIST"
if [ "$complete" = 1 ] && [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$HASH" ]; then
    exit 0
fi
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" != "$HASH" ]; then
    # The catalogue or the look changed: start again.
    rm -rf "$OUT/video" "$OUT/image" "$OUT/audio"
fi
rm -f "$STAMP"
rm -rf "$OUT"/.tmp.*

count="$(printf '%s\n' "$LIST" | wc -l)"
echo "generating $count demo media files into $OUT" >&2
jobs="$(nproc 2>/dev/null || echo 2)"
printf '%s\n' "$LIST" | tr '\n' '\0' | \
    xargs -0 -n 1 -P "$jobs" "$HERE/generate_media.sh" --job "$OUT"
echo "$HASH" > "$STAMP"
