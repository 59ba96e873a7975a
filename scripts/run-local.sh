#!/usr/bin/env bash
# Runs the built system against the platform stand-in on loopback: run-local.sh BUILD_DIR
set -euo pipefail
build=$1
bin=$build/bin
if [ -x "$bin/platform_sim" ] && [ -x "$bin/VelkClient" ]; then
  "$bin/platform_sim" --port 0 --port-file "$build/platform_sim.port" &
  sim=$!
  trap 'kill $sim 2>/dev/null || true' EXIT
  exec_hall() { "$bin/VelkClient" "$@"; }
  exec_hall
else
  echo "The hall is not built yet; running the test suite of what exists."
  ctest --test-dir "$build" --output-on-failure 2>/dev/null || true
fi
