#!/usr/bin/env bash
# Release archives, one per target, into dist/: the release build's
# executable, README.md, LICENSE and docs/*.md under
# offerkeep-<version>-<os>-<arch>/, as .tar.gz (.zip for Windows), and
# dist/SHA256SUMS over them.
#
# The archives are the same bytes from any clone of one commit: the builds
# name no folder of this machine (CMakeLists.txt), and the members are
# sorted, owned by 0:0, with fixed modes and the last commit's time
# (SOURCE_DATE_EPOCH), packed without names or times of their own (gzip -n).
#
#   BUILD=build JOBS=4 bash scripts/dist.sh            # every target there is
#   DIST_TARGETS="linux-amd64" bash scripts/dist.sh    # only those named
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build}
make=${MAKE:-make}

# name           make target     build folder                executable
targets="
linux-amd64      linux-amd64     ${build}-linux-amd64        offerkeep
linux-arm64      linux-arm64     ${build}-linux-arm64        offerkeep
linux-ppc64el    linux-ppc64el   ${build}-linux-ppc64el      offerkeep
linux-s390x      linux-s390x     ${build}-linux-s390x        offerkeep
macos-arm64      macos-arm64     ${build}-macos-arm64        offerkeep
macos-x86_64     macos-x86_64    ${build}-macos-x86_64       offerkeep
windows-amd64    windows         ${build}-windows            offerkeep.exe
windows-arm64    windows-arm64   ${build}-windows-arm64      offerkeep.exe
"

die() { echo "dist: $*" >&2; exit 1; }

version=$(sed -n 's/^project(offerkeep VERSION \([0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || die "no version in CMakeLists.txt's project()"

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    die "not a git checkout: set SOURCE_DATE_EPOCH to the time of the sources"
fi
export SOURCE_DATE_EPOCH
if [[ -n $(git status --porcelain --untracked-files=no 2>/dev/null) ]]; then
  echo "dist: the tree has changes that are not committed: the archives are not those of the last commit" >&2
fi

# One target's archive: the executable, README.md, LICENSE and docs/*.md
# (what the README links to) in a folder of the archive's name.
pack() {
  local name=$1 exe=$2 stage=$3
  local base="offerkeep-${version}-${name}"
  local folder="$stage/$base"
  mkdir -p "$folder/docs"
  cp "$exe" "$folder/${exe##*/}"
  cp README.md LICENSE "$folder/"
  cp docs/*.md "$folder/docs/"
  chmod 0755 "$folder" "$folder/docs" "$folder/${exe##*/}"
  chmod 0644 "$folder/README.md" "$folder/LICENSE" "$folder"/docs/*
  touch -h -d "@$SOURCE_DATE_EPOCH" "$folder" "$folder"/* "$folder"/docs/*
  case $name in
    windows-*)
      python3 - "$stage" "$base" "dist/$base.zip" "$SOURCE_DATE_EPOCH" <<'PY'
import os, sys, time, zipfile

stage, base, out, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
stamp = time.gmtime(epoch)[:6]

def entry(name, mode):
    info = zipfile.ZipInfo(name, date_time=stamp)
    info.create_system = 3  # Unix, so that the modes below are read
    info.external_attr = mode << 16
    return info

def add(z, name):
    """A folder of the stage, then what it holds, by name, folders in turn."""
    z.writestr(entry(name + "/", 0o40755), b"")
    for member in sorted(os.listdir(os.path.join(stage, name))):
        inner = name + "/" + member
        path = os.path.join(stage, inner)
        if os.path.isdir(path):
            add(z, inner)
            continue
        mode = 0o100755 if os.stat(path).st_mode & 0o111 else 0o100644
        info = entry(inner, mode)
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)

with zipfile.ZipFile(out, "w") as z:
    add(z, base)
PY
      ;;
    *)
      tar --create --format=ustar --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" -C "$stage" "$base" | gzip -n -9 >"dist/$base.tar.gz"
      ;;
  esac
}

# What a stripped release leaves out that an executable still holds, on one
# line: ELF debugging sections and symbol table through readelf, PE ones
# through scripts/pe-debug-tables.py, which reads the headers itself (objdump
# knows only some processors). Mach-O is read by neither, and llvm-strip
# strips it in the build. Fails on a file it cannot read.
debugging_tables() {
  local magic sections status
  magic=$(od -An -tx1 -N4 "$1" | tr -d ' \n')
  case $magic in
    7f454c46)
      sections=$(readelf -S -W "$1") || die "readelf cannot read $1"
      { grep -oE '\.(debug_[a-z_.]+|symtab)' <<<"$sections" || true; } | sort -u | tr '\n' ' ' | sed 's/ $//'
      ;;
    4d5a*)
      status=0
      python3 "$root/scripts/pe-debug-tables.py" "$1" || status=$?
      [[ $status -le 1 ]] || die "cannot read the sections of $1"
      ;;
    cffaedfe) ;;
    *) die "$1 is neither ELF, PE nor Mach-O (it starts with $magic)" ;;
  esac
}

rm -rf dist
mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

made=0
while read -r name target folder exe; do
  [[ -n $name ]] || continue
  if [[ -n ${DIST_TARGETS:-} && " $DIST_TARGETS " != *" $name "* ]]; then
    continue
  fi
  echo "== $name (make $target)"
  "$make" --no-print-directory "$target" BUILD="$build" ${JOBS:+JOBS=$JOBS} CMAKE_FLAGS="${CMAKE_FLAGS:-}"
  [[ -f $folder/$exe ]] || die "make $target made no $folder/$exe"
  # A release carries no debugging tables, nor a symbol table.
  tables=$(debugging_tables "$folder/$exe") || die "cannot tell whether $folder/$exe is stripped"
  [[ -z $tables ]] || die "$folder/$exe is not stripped: it holds $tables"
  # A release names no folder of the machine that built it.
  for path in "$root" "$(cd "$folder" && pwd)"; do
    if grep -qF "$path" "$folder/$exe"; then
      die "$folder/$exe holds the path $path"
    fi
  done
  pack "$name" "$folder/$exe" "$stage"
  made=$((made + 1))
done <<<"$targets"

[[ $made -gt 0 ]] || die "no target was built"
(cd dist && LC_ALL=C ls offerkeep-* | xargs sha256sum >SHA256SUMS)
echo "== dist/ (version $version, sources of $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
cat dist/SHA256SUMS
