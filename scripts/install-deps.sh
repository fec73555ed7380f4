#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzz target and the benchmarks need.
set -euo pipefail
packages=(
  cmake ninja-build g++ git locales lld
  clang clang-format libclang-rt-14-dev libfuzzer-14-dev
  libspdlog-dev libfmt-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pkg-config liburdfdom-dev liburdfdom-headers-dev libtinyxml-dev libconsole-bridge-dev
  dart-doc libbullet-dev libabsl-dev libmujoco-dev
  protobuf-compiler libprotobuf-dev libzmq3-dev cppzmq-dev python3-protobuf python3-zmq
  swig python3-dev python3-pytest
  libopenscenegraph-dev xvfb xauth libgl1-mesa-dri
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
