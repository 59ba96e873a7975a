#!/usr/bin/env bash
# Runs the hall against the platform stand-in on loopback: run-local.sh BUILD_DIR [--update [VERSION]]
# With --update the stand-in offers a newer hall (4.0.8.0 unless given) and its signed installer,
# which only records that it ran (in BUILD_DIR/local-run/installer-ran.log).
# The run keeps its own home folder under the build tree, so it never touches the user's own
# settings. Log in as "demo" with the password "demo1234". Each start points the run's
# AppConfig.ini at the stand-in and keeps everything else in it (proxy settings included).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
bin=$build/bin
offer=()
if [ "${2:-}" = "--update" ]; then offer=(--client-version "${3:-4.0.8.0}"); fi
home=$build/local-run/home
mkdir -p "$home/VelkClient"
runtime=$build/local-run/run
mkdir -p "$runtime" && chmod 700 "$runtime"

rm -f "$build/local-run/port"
"$bin/platform_sim" --port 0 --port-file "$build/local-run/port" --seed "$root/tools/platform_sim/demo/seed.xml" \
  --appconfig "$home/VelkClient/AppConfig.ini" \
  --installer-key-file "$build/local-run/InstallerKey.pem" --installer-log "$build/local-run/installer-ran.log" \
  "${offer[@]}" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$build/local-run/port" ] && break; sleep 0.1; done
port=$(cat "$build/local-run/port")
echo "platform stand-in on 127.0.0.1:$port"

# The hall trusts installers signed with the key the stand-in made at its start: the key's place
# is a setting of serverlist.ini beside the program (its other sections are kept).
list=$bin/serverlist.ini
touch "$list"
awk '/^\[/ { skip = (tolower($0) ~ /^\[installer\][[:space:]]*$/) } !skip' "$list" > "$list.tmp"
printf '[Installer]\nTrustKey=%s\n' "$build/local-run/InstallerKey.pem" >> "$list.tmp"
mv "$list.tmp" "$list"

# The desktop session's display stays reachable under the run's own home.
export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$runtime
export VELK_HKLM_PATH=$build/local-run/HKLM.reg
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the hall runs on a virtual screen (Xvfb)."
  xvfb-run -a "$bin/VelkClient"
else
  "$bin/VelkClient"
fi
