#!/usr/bin/env bash
# Configures and builds the default preset, showing one line of progress in
# place of the build's own output, which goes whole to build/logs/default.log.
# A failure shows the failing step's messages and names the log.
#
#   bash scripts/build.sh            everything: programs, tests, benchmarks, examples
#   bash scripts/build.sh Kestrova   only the program and what its bundle carries
set -euo pipefail
cd "$(dirname "$0")/.."

targets=("$@")
what=${targets[*]:-everything}
mkdir -p build/logs
log=$PWD/build/logs/default.log
: >"$log"

fail() {
  echo >&2
  # Ninja prints each failed step's command and messages after "FAILED:".
  first=$(grep -n -m1 '^FAILED:' "$log" | cut -d: -f1 || true)
  if [ -n "$first" ]; then
    tail -n +"$first" "$log" | head -n 100 >&2
  else
    tail -n 40 "$log" >&2
  fi
  echo "build: $1; the whole output is in $log" >&2
  exit 1
}

cmake --preset default >>"$log" 2>&1 || fail "configuring failed"

# Ninja's status lines, "[done/total] what", become a count on one line: in
# place on a terminal, in steps of a tenth elsewhere (a log, CI).
progress() {
  local line step total tenth shown=-1 counted=0
  local prefix="build ($what):"
  printf '%s' "$prefix"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    step=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    # Step 0 is ninja checking the build files, not building.
    [ "$step" -gt 0 ] || continue
    counted=1
    if [ -t 1 ]; then
      printf '\r\033[K%s %d/%d steps' "$prefix" "$step" "$total"
    else
      tenth=$((step * 10 / total))
      if [ "$tenth" -gt "$shown" ]; then
        shown=$tenth
        printf ' %d%%' $((tenth * 10))
      fi
    fi
  done
  if [ "$counted" -eq 0 ]; then printf ' up to date'; fi
  echo
}

args=()
if [ ${#targets[@]} -gt 0 ]; then args=(--target "${targets[@]}"); fi
cmake --build --preset default -j"$(nproc)" "${args[@]}" 2>&1 | progress || fail "building $what failed"
