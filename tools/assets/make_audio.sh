#!/usr/bin/env bash
# Synthesises one audio cue of the module as MP3: make_audio.sh <cue> <out.mp3>
#   half-way   spoken "Half way there" after a short chime
#   countdown  three short beeps and a long one (3, 2, 1, go)
#   welcome    spoken "Welcome. Let's get started" after a rising chime
#   complete   spoken "Workout complete. Great job" after a two-note chime
set -euo pipefail
cue="$1"
out="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

tone() { # freq seconds file
    ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=$1:duration=$2:sample_rate=22050" \
        -af "afade=t=in:d=0.01,afade=t=out:st=$(awk "BEGIN{print $2-0.05}"):d=0.05,volume=0.6" \
        -ac 1 "$3"
}
silence() { # seconds file
    ffmpeg -loglevel error -y -f lavfi -i "anullsrc=r=22050:cl=mono" -t "$1" "$2"
}
speak() { # text file
    espeak-ng -v en-us -s 150 -w "$tmp/raw.wav" "$1"
    ffmpeg -loglevel error -y -i "$tmp/raw.wav" -ar 22050 -ac 1 "$2"
}
join() { # out inputs...
    local o="$1"; shift
    local list="$tmp/list.txt"; : > "$list"
    for f in "$@"; do echo "file '$f'" >> "$list"; done
    ffmpeg -loglevel error -y -f concat -safe 0 -i "$list" -ar 22050 -ac 1 -c:a libmp3lame -b:a 64k "$o"
}

case "$cue" in
    half-way)
        tone 880 0.15 "$tmp/a.wav"; silence 0.1 "$tmp/s.wav"; speak "Half way there" "$tmp/v.wav"
        join "$out" "$tmp/a.wav" "$tmp/s.wav" "$tmp/v.wav" ;;
    countdown)
        tone 660 0.15 "$tmp/b.wav"; silence 0.85 "$tmp/s.wav"; tone 990 0.6 "$tmp/g.wav"
        join "$out" "$tmp/b.wav" "$tmp/s.wav" "$tmp/b.wav" "$tmp/s.wav" "$tmp/b.wav" "$tmp/s.wav" "$tmp/g.wav" ;;
    welcome)
        tone 523 0.12 "$tmp/c.wav"; tone 659 0.12 "$tmp/e.wav"; tone 784 0.2 "$tmp/g.wav"
        silence 0.15 "$tmp/s.wav"; speak "Welcome. Let's get started" "$tmp/v.wav"
        join "$out" "$tmp/c.wav" "$tmp/e.wav" "$tmp/g.wav" "$tmp/s.wav" "$tmp/v.wav" ;;
    complete)
        tone 784 0.15 "$tmp/g.wav"; tone 1047 0.35 "$tmp/c.wav"; silence 0.15 "$tmp/s.wav"
        speak "Workout complete. Great job" "$tmp/v.wav"
        join "$out" "$tmp/g.wav" "$tmp/c.wav" "$tmp/s.wav" "$tmp/v.wav" ;;
    *) echo "unknown cue: $cue" >&2; exit 2 ;;
esac
