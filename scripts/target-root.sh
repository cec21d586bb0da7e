#!/usr/bin/env bash
# Fills a folder with the Debian packages of another processor that a cross
# build links against and that qemu-user needs as its root (`-L`): the C
# library and the C++ runtime, libcurl (headers, and the library the plug-in
# opens), zlib, OpenSSL, cpp-httplib and GoogleTest, with everything they
# depend on.
#
#   scripts/target-root.sh <arch> <dir>     (arch: arm64, ppc64el or s390x)
#
# The packages come from the Debian archive this machine's apt is set up
# with, resolved by apt in a state folder of its own (<dir>/.apt): the
# machine's own package lists, its dpkg database and its architectures are
# left as they are. The packages are unpacked, not installed (no maintainer
# scripts run). A stamp holding the package list and the versions unpacked
# makes a second run with the same list a no-op.
set -euo pipefail
arch=${1:?usage: target-root.sh <arch> <dir>}
dir=${2:?usage: target-root.sh <arch> <dir>}
case $arch in
  arm64 | ppc64el | s390x) ;;
  *)
    echo "target-root: unknown processor '$arch' (arm64, ppc64el or s390x)" >&2
    exit 2
    ;;
esac

packages=(libc6-dev libstdc++6 libcurl4-openssl-dev zlib1g-dev libssl-dev libcpp-httplib-dev libgtest-dev libgmock-dev)

dir=$(realpath -m "$dir")
stamp=$dir/.stamp
# The list, and this script's own text: a change to how the root is made
# makes it anew.
want="$arch ${packages[*]} $(sha256sum <"${BASH_SOURCE[0]}" | cut -c1-16)"
if [[ -f $stamp && $(head -1 "$stamp") == "$want" ]]; then
  exit 0
fi

state=$dir/.apt
# Only a folder this script made (or an empty one) is emptied.
if [[ -d $dir && -n $(ls -A "$dir") && ! -e $stamp && ! -d $state ]]; then
  echo "target-root: $dir is not empty and was not made by this script" >&2
  exit 1
fi
rm -rf "$dir"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/sources" "$state/preferences.d"
: >"$state/status"
# The machine's sources of Debian packages (no other archive's).
shopt -s nullglob
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] && grep -qE '^[^#]*(deb |URIs:).*/debian' "$f" && cp "$f" "$state/sources/"
done
shopt -u nullglob
if [[ -z $(ls "$state/sources") ]]; then
  echo "target-root: no Debian archive in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
  exit 1
fi

apt_options=(
  -o "Dir::State=$state" -o "Dir::State::status=$state/status" -o "Dir::Cache=$state/cache"
  -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/sources"
  -o "Dir::Etc::Preferences=$state/preferences" -o "Dir::Etc::PreferencesParts=$state/preferences.d"
  -o "APT::Architecture=$arch" -o "APT::Architectures=$arch"
  # The downloads land in this folder, which apt's download user may not reach.
  -o APT::Sandbox::User=root
)
log=$state/apt.log
if ! apt-get "${apt_options[@]}" -qq update >"$log" 2>&1 ||
  ! apt-get "${apt_options[@]}" -qq -y --no-install-recommends install --download-only "${packages[@]}" >>"$log" 2>&1; then
  cat "$log" >&2
  echo "target-root: apt could not fetch the $arch packages (above)" >&2
  exit 1
fi

debs=("$state"/cache/archives/*.deb)
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$dir"
done
# A link to an absolute path (ppc64el's /lib64/ld64.so.2, the program
# loader) means that path inside the root: made relative, it leads there
# from qemu's -L and from the linker's sysroot alike.
while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  [[ $target == /* ]] || continue
  ln -sfn "$(realpath -s -m --relative-to="$(dirname "$link")" "$dir$target")" "$link"
done < <(find "$dir" -type l -print0)
# The downloads are not needed once unpacked; the lists are large.
rm -rf "$state/cache" "$state/lists"
{
  echo "$want"
  printf '%s\n' "${debs[@]##*/}"
} >"$stamp"
