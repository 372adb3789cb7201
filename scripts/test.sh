#!/usr/bin/env bash
# Sets up, builds and runs every test: release, sanitize (ASan + UBSan) and clang in full, the
# fuzz targets' short runs, tsan (ThreadSanitizer) over the tests labelled `threads`. Warnings are errors in all four presets.
# A preset this machine cannot run is skipped with one line saying why; anything else that fails
# stops the script with a non-zero exit. FF_JOBS overrides the parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${FF_JOBS:-$(nproc)}
summary=()

skip() {
  echo "=== $1: SKIPPED on this machine: $2 ==="
  summary+=("$1: SKIPPED ($2)")
}

# Builds and runs a tiny threaded program with the preset's compiler and sanitizer flags. Prints
# nothing when it runs as is, "norandom" when it only runs with address-space randomisation off
# for the process (sanitizer runtimes that reject the kernel's mmap layout), or fails with the
# reason. Turning randomisation off for our own processes leaves the machine's settings alone.
probe_sanitizer() {
  local preset=$1 flags=$2 dir cxx out rc
  cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "build/$preset/CMakeCache.txt")
  dir=$(mktemp -d)
  printf '%s\n' '#include <thread>' \
    'int main() { int n = 0; std::thread t([&n] { n = 1; }); t.join(); return n - 1; }' >"$dir/probe.cpp"
  if ! out=$("$cxx" $flags -pthread "$dir/probe.cpp" -o "$dir/probe" 2>&1); then
    echo "cannot build a program with $flags: $(head -n 1 <<<"$out")"
    rm -rf "$dir"
    return 1
  fi
  out=$(timeout 60 "$dir/probe" 2>&1) && rc=0 || rc=$?
  if [ "$rc" -ne 0 ]; then
    if timeout 60 setarch "$(uname -m)" -R "$dir/probe" >/dev/null 2>&1; then
      echo norandom
    else
      echo "a $flags program does not run here: $(grep -m 1 . <<<"$out" || echo "exit code $rc")"
      rm -rf "$dir"
      return 1
    fi
  fi
  rm -rf "$dir"
}

# run PRESET [SANITIZER_FLAGS]: configure, build and test one preset.
run() {
  local preset=$1 flags=${2:-} start=$SECONDS wrap=() how
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  if [ -n "$flags" ]; then
    if ! how=$(probe_sanitizer "$preset" "$flags"); then
      skip "$preset" "$how"
      return
    fi
    if [ "$how" = norandom ]; then
      echo "=== $preset: the sanitizer needs address-space randomisation off; running its tests under setarch -R ==="
      wrap=(setarch "$(uname -m)" -R)
    fi
  fi
  cmake --build --preset "$preset" -j "$jobs"
  "${wrap[@]}" ctest --preset "$preset" -j "$jobs"
  summary+=("$preset: passed in $((SECONDS - start)) s")
}

run release
run sanitize "-fsanitize=address,undefined"
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  run clang
  # libFuzzer targets (fuzz/): a short run of each over its corpus.
  run fuzz "-fsanitize=fuzzer-no-link,address,undefined"
else
  skip clang "clang/clang++ not found (scripts/install-deps.sh installs the clang package)"
  skip fuzz "clang/clang++ not found (the fuzz targets need clang's libFuzzer)"
fi
run tsan "-fsanitize=thread"

echo "=== summary ==="
printf '%s\n' "${summary[@]}"
