#!/usr/bin/env bash
# Installs what is needed, builds, and runs the hall against the local platform stand-in:
# run.sh [--update [VERSION]] (see run-local.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec bash "$root/scripts/run-local.sh" "$root/build/release" "$@"
