#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# and what the targets named as arguments need beyond them:
#   cross-arm64, cross-ppc64el, cross-s390x   a cross compiler and qemu-user
# Idempotent: quiet when everything is present; runs `apt-get update` once,
# only when something has to be installed.
#
#   scripts/install-deps.sh [target...]
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  libcurl4-openssl-dev nlohmann-json3-dev zlib1g-dev libssl-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  openssl gnuplot-nox time valgrind
  clang-16 libclang-rt-16-dev
  libc++-16-dev libc++abi-16-dev googletest
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 python3
)

# Linux on another processor: Debian's cross compiler, and qemu-user to run
# what it builds, named explicitly. The package's install script registers
# binfmt handlers only through binfmt-support (a recommendation, so not
# installed with it) and never in a container.
cross_linux() {
  case $1 in
    arm64) packages+=(g++-aarch64-linux-gnu) ;;
    ppc64el) packages+=(g++-powerpc64le-linux-gnu) ;;
    s390x) packages+=(g++-s390x-linux-gnu) ;;
    *)
      echo "install-deps: unknown processor '$1'" >&2
      exit 2
      ;;
  esac
  packages+=(qemu-user-static)
}

for target in "$@"; do
  case $target in
    cross-*) cross_linux "${target#cross-}" ;;
    *)
      echo "install-deps: unknown target '$target'" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
