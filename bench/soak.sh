#!/usr/bin/env bash
# Soak run: korvalen on a private Xvfb display with openbox, driven by scripted
# input (camera keys, mouse, the held toggles, fog keys, help, language, F12,
# F4 round trips) for SOAK_SECONDS (default 600), reporting its resident
# memory (VmRSS from /proc): after start-up, after the first minute of input
# (every state has been drawn once by then) and at the end, with the lowest
# and highest of the samples taken every 10 s. Not part of CI.
#
#   bench/soak.sh [BUILD_DIR]        (default: build/, as scripts/test.sh leaves it)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || { echo "soak: no build directory ${1:-$root/build}" >&2; exit 1; }
bin=$build/korvalen
seconds=${SOAK_SECONDS:-600}
warmup=10
[ -x "$bin" ] || { echo "soak: $bin not found; build the korvalen target first" >&2; exit 1; }
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "soak: $tool missing (scripts/setup.sh test)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/korvalen-soak-XXXXXX)
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
  for p in $app_pid $wm_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$root/data" "$work/"
printf 'fullscreen=n\n' >"$work/data/init.txt"

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "soak: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && exec "$bin") >"$work/korvalen.log" 2>&1 &
app_pid=$!

window() { xdotool search --onlyvisible --name '^Korvalen$' 2>/dev/null | tail -n1; }
for _ in $(seq 100); do [ -n "$(window)" ] && break; sleep 0.1; done
[ -n "$(window)" ] || { echo "soak: no window"; cat "$work/korvalen.log"; exit 1; }

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status"; }
alive() { kill -0 "$app_pid" 2>/dev/null; }

hold() {  # keys... milliseconds
  local ms=${*: -1} keys=("${@:1:$#-1}") w
  w=$(window) || return 0
  [ -n "$w" ] || return 0
  xdotool keydown --window "$w" "${keys[@]}" 2>/dev/null || true
  sleep "$(awk "BEGIN {print $ms / 1000}")"
  xdotool keyup --window "$w" "${keys[@]}" 2>/dev/null || true
}

sleep "$warmup"
alive || { echo "soak: korvalen ended during warm-up"; cat "$work/korvalen.log"; exit 1; }
rss_before=$(rss)
echo "soak: korvalen pid $app_pid on $DISPLAY for ${seconds} s; RSS after ${warmup} s warm-up: ${rss_before} kB"

keys=(Up Down Left Right Prior Next "shift Up" "shift Left" f t l p h 1 2 3 "t l" "f p" r)
start=$SECONDS
next_sample=10
step=0
rss_minute="" rss_min="" rss_max=""
while alive && [ $((SECONDS - start)) -lt "$seconds" ]; do
  step=$((step + 1))
  case $((RANDOM % 10)) in
    0) xdotool mousemove $((300 + RANDOM % 200)) $((200 + RANDOM % 200)) 2>/dev/null || true; sleep 0.05 ;;
    1) b=$((RANDOM % 2 * 2 + 1)); xdotool mousedown "$b" 2>/dev/null || true; sleep 0.2
       xdotool mouseup "$b" 2>/dev/null || true ;;
    2) hold ctrl l 100 ;;
    *) read -r -a k <<<"${keys[RANDOM % ${#keys[@]}]}"; hold "${k[@]}" $((50 + RANDOM % 300)) ;;
  esac
  if [ $((step % 200)) -eq 0 ]; then hold F12 100; rm -f "$work"/screen*.bmp; fi
  if [ $((step % 500)) -eq 0 ]; then
    hold F4 50; sleep 1; hold F4 50; sleep 1  # to full screen and back
  fi
  if [ $((SECONDS - start)) -ge "$next_sample" ]; then
    r=$(rss)
    if [ -z "$rss_minute" ]; then
      [ "$next_sample" -ge 60 ] && rss_minute=$r
    else
      [ "$r" -lt "$rss_min" ] && rss_min=$r
      [ "$r" -gt "$rss_max" ] && rss_max=$r
    fi
    [ -n "$rss_minute" ] && [ -z "$rss_min" ] && rss_min=$r rss_max=$r
    [ $((next_sample % 60)) -eq 0 ] && echo "soak: $((SECONDS - start)) s, RSS $r kB"
    next_sample=$((next_sample + 10))
  fi
done

alive || { echo "soak: korvalen ended early"; tail -n 20 "$work/korvalen.log"; exit 1; }
rss_after=$(rss)
# The close box ends the program with exit code 0.
wmctrl -c Korvalen
code=0
wait "$app_pid" || code=$?
app_pid=""
echo "soak: ${step} input steps in $((SECONDS - start)) s"
echo "soak: RSS after start-up ${rss_before} kB, after the first minute ${rss_minute:-?} kB, at the end ${rss_after} kB"
echo "soak: from the first minute on: lowest ${rss_min:-?} kB, highest ${rss_max:-?} kB, growth $((rss_after - ${rss_minute:-$rss_before})) kB"
echo "soak: exit code ${code} after the close box"
[ "$code" -eq 0 ]
