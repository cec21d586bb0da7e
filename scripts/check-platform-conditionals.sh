#!/usr/bin/env bash
# Fails when code outside the platform layer (src/sdk/platform/) asks which
# operating system or C library it is built for: such differences belong
# behind the platform layer's interface. Prints each offending line.
#   scripts/check-platform-conditionals.sh [source folder, default: src]
set -euo pipefail
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}
macros='_WIN32|_WIN64|__MINGW32__|__MINGW64__|_MSC_VER|__CYGWIN__|__APPLE__|__MACH__|__linux__|__linux|__gnu_linux__|__FreeBSD__|__NetBSD__|__OpenBSD__|__unix__|__unix|__GLIBC__|__BIONIC__'
found=$(grep -rnE --include='*.h' --include='*.cpp' --exclude-dir=platform \
  "^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b.*\b($macros)\b" "$src" || true)
if [[ -n "$found" ]]; then
  echo "system conditionals outside src/sdk/platform/:"
  echo "$found"
  exit 1
fi
