#!/usr/bin/env bash
# Builds the release preset and runs the player on the example content, with the native
# platform layer answering from the example's answers file. Then the post-processing example:
# effects switched on from a script with values out of range, the stored values logged. Then
# the UI example (the loading screen's preloads, then packages, a language pair, a pixel mask
# pack, a sprite sheet, two components on the UI root's layers). Then the platform SDK example
# against a loopback SDK server. Then the hot update example: the player runs against a loopback
# content server that offers the next content build; it updates, restarts in place and runs the
# updated content.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release
cmake --build --preset release

bin=build/release/bin
shipped=build/release/examples/shipped
persistent=build/release/examples/persistent
rm -rf "$shipped" "$persistent"
mkdir -p "$shipped" "$persistent"
"$bin/dravel-pack" examples/hello "$shipped"

"$bin/dravel-player" --data "$shipped" --persistent "$persistent" --frames 90 \
  --native "$shipped/native_answers.json" "$@"

echo "== post-processing example"
postfx=build/release/examples/postfx
rm -rf "$postfx"
"$bin/dravel-pack" examples/postfx "$postfx/shipped"
"$bin/dravel-player" --data "$postfx/shipped" --persistent "$postfx/persistent" --frames 30 \
  --device-level 0

# The UI example: its packages built by the UI packer and its pixel mask pack by flatc from the
# pack's JSON form, packed with its scripts and sprite sheet.
ui=build/release/examples/ui
rm -rf "$ui"
mkdir -p "$ui/content/LOOM/common"
cp -R examples/ui/content/. "$ui/content/"
for package in examples/ui/packages/*/; do
  "$bin/dravel-ui-pack" "${package%/}" "$ui/content"
done
flatc -b -o "$ui" config_tables/schema/flat_pixels.fbs examples/ui/masks/pixels.json
mv "$ui/pixels.bin" "$ui/content/LOOM/common/pixels.bytes"
"$bin/dravel-pack" "$ui/content" "$ui/shipped"
echo "== UI example"
"$bin/dravel-player" --data "$ui/shipped" --persistent "$ui/persistent" --frames 30

# The platform SDK example: configuration from the app package, the device id, a signature and
# a role query answered by a loopback SDK server, whose root certificate the player trusts.
sdk=build/release/examples/sdk
rm -rf "$sdk"
mkdir -p "$sdk/persistent"
"$bin/dravel-pack" examples/sdk "$sdk/shipped"
"$bin/dravel-sdk-server" --role-app-id example-app --role-app-key placeholder-role-key \
  "$sdk/url" "$sdk/root.pem" &
sdk_server=$!
trap 'kill "$sdk_server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -f "$sdk/url" ] && break
  sleep 0.1
done
sed -i "s|@SDK_SERVER@|$(cat "$sdk/url")|" "$sdk/shipped/cvdk_module_config.json"
echo "== platform SDK example"
"$bin/dravel-player" --data "$sdk/shipped" --persistent "$sdk/persistent" --max-seconds 30 \
  --native "$sdk/shipped/native_answers.json" --trust-authority "$sdk/root.pem"
kill "$sdk_server"
wait "$sdk_server" || true
trap - EXIT

# The next content build is the shipped content with the patch laid over it.
hot=build/release/examples/hot_update
rm -rf "$hot"
mkdir -p "$hot/next" "$hot/persistent"
cp -R examples/hot_update/app/. "$hot/next/"
cp -R examples/hot_update/patch/. "$hot/next/"
rm -rf "$hot/next/package"
"$bin/dravel-pack" examples/hot_update/app "$hot/shipped"
"$bin/dravel-pack" "$hot/next" "$hot/served"

"$bin/dravel-content-server" "$hot/served" "$hot/root_url" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -f "$hot/root_url" ] && break
  sleep 0.1
done
root_url=$(cat "$hot/root_url")
sed "s|@UPDATE_ROOT@|$root_url|" "$hot/shipped/native_answers.json" > "$hot/native_answers.json"

echo "== hot update example: update, restart in place"
"$bin/dravel-player" --data "$hot/shipped" --persistent "$hot/persistent" --max-seconds 30 \
  --native "$hot/native_answers.json"
kill "$server"
wait "$server" || true
trap - EXIT

# The diagnostics example: two runs against a loopback remote log service that matches the
# client and prints what arrives; each run writes the next local log file, and the event log
# collects both runs' events.
diag=build/release/examples/diagnostics
rm -rf "$diag"
mkdir -p "$diag/persistent"
"$bin/dravel-pack" examples/diagnostics "$diag/shipped"
"$bin/dravel-log-service" "$diag/endpoint" &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -f "$diag/endpoint" ] && break
  sleep 0.1
done
sed -i "s|@REMOTE_LOG@|$(cat "$diag/endpoint")|" "$diag/shipped/diagnostics_config.json"
for run in 1 2; do
  echo "== diagnostics example, run $run"
  "$bin/dravel-player" --data "$diag/shipped" --persistent "$diag/persistent" --frames 90 \
    --fps 60 --native "$diag/shipped/native_answers.json"
done
kill "$service"
wait "$service" || true
trap - EXIT
echo "== local log files"
ls "$diag/persistent/data/log"
echo "== events.txt"
cat "$diag/persistent/events.txt"

# The effects example: an effect on a panel's icon with a particle and a nested effect, its
# signals logged, ended by "final".
fx=build/release/examples/effects
rm -rf "$fx"
"$bin/dravel-pack" examples/effects "$fx/shipped"
echo "== effects example"
"$bin/dravel-player" --data "$fx/shipped" --persistent "$fx/persistent" --frames 24 --fps 8
