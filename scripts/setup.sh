#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: quiet when
# everything is present, and refreshes the package lists only when it must install.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  liblua5.4-dev
  nlohmann-json3-dev rapidjson-dev
  libprotobuf-dev protobuf-compiler
  libflatbuffers-dev flatbuffers-compiler
  liblz4-dev
  libboost-dev libssl-dev
  libcurl4-openssl-dev
  zlib1g-dev
  libzip-dev
  libstb-dev
  libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  lua-cjson-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
