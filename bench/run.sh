#!/usr/bin/env bash
# `make bench`: process start against a floor program, service-metadata-verify
# against curl replaying the same requests, the pool over a slow network
# against its pipelined bound, then the micro benchmarks. Writes
# bench/README.md (from bench/report.py, which keeps the history rows of
# the runs before) and bench/scaling.png.
#
# usage: bench/run.sh [BUILD_DIR]
# Environment:
#   BENCH_SIZES          catalog sizes against curl on loopback (default
#                        "1000 5000 20000"; empty skips that part)
#   BENCH_VERIFY_RUNS    timed runs of each side per size (default 3)
#   BENCH_LATENCY_SIZES  catalog sizes over a slow network (default "200 1000";
#                        empty skips that part)
#   BENCH_LATENCY_MS     the sandbox's delay before every answer (default 20)
#   BENCH_LATENCY_RUNS   timed runs per size over the slow network (default 3)
#   BENCH_START_RUNS     runs of each start-up case (default 200)
#   BENCH_MICRO=0        skips the Google Benchmark programs
#   BENCH_OFFERKEEP      the plug-in to measure (default BUILD_DIR/offerkeep),
#                        to compare another build on the same machine
#   BENCH_RESULTS        a folder that receives a copy of the raw results
#   BENCH_LABEL          what the history rows name as the build (default the
#                        commit, "+" when the tree has changes)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
sizes=${BENCH_SIZES-1000 5000 20000}
latency_sizes=${BENCH_LATENCY_SIZES-200 1000}
latency_ms=${BENCH_LATENCY_MS:-20}
latency_runs=${BENCH_LATENCY_RUNS:-3}
offerkeep=${BENCH_OFFERKEEP:-$build/offerkeep}
start_runs=${BENCH_START_RUNS:-200}
verify_runs=${BENCH_VERIFY_RUNS:-3}
work=$(mktemp -d)
results=$work/results
mkdir -p "$results"
sandbox_pid=
cleanup() {
  if [[ -n $sandbox_pid ]]; then
    kill "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# The pool is measured as users run it.
unset OFFERKEEP_MAX_CONNECTIONS
label=${BENCH_LABEL:-$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)$(git -C "$here" diff --quiet HEAD 2>/dev/null || echo +)}
printf '{"label": "%s", "date": "%s", "load_start": %s}\n' "$label" "$(date -u '+%Y-%m-%d %H:%M')" \
  "$(cut -d' ' -f1 /proc/loadavg)" >"$results/run.json"

# --- Process start --------------------------------------------------------
# The floor prints the very bytes the plug-in prints for each case, with the
# same exit status, and does nothing else.
export SKYLOFT_HOME=$work/empty-home
mkdir -p "$SKYLOFT_HOME"
"$offerkeep" SendMetadata >"$work/meta.out"
"$offerkeep" help service-broker-delete >"$work/help.out"
"$offerkeep" service-offerings >"$work/guard.out" && {
  echo "the login guard did not fail" >&2
  exit 1
}
python3 "$here/floor.py" "$work/meta.out" "$work/help.out" "$work/guard.out" >"$work/floor.cpp"
g++ -O2 -std=c++23 "$work/floor.cpp" -o "$work/floor"
for c in meta help guard; do
  "$work/floor" $c >"$work/floor-$c.out" || true
  cmp -s "$work/floor-$c.out" "$work/$c.out" || {
    echo "the floor program does not print what the plug-in prints ($c)" >&2
    exit 1
  }
done
echo "== process start ($start_runs runs each)"
hyperfine -N -i --warmup 20 --runs "$start_runs" --export-json "$results/start.json" \
  -n floor-meta "$work/floor meta" -n offerkeep-meta "$offerkeep SendMetadata" \
  -n floor-help "$work/floor help" -n offerkeep-help "$offerkeep help service-broker-delete" \
  -n floor-guard "$work/floor guard" -n offerkeep-guard "$offerkeep service-offerings"
ldd "$offerkeep" >"$results/ldd.txt" || true
# Instruction counts (loader included) are deterministic where wall time on a
# shared machine is not.
if command -v valgrind >/dev/null; then
  count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'; }
  {
    echo "{"
    echo "\"floor-meta\": $(count "$work/floor" meta), \"offerkeep-meta\": $(count "$offerkeep" SendMetadata),"
    echo "\"floor-help\": $(count "$work/floor" help), \"offerkeep-help\": $(count "$offerkeep" help service-broker-delete),"
    echo "\"floor-guard\": $(count "$work/floor" guard), \"offerkeep-guard\": $(count "$offerkeep" service-offerings)"
    echo "}"
  } >"$results/start-instructions.json"
fi

# --- Verification against curl -------------------------------------------
# start_sandbox NAME SERVICES LOG: a sandbox with a synthetic catalog that
# logs its requests to LOG, its variables exported, and a home logged in to it.
start_sandbox() {
  local state=$work/sandbox-$1
  mkdir -p "$state"
  "$build/offerkeep-sandbox" --state "$state" --services "$2" --request-log "$3" >"$work/sandbox.out" 2>&1 &
  sandbox_pid=$!
  for _ in $(seq 100); do
    [[ -s $state/sandbox.env ]] && break
    sleep 0.1
  done
  set -a
  . "$state/sandbox.env"
  set +a
  export SKYLOFT_HOME=$work/home-$1
  mkdir -p "$SKYLOFT_HOME"
  "$build/sk" api "$SANDBOX_API" >/dev/null
  "$build/sk" login -u "$SANDBOX_USER" -p "$SANDBOX_PASSWORD" >/dev/null
}
stop_sandbox() {
  kill "$sandbox_pid"
  wait "$sandbox_pid" 2>/dev/null || true
  sandbox_pid=
}
control() { curl -s --cacert "$SSL_CERT_FILE" -H "X-Sandbox-Control: $SANDBOX_CONTROL_TOKEN" "$@"; }

for n in $sizes; do
  echo "== service-metadata-verify against curl, $n services"
  log=$work/requests-$n.log
  start_sandbox "$n" "$n" "$log"

  # One recorded run on one connection: its requests, in the order of the
  # sequential walk, become curl's URL sequence, with the same headers (the
  # token stays valid for the whole benchmark).
  before=$(wc -l <"$log")
  c0=$(control "$SANDBOX_CONTROL/stats")
  OFFERKEEP_MAX_CONNECTIONS=1 "$offerkeep" service-metadata-verify >"$work/verify-$n.out"
  c1=$(control "$SANDBOX_CONTROL/stats")
  tail -n +$((before + 1)) "$log" >"$work/replay-$n.log"
  # The default pool fetches the same requests ahead on up to 8 connections
  # and prints the same bytes.
  p0=$(control "$SANDBOX_CONTROL/stats")
  "$offerkeep" service-metadata-verify >"$work/verify-pool-$n.out"
  p1=$(control "$SANDBOX_CONTROL/stats")
  cmp -s "$work/verify-$n.out" "$work/verify-pool-$n.out" || {
    echo "the pool printed something else than the sequential walk ($n services)" >&2
    exit 1
  }
  # The plug-in trusts libcurl's default bundle plus SSL_CERT_FILE; curl gets
  # the same certificates, so both load the same trust store.
  { cat "$(curl-config --ca)"; cat "$SSL_CERT_FILE"; } >"$work/trust-$n.pem"
  python3 "$here/replay.py" "$SANDBOX_API" "$work/trust-$n.pem" <"$work/replay-$n.log" >"$work/curl-$n.cfg"
  c2=$(control "$SANDBOX_CONTROL/stats")
  curl -s -K "$work/curl-$n.cfg"
  c3=$(control "$SANDBOX_CONTROL/stats")
  printf '{"size": %s, "requests": %s, "offerkeep_before": %s, "offerkeep_after": %s, "curl_before": %s, "curl_after": %s, "pool_before": %s, "pool_after": %s}\n' \
    "$n" "$(wc -l <"$work/replay-$n.log")" "$c0" "$c1" "$c2" "$c3" "$p0" "$p1" >"$results/connections-$n.json"

  # Wall time (median) and CPU (user + system, mean) side by side.
  hyperfine -N --warmup 1 --runs "$verify_runs" --export-json "$results/verify-$n.json" \
    -n "curl" "curl -s -K $work/curl-$n.cfg" \
    -n "offerkeep" "$offerkeep service-metadata-verify"
  /usr/bin/time -v "$offerkeep" service-metadata-verify >/dev/null 2>"$results/time-offerkeep-$n.txt"
  /usr/bin/time -v curl -s -K "$work/curl-$n.cfg" \
    2>"$results/time-curl-$n.txt"
  stop_sandbox
done

# --- Verification over a slow network ------------------------------------
# The sandbox answers every request after BENCH_LATENCY_MS. With C
# connections, R requests can take no less than R / C times that delay
# (the pipelined bound); the report gives the default pool's wall time
# against it.
for n in $latency_sizes; do
  echo "== service-metadata-verify, $n services, $latency_ms ms before every answer"
  start_sandbox "latency-$n" "$n" "$work/requests-latency-$n.log"
  control -X POST -d "{\"ms\": $latency_ms}" "$SANDBOX_CONTROL/latency" >/dev/null
  l0=$(control "$SANDBOX_CONTROL/stats")
  /usr/bin/time -v "$offerkeep" service-metadata-verify >/dev/null 2>"$results/time-latency-offerkeep-$n.txt"
  l1=$(control "$SANDBOX_CONTROL/stats")
  hyperfine -N --runs "$latency_runs" --export-json "$results/latency-$n.json" \
    -n "offerkeep" "$offerkeep service-metadata-verify"
  # What one request really takes at this delay: 100 of the same GETs one
  # after the other on one kept-alive curl connection.
  { cat "$(curl-config --ca)"; cat "$SSL_CERT_FILE"; } >"$work/trust-latency-$n.pem"
  awk -F '\t' '$1 == "GET" && index($2, "/api/v1") > 0 && n++ < 100' "$work/requests-latency-$n.log" |
    python3 "$here/replay.py" "$SANDBOX_API" "$work/trust-latency-$n.pem" >"$work/curl-latency-$n.cfg"
  hyperfine -N --runs 1 --export-json "$results/latency-rtt-$n.json" -n "curl" "curl -s -K $work/curl-latency-$n.cfg"
  printf '{"size": %s, "latency_ms": %s, "connections_allowed": %s, "pool_before": %s, "pool_after": %s}\n' \
    "$n" "$latency_ms" 8 "$l0" "$l1" >"$results/latency-connections-$n.json"
  stop_sandbox
done

# One request through a relay that delays every chunk 20 ms, against curl.
"$here/single_request.sh" "$build" "$results"

# --- Micro benchmarks -----------------------------------------------------
if [[ ${BENCH_MICRO:-1} != 0 ]]; then
  for b in rest_bench verify_bench output_bench decode_bench; do
    if [[ -x "$build/$b" ]]; then
      "$build/$b" --benchmark_min_time=1 --benchmark_out="$results/micro-$b.json" --benchmark_out_format=json
    else
      echo "$b is not built (configure with the tests on)."
    fi
  done
fi

printf '{"load_end": %s}\n' "$(cut -d' ' -f1 /proc/loadavg)" >"$results/run-end.json"
# BENCH_RESULTS=DIR keeps a copy of the raw results (for report.py alone).
if [[ -n ${BENCH_RESULTS:-} ]]; then
  mkdir -p "$BENCH_RESULTS"
  cp -r "$results"/. "$BENCH_RESULTS"
fi
python3 "$here/report.py" "$results" "$here" "$sizes" "$latency_sizes"
echo "wrote $here/README.md and $here/scaling.png"

