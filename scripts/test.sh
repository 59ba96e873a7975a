#!/usr/bin/env bash
# Installs what is needed, then builds and runs the whole test suite twice: a plain build and an
# address + undefined-behaviour sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# QtWebEngine's sandbox can't start as root; users keep it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build/release" --output-on-failure --parallel "$jobs" </dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
bash "$root/scripts/build.sh" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DVELK_SANITIZE=ON -DVELK_BUILD_BENCH=OFF
ctest --test-dir "$root/build/sanitize" --output-on-failure --parallel "$jobs" -LE no-sanitize </dev/null

# A short libFuzzer run over the answer readers (Clang builds only the fuzz targets).
unset ASAN_OPTIONS
bash "$root/scripts/build.sh" "$root/build/fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVELK_FUZZ=ON -DVELK_BUILD_BENCH=OFF --target fuzz_all
ctest --test-dir "$root/build/fuzz" --output-on-failure --parallel "$jobs" -L fuzz </dev/null
