#!/usr/bin/env bash
# A tour of offerkeep: start the local sandbox platform, point a throw-away
# sk home at it, install the plug-in and run each of its thirteen commands.
# Each command line is printed before its output, quoted so that it can be
# pasted into a shell. Exits non-zero when a step ends with an exit status
# other than the one the tour expects, or when a printed line would not give
# a shell the words the tour ran.
#
# OFFERKEEP_KEEP_SANDBOX=1 leaves the sandbox and the sk home in place at the
# end, and prints the lines that point a shell at them and stop the sandbox.
set -uo pipefail
build=${1:-build}
# The plug-in to install: this build's, or another program that stands for
# it (the Windows tour installs one that starts offerkeep.exe under Wine).
plugin=${OFFERKEEP_PLUGIN:-$build/offerkeep}
keep=${OFFERKEEP_KEEP_SANDBOX:-}
work=$(mktemp -d)
sandbox_pid=
cleanup() {
  [[ -n $keep && -s $work/sandbox/sandbox.env ]] && return
  [[ -n $sandbox_pid ]] && kill "$sandbox_pid" 2>/dev/null && wait "$sandbox_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

sk() { "$build/sk" "$@"; }
bold= plain=
[[ -t 1 ]] && bold=$'\033[1m' plain=$'\033[0m'
failures=0
# quoted WORD...: the words as one shell line, each in single quotes when it
# holds anything but letters, digits and _@%+=:,./- (a single quote in it
# written '\'').
quoted() {
  local word words=() quote="'\\''" IFS=' '
  for word; do
    if [[ -n $word && $word != *[!A-Za-z0-9_@%+=:,./-]* ]]; then
      words+=("$word")
    else
      words+=("'${word//\'/$quote}'")
    fi
  done
  printf '%s' "${words[*]}"
}
# step STATUS COMMAND...: prints the command line, checks that a shell reads
# it back as the same words, runs the command and checks its exit status.
step() {
  local want=$1 out status line
  shift
  line=$(quoted "$@")
  printf '\n%s$ %s%s\n' "$bold" "$line" "$plain"
  if [[ $(bash -c "set -- $line; printf '%q ' \"\$@\"") != "$(printf '%q ' "$@")" ]]; then
    echo "!! a shell does not read the line above as the words the tour runs"
    failures=$((failures + 1))
  fi
  out=$("$@" 2>&1)
  status=$?
  printf '%s\n' "$out"
  [[ $status -eq $want ]] && return
  echo "!! exit status $status, expected $want"
  failures=$((failures + 1))
}

echo "Starting the sandbox platform..."
"$build/offerkeep-sandbox" --state "$work/sandbox" >"$work/sandbox.out" 2>&1 &
sandbox_pid=$!
for _ in $(seq 600); do
  [[ -s $work/sandbox/sandbox.env ]] && break
  kill -0 "$sandbox_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s $work/sandbox/sandbox.env ]]; then
  echo "the sandbox did not start:" >&2
  cat "$work/sandbox.out" >&2
  exit 1
fi
# The sandbox's addresses, credentials and certificate authority
# (SSL_CERT_FILE: certificates stay verified).
set -a
. "$work/sandbox/sandbox.env"
set +a
export SKYLOFT_HOME=$work/home
echo "Sandbox at $SANDBOX_API; sk home at $SKYLOFT_HOME"

echo
echo "== The host: target the platform, log in, install the plug-in"
step 0 sk api "$SANDBOX_API"
step 0 sk login -u "$SANDBOX_USER" -p "$SANDBOX_PASSWORD"
step 0 sk plugin install "$plugin"
step 0 sk help catalog

echo
echo "== The console API endpoint that the broker, offering and template commands use"
step 0 sk catalog console-api "$CONSOLE_API_ENDPOINT"
step 0 sk catalog console-api

echo
echo "== Service brokers"
broker='{"name": "demo-broker", "broker_url": "https://demo-broker.sandbox.example",
  "auth_username": "demo", "auth_password": "s3cret", "owningOrganization": "the tour'\''s org",
  "visibilities": [{"organization_name": "demo-org"}]}'
step 0 sk catalog service-broker-create "$broker"
step 0 sk catalog service-broker demo-broker
step 0 sk catalog service-broker-update demo-broker "${broker/\"demo-broker\"/\"demo-broker-v2\"}" --allow-rename
step 0 sk catalog service-broker-delete demo-broker-v2 -f
step 1 sk catalog service-broker demo-broker-v2

echo
echo "== Public service offerings"
step 0 sk catalog service-offerings
step 0 sk catalog service-offering cloudantNoSQLDB
step 0 sk catalog service-offering-delete mqcloud -f

echo
echo "== The template registry (deprecated)"
step 0 sk catalog template-register demo-template https://templates.sandbox.example/demo/metadata.json
step 0 sk catalog template-registry
step 0 sk catalog template-deregister demo-template -f

echo
echo "== Resource catalog: verify service metadata, reload a service from Cloud Foundry"
step 0 sk catalog service-metadata-verify --service cloudant-db
step 0 sk catalog service-metadata-verify --service event-streams
step 1 sk catalog service-metadata-verify --service translator
step 0 sk catalog reload-from-cf cloudant-db

echo
echo "== Done with the console API endpoint"
step 0 sk catalog console-api --unset

echo
if [[ $failures -ne 0 ]]; then
  echo "The tour had $failures unexpected result(s)."
  status=1
else
  echo "The tour ran every command as expected."
  status=0
fi
echo
if [[ -z $keep ]]; then
  echo "To go on by hand against a sandbox: OFFERKEEP_KEEP_SANDBOX=1 make demo"
  echo "(it leaves the sandbox running and prints the lines for a shell)."
  exit $status
fi
bin=$(cd "$build" && pwd)
echo "The sandbox is still running. In a shell, from any folder:"
echo "  set -a; . $(quoted "$work/sandbox/sandbox.env"); set +a"
echo "  export SKYLOFT_HOME=$(quoted "$SKYLOFT_HOME") PATH=$(quoted "$bin"):\$PATH"
echo "  sk catalog service-offerings"
echo "To stop it and remove its files:"
echo "  kill $sandbox_pid; rm -rf $(quoted "$work")"
exit $status
