#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing (through sudo when not root).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libsqlite3-dev libfmt-dev libcli11-dev
    libbullet-dev librecast-dev libcurl4-openssl-dev libcpp-httplib-dev
    clang-19 clang-tidy-19 libclang-rt-19-dev
    dpkg-dev file  # cpack -G DEB: dpkg-shlibdeps computes the package's dependencies
    # The window front (salvo window) and its tests: SDL2, OpenGL through libepoxy, Dear ImGui with its
    # SDL2 and OpenGL 3 back ends, OpenAL Soft, libsndfile, stb's PNG writer; Xvfb and Mesa's software GL.
    libsdl2-dev libepoxy-dev libimgui-dev libstb-dev libopenal-dev libsndfile1-dev
    xvfb xauth libgl1-mesa-dri libegl-mesa0
    libcairo2-dev  # salvo picture: top-down pictures as SVG or PNG
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
