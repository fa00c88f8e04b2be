#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail
packages=(cmake g++ ninja-build ccache mold libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev libgl-dev poppler-utils python3-ezdxf
  fonts-dejavu-core xvfb openbox libx11-dev libxtst-dev linuxcnc-uspace librecad-data libdxflib-dev)
# scripts/fuzz.sh also needs clang and its libFuzzer runtime.
if [ "${1:-}" = --fuzz ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
