#!/usr/bin/env bash
# CPU use of the real window under a virtual X display: the merge screen and a rush run, each
# measured for a while after it has settled, as a share of one core (utime + stime of the game's
# process from /proc), with the renderer the game chose.
#
#   bash scripts/window_cpu.sh [--binary PATH] [--seconds S] [--desktop WxH] [--window WxH]
#                              [--renderer auto|gl|software] [--battery-saver on|off]
#
# The virtual desktop is 1920x1080 unless --desktop says otherwise; the window is the game's own
# choice for that desktop unless --window gives its size.
#
# Needs xvfb-run. Each screen runs on a fresh data folder with the sound on SDL's dummy driver.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$here/build/release/fleetforge"
seconds=10
settle=6
desktop=1920x1080
extra=()

inner() {
  # Runs under xvfb-run: one screen, printed as "screen cpu% renderer".
  local screen="$1"
  shift
  local dir
  dir="$(mktemp -d)"
  local args=(--data-dir "$dir" --seed 7 "$@")
  [[ "$screen" == rush ]] && args+=(--tap startRushBtn)
  SDL_AUDIODRIVER=dummy "$binary" "${args[@]}" 2>"$dir/stderr" &
  local pid=$!
  local hz
  hz="$(getconf CLK_TCK)"
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$screen: the game exited early:" >&2
    cat "$dir/stderr" >&2
    rm -rf "$dir"
    return 1
  fi
  local t0 s0 t1 s1
  t0="$(ticks)"
  s0="$(date +%s.%N)"
  sleep "$seconds"
  t1="$(ticks)"
  s1="$(date +%s.%N)"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local renderer
  renderer="$(grep -m1 -o 'renderer .*' "$dir/stderr" || echo 'renderer ?')"
  local pacing
  pacing="$(grep -m1 -o 'frame pacing .*' "$dir/stderr" || true)"
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v screen="$screen" -v r="$renderer" -v p="$pacing" \
    'BEGIN { printf "%-6s %5.1f %% of one core over %.1f s   %s; %s\n", screen, 100 * (b - a) / hz / (s1 - s0), s1 - s0, r, p }'
  rm -rf "$dir"
}

if [[ "${1:-}" == --inner ]]; then
  shift
  binary="$1" seconds="$2" settle="$3" screen="$4"
  shift 4
  inner "$screen" "$@"
  exit
fi

while [[ $# -gt 0 ]]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --desktop) desktop="$2"; shift 2 ;;
    --renderer|--battery-saver|--window) extra+=("$1" "$2"); shift 2 ;;
    *) echo "window_cpu.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v xvfb-run >/dev/null || { echo "window_cpu.sh: xvfb-run is not installed" >&2; exit 1; }
[[ -x "$binary" ]] || { echo "window_cpu.sh: no game binary at $binary (build the release preset)" >&2; exit 1; }

for screen in merge rush; do
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER \
    xvfb-run -a -s "-screen 0 ${desktop}x24" bash "${BASH_SOURCE[0]}" --inner "$binary" "$seconds" "$settle" "$screen" \
    ${extra[@]+"${extra[@]}"}
done
