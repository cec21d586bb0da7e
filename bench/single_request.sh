#!/usr/bin/env bash
# One request over a slow network: `offerkeep template-registry` (one HTTPS
# GET on a new connection) against curl making the same request with the
# same headers and the same trust, both through bench/relay.py, which delays
# every chunk by BENCH_RELAY_MS in each direction. Side by side with
# hyperfine; the JSON goes to RESULTS_DIR/single-request.json and the ratio
# of medians is printed.
#
# usage: bench/single_request.sh [BUILD_DIR] [RESULTS_DIR]
# Environment: BENCH_RELAY_MS (default 20), BENCH_SINGLE_RUNS (default 30).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
delay=${BENCH_RELAY_MS:-20}
runs=${BENCH_SINGLE_RUNS:-30}
work=$(mktemp -d)
results=${2:-$work}
mkdir -p "$results"
pids=()
cleanup() {
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

log=$work/requests.log
"$build/offerkeep-sandbox" --state "$work/sandbox" --request-log "$log" >"$work/sandbox.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [[ -s $work/sandbox/sandbox.env ]] && break
  sleep 0.1
done
set -a
. "$work/sandbox/sandbox.env"
set +a
export SKYLOFT_HOME=$work/home
mkdir -p "$SKYLOFT_HOME"
"$build/sk" api "$SANDBOX_API" >/dev/null
"$build/sk" login -u "$SANDBOX_USER" -p "$SANDBOX_PASSWORD" >/dev/null

# The relay, in front of the sandbox's port, bounded to ten minutes.
port=${SANDBOX_API##*:}
port=${port%%/*}
python3 "$here/relay.py" "$port" "$delay" "$work/relay.port" 600 &
pids+=($!)
for _ in $(seq 100); do
  [[ -s $work/relay.port ]] && break
  sleep 0.1
done
relay=$(cat "$work/relay.port")
via() { printf '%s' "${1/:$port/:$relay}"; }
CONSOLE_API_ENDPOINT=$(via "$CONSOLE_API_ENDPOINT")
BSS_CATALOG_API_ENDPOINT=$(via "$BSS_CATALOG_API_ENDPOINT")
RESOURCE_CATALOG_ENDPOINT=$(via "$RESOURCE_CATALOG_ENDPOINT")
base=$(via "$SANDBOX_API")
base=${base%%/v2*}

# The request the command makes, recorded once, becomes curl's.
before=$(wc -l <"$log")
"$build/offerkeep" template-registry >"$work/offerkeep.out"
tail -n +$((before + 1)) "$log" >"$work/replay.log"
[[ $(wc -l <"$work/replay.log") == 1 ]] || {
  echo "template-registry made $(wc -l <"$work/replay.log") requests, not one" >&2
  exit 1
}
# The plug-in trusts libcurl's default bundle plus SSL_CERT_FILE; curl loads the same.
{ cat "$(curl-config --ca)"; cat "$SSL_CERT_FILE"; } >"$work/trust.pem"
python3 "$here/replay.py" "$base" "$work/trust.pem" <"$work/replay.log" >"$work/curl.cfg"
curl -s -K "$work/curl.cfg" -w '%{http_code}' | grep -qx 200 || {
  echo "curl's replay did not get 200" >&2
  exit 1
}

echo "== one request (template-registry), $delay ms each way through the relay"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$results/single-request.json" \
  -n curl "curl -s -K $work/curl.cfg" \
  -n offerkeep "$build/offerkeep template-registry"
python3 - "$results/single-request.json" <<'EOF'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
c, o = r["curl"]["median"], r["offerkeep"]["median"]
print("median curl %.1f ms, offerkeep %.1f ms, ratio %.3f" % (c * 1000, o * 1000, o / c))
EOF

# How soon after exec the first connection is asked for: the time from
# execve to the first connect as strace sees it, median of several runs,
# for both programs making the same request.
if command -v strace >/dev/null; then
  connect_runs=${BENCH_CONNECT_RUNS:-21}
  first_connect() {
    strace -f --seccomp-bpf -ttt -e trace=execve,connect -o "$work/strace.out" "$@" >/dev/null 2>&1 || true
    awk '/execve\(/ && !e { e = $2 } / connect\(/ && !c { c = $2 } END { if (e && c) printf "%.3f\n", (c - e) * 1000 }' \
      "$work/strace.out"
  }
  for _ in $(seq "$connect_runs"); do first_connect "$build/offerkeep" template-registry; done >"$work/connect-offerkeep"
  for _ in $(seq "$connect_runs"); do first_connect curl -s -K "$work/curl.cfg"; done >"$work/connect-curl"
  python3 - "$work/connect-offerkeep" "$work/connect-curl" "$results/connect-after-exec.json" "$delay" <<'EOF'
import json, statistics, sys
med = lambda p: statistics.median(float(l) for l in open(p) if l.strip())
doc = {"offerkeep_ms": med(sys.argv[1]), "curl_ms": med(sys.argv[2]),
       "runs": sum(1 for l in open(sys.argv[1]) if l.strip()), "delay_ms": int(sys.argv[4])}
json.dump(doc, open(sys.argv[3], "w"))
print("first connect after exec, median: offerkeep %.2f ms, curl %.2f ms" % (doc["offerkeep_ms"], doc["curl_ms"]))
EOF
fi
