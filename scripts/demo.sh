#!/usr/bin/env bash
# Builds the release preset and runs the player on the example content, with the native
# platform layer answering from the example's answers file.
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
