#!/usr/bin/env bash
# Runs the WinHTTP transport's checks (the WinHTTPTransport cases of the
# Windows unit tests) under Wine against loopback servers on this machine:
# plain HTTP, TLS with a certificate for localhost and 127.0.0.1, and TLS
# with a certificate for another name, all from a throw-away certificate
# authority; a second authority signs nothing the servers use.
#
#   tests/windows/run_transport_checks.sh <windows-build-dir> [unit-tests-exe]
#
# Needs openssl, python3 and Wine (/usr/lib/wine/wine64). WINEPREFIX is used
# when set; otherwise a prefix of its own is made and removed.
set -euo pipefail

build=$(cd "$1" && pwd)
exe=${2:-$build/tests/unit_tests.exe}
here=$(cd "$(dirname "$0")" && pwd)
wine=${WINE:-/usr/lib/wine/wine64}

work=$(mktemp -d)
server=
cleanup() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Certificates: an authority, a server certificate for localhost and
# 127.0.0.1, one for another name, and an authority nothing is signed by.
cert() { openssl "$@" 2>/dev/null; }
ca_ext=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
cert req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Transport Check CA" "${ca_ext[@]}" \
  -keyout "$work/ca.key" -out "$work/ca.pem"
cert req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Unrelated CA" "${ca_ext[@]}" \
  -keyout "$work/other-ca.key" -out "$work/other-ca.pem"
for name in server:DNS:localhost,IP:127.0.0.1 elsewhere:DNS:elsewhere.example; do
  file=${name%%:*}
  cert req -newkey rsa:2048 -nodes -subj "/CN=${file}" -keyout "$work/$file.key" -out "$work/$file.csr"
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "${name#*:}" >"$work/$file.ext"
  cert x509 -req -days 2 -in "$work/$file.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -extfile "$work/$file.ext" -out "$work/$file.pem"
done

python3 "$here/transport_server.py" "$work" "$work/server.pem" "$work/server.key" \
  "$work/elsewhere.pem" "$work/elsewhere.key" &
server=$!
for _ in $(seq 100); do
  [[ -f "$work/ports" ]] && break
  sleep 0.1
done
read -r http_port https_port other_port <"$work/ports"

if [[ -z "${WINEPREFIX:-}" ]]; then
  export WINEPREFIX="$work/wine"
fi
export WINEDEBUG=-all
# Wine reaches this machine's files through the drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

OFFERKEEP_CHECK_HTTP_PORT=$http_port OFFERKEEP_CHECK_HTTPS_PORT=$https_port \
  OFFERKEEP_CHECK_OTHER_NAME_PORT=$other_port \
  OFFERKEEP_CHECK_CA=$(windows_path "$work/ca.pem") OFFERKEEP_CHECK_OTHER_CA=$(windows_path "$work/other-ca.pem") \
  OFFERKEEP_CHECK_STATE=$(windows_path "$work") \
  SSL_CERT_FILE= HTTP_PROXY= HTTPS_PROXY= http_proxy= https_proxy= NO_PROXY= no_proxy= \
  "$wine" "$exe" --gtest_filter='WinHTTPTransport.*' 2>&1 | tr -d '\r'
exit "${PIPESTATUS[0]}"
