#!/usr/bin/env bash
# Makes the README's pictures of Pellucan's screens, docs/NAME.png, each by
# a script played on a fresh device folder holding the small calendar
# (docs/calendar/) and settings (docs/registry.reg) kept beside this
# script, on the headless screen, at a fixed time (Tuesday 9 March 2027,
# 8:30 in Berlin) and in US English: the same program makes the same
# pictures byte for byte.
#
#   docs/make-pictures.sh [PROGRAM]          writes docs/*.png (PROGRAM: build/pellucan)
#   docs/make-pictures.sh --check [PROGRAM]  makes them aside and fails, naming each
#                                            picture that differs from the one in docs/
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
program=$(realpath "${1:-$docs/../build/pellucan}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=$docs
if [ $check -eq 1 ]; then
  pictures=$work/pictures
  mkdir "$pictures"
fi

# picture NAME TIME <SCRIPT: plays the script's lines once the first screen
# is complete, with the test clock started at TIME, and saves the screen as
# NAME.png once the device is idle again.
picture() {
  local name=$1 time=$2 home=$work/$1
  mkdir -m 700 "$home"
  cp -r "$docs/calendar" "$docs/registry.reg" "$home/"
  { echo idle; cat; echo idle; echo "shot $pictures/$name.png"; echo quit; } >"$home/script.txt"
  # Nothing of the caller's environment but the sanitizers' options: no
  # display, locale or device folder of theirs.
  timeout 120 env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home" XDG_CACHE_HOME="$home" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    TZ=Europe/Berlin LC_ALL=en_US.UTF-8 PELLUCAN_TEST_TIME="$time" PELLUCAN_HEADLESS=1 \
    PELLUCAN_HOME="$home" PELLUCAN_CALENDAR="$home/calendar" PELLUCAN_SCRIPT="$home/script.txt" \
    "$program" || { echo "$name.png: the program failed ($?)"; exit 1; }
}

morning=2027-03-09T08:30:00
picture month $morning </dev/null
picture year $morning <<<'tap 136 307'
# Tuesday the 9th: a tap opens the daily view, a held stylus the preview.
picture day $morning <<<'tap 88 135'
picture preview $morning <<'END'
down 88 135
wait 1000
END
# A double tap on the team meeting opens the form's card, its Edit the editor.
picture card $morning <<'END'
tap 88 135
idle
tap 150 61
tap 150 61
END
picture editor $morning <<'END'
tap 88 135
idle
tap 150 61
tap 150 61
idle
tap 14 307
END
# Options, "Settings...".
picture options $morning <<'END'
tap 60 307
idle
tap 60 258
END
# The team meeting's reminder rings at 9:45.
picture reminder 2027-03-09T09:45:00 </dev/null

[ $check -eq 1 ] || exit 0
differs=0
for made in "$pictures"/*.png; do
  name=docs/$(basename "$made")
  if ! cmp -s "$made" "$docs/$(basename "$made")"; then
    echo "$name differs: run docs/make-pictures.sh"
    differs=1
  fi
done
exit $differs
