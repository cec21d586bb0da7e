"""Writes bench/README.md and bench/scaling.png from the results of run.sh."""
import datetime
import json
import os
import platform
import re
import subprocess
import sys

results, out_dir, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3].split()]


def load(name):
    with open(os.path.join(results, name)) as f:
        return json.load(f)


def by_name(doc):
    return {r['command']: r for r in doc['results']}


def peak_kb(path):
    with open(path) as f:
        m = re.search(r'Maximum resident set size \(kbytes\): (\d+)', f.read())
    return int(m.group(1)) if m else 0


def machine():
    model = ''
    with open('/proc/cpuinfo') as f:
        for line in f:
            if line.startswith('model name'):
                model = line.split(':', 1)[1].strip()
                break
    with open('/proc/meminfo') as f:
        mem_kb = int(f.readline().split()[1])
    load = os.getloadavg()
    return (f'{os.cpu_count()} cores ({model}), {mem_kb / 1024 / 1024:.0f} GiB, '
            f'{platform.system()} {platform.release()}; load average {load[0]:.1f} '
            f'when the report was written (the machine is shared with other builds)')


ms = 1000.0
start = by_name(load('start.json'))
lines = ['# Benchmarks', '',
         '`make bench` (`bench/run.sh [BUILD_DIR]`) builds the floor program and',
         'the micro benchmarks, runs every comparison below side by side and',
         'rewrites this file and `scaling.png`. Every figure is from that one run.', '',
         f'Machine: {machine()}.', '',
         f'Date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC.', '',
         '## Process start (target: within 1.5 times the floor)', '',
         'The floor is a minimal C++ program (`bench/floor.py` writes it) that',
         'prints the very bytes the plug-in prints, with the same exit status.',
         'Command: `hyperfine -N -i --warmup 20 --runs R` over the six commands in',
         'one invocation, `SKYLOFT_HOME` an empty folder. Ratios of medians (the',
         'mean suffers most from the load of other processes); user + system CPU',
         'is less sensitive to that load than wall time.', '',
         '| case | command | floor median | offerkeep median | ratio | floor CPU | offerkeep CPU | CPU ratio |',
         '|---|---|---|---|---|---|---|---|']
cases = [('meta', 'offerkeep SendMetadata'), ('help', 'offerkeep help service-broker-delete'),
         ('guard', 'offerkeep service-offerings (not logged in)')]
for case, command in cases:
    f, o = start['floor-' + case], start['offerkeep-' + case]
    fc, oc = f['user'] + f['system'], o['user'] + o['system']
    lines.append(f'| {case} | `{command}` | {f["median"] * ms:.2f} ms | {o["median"] * ms:.2f} ms | '
                 f'{o["median"] / f["median"]:.2f} | {fc * ms:.2f} ms | {oc * ms:.2f} ms | {oc / fc:.2f} |')
with open(os.path.join(results, 'ldd.txt')) as f:
    libs = [l.split()[0] for l in f if l.strip()]
lines += ['', f'Shared objects the loader maps at start: {", ".join(libs)}.', '']
if os.path.exists(os.path.join(results, 'start-instructions.json')):
    ins = load('start-instructions.json')
    lines += ['Instructions executed (callgrind, loader included):', '',
              '| case | floor | offerkeep | ratio |', '|---|---|---|---|']
    for case, _ in cases:
        f, o = ins['floor-' + case], ins['offerkeep-' + case]
        lines.append(f'| {case} | {f / 1e6:.2f} M | {o / 1e6:.2f} M | {o / f:.1f} |')
    lines.append('')

lines += ['## service-metadata-verify against curl (targets 2 and 4)', '',
          'A sandbox (`offerkeep-sandbox --services N --request-log FILE`) over',
          'HTTPS serves a synthetic catalog. One recorded run of',
          '`offerkeep service-metadata-verify` gives the URL sequence and headers',
          '(`bench/replay.py` turns the log into a curl config), which',
          '`curl -s -K CONFIG` then fetches in one invocation, trusting the same',
          'certificates as the plug-in (libcurl\'s default bundle and the sandbox\'s',
          'authority; loading the bundle is a fixed cost per connection). Both run side by side',
          'in one `hyperfine -N --warmup 1` invocation; peak memory from',
          '`/usr/bin/time -v`. Connections are counted by the sandbox.', '',
          '| services | requests | curl median | offerkeep median | ratio | offerkeep peak RSS | curl peak RSS | connections (offerkeep / curl) |',
          '|---|---|---|---|---|---|---|---|']
rows = []
for n in sizes:
    v = by_name(load(f'verify-{n}.json'))
    c = load(f'connections-{n}.json')
    # Each difference includes the later stats query itself.
    ok_conn = c['offerkeep_after']['connections'] - c['offerkeep_before']['connections'] - 1
    curl_conn = c['curl_after']['connections'] - c['curl_before']['connections'] - 1
    ok_requests = c['offerkeep_after']['requests'] - c['offerkeep_before']['requests'] - 1
    rss = peak_kb(os.path.join(results, f'time-offerkeep-{n}.txt'))
    curl_rss = peak_kb(os.path.join(results, f'time-curl-{n}.txt'))
    cm, om = v['curl']['median'], v['offerkeep']['median']
    rows.append((n, cm, om, rss, curl_rss))
    lines.append(f'| {n} | {ok_requests} | {cm:.2f} s | {om:.2f} s | {om / cm:.2f} | '
                 f'{rss / 1024:.1f} MB | {curl_rss / 1024:.1f} MB | {ok_conn} / {curl_conn} |')
if 1000 in sizes and 5000 in sizes:
    t = {r[0]: r[2] for r in rows}
    c = {r[0]: r[1] for r in rows}
    lines += ['', f'Growth of offerkeep\'s wall time from 1,000 to 5,000 services: '
              f'{t[5000] / t[1000]:.2f} times (target: at most 5.5); curl\'s over the same '
              f'requests: {c[5000] / c[1000]:.2f} times.']
pool = []
for n in sizes:
    c = load(f'connections-{n}.json')
    if 'pool_before' in c:
        pool.append(f'{n}: {c["pool_after"]["connections"] - c["pool_before"]["connections"] - 1}')
if pool:
    lines += ['', 'curl replays the requests of a run with `OFFERKEEP_MAX_CONNECTIONS=1`',
              '(the sequential walk); the timed offerkeep runs use the default pool of',
              '8 connections and print the same bytes (checked with `cmp`). Connections',
              'opened by a pooled run, by size: ' + ', '.join(pool) + '.']
if rows:
    lines += ['', '![wall time and peak memory against catalog size](scaling.png)', '']

if os.path.exists(os.path.join(results, 'latency.json')):
    v = by_name(load('latency.json'))
    c = load('latency-connections.json')
    conn = c['pool_after']['connections'] - c['pool_before']['connections'] - 1
    rss = peak_kb(os.path.join(results, 'time-latency-offerkeep.txt'))
    cm, om = v['curl']['median'], v['offerkeep']['median']
    lines += ['## service-metadata-verify over a slow network (target 3)', '',
              f'The sandbox answers every request after 20 ms (`POST latency`), over a',
              f'catalog of {c["size"]} services ({c["requests"]} requests). curl replays the',
              'sequential URL sequence on one kept-alive connection; offerkeep runs with',
              'its default pool (8 connections). One run each (`hyperfine -N --runs 1`).', '',
              '| curl | offerkeep | ratio (target: at most 1/6 = 0.167) | offerkeep connections | offerkeep peak RSS |',
              '|---|---|---|---|---|',
              f'| {cm:.1f} s | {om:.1f} s | {om / cm:.3f} | {conn} | {rss / 1024:.1f} MB |', '']

with open(os.path.join(results, 'scaling.dat'), 'w') as f:
    for n, cm, om, rss, curl_rss in rows:
        f.write(f'{n} {cm} {om} {rss / 1024} {curl_rss / 1024}\n')
plot = f'''set terminal pngcairo size 1000,420
set output "{os.path.join(out_dir, 'scaling.png')}"
set multiplot layout 1,2
set xlabel "services in the catalog"
set key top left
set grid
set xtics 1000
set ylabel "wall time (s, median)"
plot "{os.path.join(results, 'scaling.dat')}" using 1:3 with linespoints title "offerkeep", \\
     "" using 1:2 with linespoints title "curl, same requests"
set ylabel "peak resident memory (MB)"
plot "{os.path.join(results, 'scaling.dat')}" using 1:4 with linespoints title "offerkeep", \\
     "" using 1:5 with linespoints title "curl, same requests"
unset multiplot
'''
# Without catalog sizes (BENCH_SIZES="") there is nothing to plot.
if rows:
    subprocess.run(['gnuplot'], input=plot.encode(), check=True)

micro = sorted(n for n in os.listdir(results) if n.startswith('micro-') and n.endswith('.json'))
if micro:
    lines += ['## Micro benchmarks (Google Benchmark)', '',
              '`--benchmark_min_time=1`, one run each; CPU time per iteration.', '',
              '| program | benchmark | CPU time | throughput |', '|---|---|---|---|']
    for name in micro:
        for b in load(name)['benchmarks']:
            rate = ''
            if 'bytes_per_second' in b:
                rate = f'{b["bytes_per_second"] / 2**20:.0f} MiB/s'
            elif 'items_per_second' in b:
                rate = f'{b["items_per_second"] / 1e6:.2f} M items/s'
            lines.append(f'| {name[6:-5]} | `{b["name"]}` | {b["cpu_time"]:.3g} {b["time_unit"]} | {rate} |')
    lines.append('')

notes = os.path.join(out_dir, 'notes.md')
if os.path.exists(notes):
    with open(notes) as f:
        lines += [f.read().rstrip(), '']
with open(os.path.join(out_dir, 'README.md'), 'w') as f:
    f.write('\n'.join(lines).rstrip() + '\n')
