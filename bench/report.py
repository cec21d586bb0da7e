"""Writes bench/README.md and bench/scaling.png from the results of run.sh.

The figures of this run replace those of the run before; the history tables
at the end of README.md keep one row per run and per size, the rows already
there first, so that earlier runs stay on record.

usage: report.py RESULTS_DIR BENCH_DIR "SIZES" ["LATENCY_SIZES"]
"""
import datetime
import json
import os
import platform
import re
import subprocess
import sys

ms = 1000.0


def load(results, name):
    with open(os.path.join(results, name)) as f:
        return json.load(f)


def exists(results, name):
    return os.path.exists(os.path.join(results, name))


def by_name(doc):
    return {r['command']: r for r in doc['results']}


def cpu(result):
    """Mean user + system seconds of one hyperfine command."""
    return result['user'] + result['system']


def peak_kb(path):
    with open(path) as f:
        m = re.search(r'Maximum resident set size \(kbytes\): (\d+)', f.read())
    return int(m.group(1)) if m else 0


def delta(after, before, key):
    # Each difference includes the later stats query itself.
    return after[key] - before[key] - 1


def machine():
    model = ''
    with open('/proc/cpuinfo') as f:
        for line in f:
            if line.startswith('model name'):
                model = line.split(':', 1)[1].strip()
                break
    with open('/proc/meminfo') as f:
        mem_kb = int(f.readline().split()[1])
    short = f'{os.cpu_count()} cores, {mem_kb / 1024 / 1024:.0f} GiB'
    long = f'{os.cpu_count()} cores ({model}), {mem_kb / 1024 / 1024:.0f} GiB, {platform.system()} {platform.release()}'
    return short, long


# --- History --------------------------------------------------------------
# Each history table sits between two markers; its rows are read back from
# the README before it is written again.
HISTORY = {
    'start': ['date (UTC)', 'build', 'machine', 'load', 'meta', 'help', 'guard'],
    'verify': ['date (UTC)', 'build', 'machine', 'load', 'services', 'requests', 'curl wall',
               'offerkeep wall', 'wall ratio', 'curl CPU', 'offerkeep CPU', 'CPU ratio',
               'offerkeep peak RSS'],
    'latency': ['date (UTC)', 'build', 'machine', 'load', 'services', 'delay', 'requests',
                'connections', 'bound', 'offerkeep wall', 'ratio to the bound'],
    'single': ['date (UTC)', 'build', 'machine', 'load', 'delay', 'curl', 'offerkeep', 'ratio',
               'first connect, offerkeep', 'first connect, curl'],
}


# The columns that tell one row from another: a report written again from
# the same results replaces its rows instead of adding them twice.
KEYS = {'start': ['date (UTC)', 'build'], 'verify': ['date (UTC)', 'build', 'services'],
        'latency': ['date (UTC)', 'build', 'services', 'delay'], 'single': ['date (UTC)', 'build']}


def cells(line):
    return [c.strip() for c in line.strip().strip('|').split('|')]


def add_row(rows, name, values):
    header = HISTORY[name]
    key = [header.index(k) for k in KEYS[name]]
    new = row(values)
    mine = [cells(new)[i] for i in key]
    rows[:] = [r for r in rows if [cells(r)[i] if i < len(cells(r)) else None for i in key] != mine]
    rows.append(new)


def marker(name, end=False):
    return f'<!-- {"end " if end else ""}history:{name} -->'


def old_rows(text, name):
    """The data rows of one history table in an earlier README (none when absent)."""
    begin, end = text.find(marker(name)), text.find(marker(name, True))
    if begin < 0 or end < begin:
        return []
    rows = [l for l in text[begin:end].splitlines() if l.startswith('|')]
    return rows[2:]  # past the header and its rule


def history_table(name, rows):
    header = HISTORY[name]
    return [marker(name), '', '| ' + ' | '.join(header) + ' |', '|' + '---|' * len(header),
            *rows, '', marker(name, True)]


def row(cells):
    return '| ' + ' | '.join(str(c) for c in cells) + ' |'


def report(results, out_dir, sizes, latency_sizes, now=None, plot=True):
    now = now or datetime.datetime.now(datetime.timezone.utc)
    readme = os.path.join(out_dir, 'README.md')
    earlier = ''
    if os.path.exists(readme):
        with open(readme) as f:
            earlier = f.read()
    history = {name: old_rows(earlier, name) for name in HISTORY}

    run = load(results, 'run.json') if exists(results, 'run.json') else {}
    end = load(results, 'run-end.json') if exists(results, 'run-end.json') else {}
    label = run.get('label', 'unknown')
    load_text = ' to '.join(f'{v:.1f}' for v in (run.get('load_start'), end.get('load_end')) if v is not None)
    load_now = os.getloadavg()[0]
    short_machine, long_machine = machine()
    date = run.get('date') or f'{now:%Y-%m-%d %H:%M}'  # when the run started
    stamp = [date, label, short_machine, load_text or f'{load_now:.1f}']

    lines = ['# Benchmarks', '',
             '`make bench` (`bench/run.sh [BUILD_DIR]`) builds the floor program and',
             'the micro benchmarks, runs every comparison below side by side and',
             'writes this file and `scaling.png`. Every figure above the history is',
             'from that one run; the history at the end keeps a row of every run.', '',
             f'Machine: {long_machine}.', '',
             f'Load average: {load_text or "unknown"} (1 minute, at the start and at the end of the run; '
             'the machine is shared with other builds).', '',
             f'Date: {date} UTC. Build: {label}.', '']

    # --- Process start
    if exists(results, 'start.json'):
        start = by_name(load(results, 'start.json'))
        lines += ['## Process start (target: within 1.3 times the floor)', '',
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
        ratios = []
        for case, command in cases:
            f, o = start['floor-' + case], start['offerkeep-' + case]
            fc, oc = cpu(f), cpu(o)
            ratios.append(f'{o["median"] / f["median"]:.2f}')
            lines.append(f'| {case} | `{command}` | {f["median"] * ms:.2f} ms | {o["median"] * ms:.2f} ms | '
                         f'{o["median"] / f["median"]:.2f} | {fc * ms:.2f} ms | {oc * ms:.2f} ms | {oc / fc:.2f} |')
        add_row(history['start'], 'start', stamp + ratios)
        if exists(results, 'ldd.txt'):
            with open(os.path.join(results, 'ldd.txt')) as f:
                libs = [l.split()[0] for l in f if l.strip()]
            lines += ['', f'Shared objects the loader maps at start: {", ".join(libs)}.']
        lines.append('')
        if exists(results, 'start-instructions.json'):
            ins = load(results, 'start-instructions.json')
            lines += ['Instructions executed (callgrind, loader included):', '',
                      '| case | floor | offerkeep | ratio |', '|---|---|---|---|']
            for case, _ in cases:
                f, o = ins['floor-' + case], ins['offerkeep-' + case]
                lines.append(f'| {case} | {f / 1e6:.2f} M | {o / 1e6:.2f} M | {o / f:.1f} |')
            lines.append('')

    # --- Against curl on loopback
    rows = []
    if sizes:
        lines += ['## service-metadata-verify against curl on loopback', '',
                  'Targets at 5,000 services: wall time at most 0.3 times curl\'s and CPU',
                  '(user + system) at most curl\'s for the same requests; peak memory at',
                  'most 20 MB, flat from 1,000 services up.', '',
                  'A sandbox (`offerkeep-sandbox --services N --request-log FILE`) over',
                  'HTTPS serves a synthetic catalog. One recorded run of',
                  '`offerkeep service-metadata-verify` on one connection',
                  '(`OFFERKEEP_MAX_CONNECTIONS=1`) gives the URL sequence and headers',
                  '(`bench/replay.py` turns the log into a curl config), which',
                  '`curl -s -K CONFIG` then fetches in one invocation on one kept-alive',
                  'connection, trusting the same certificates as the plug-in (libcurl\'s',
                  'default bundle and the sandbox\'s authority). offerkeep runs with its',
                  'default pool of 8 connections and prints the same bytes as the',
                  'sequential walk (checked with `cmp`). Both run side by side in one',
                  '`hyperfine -N --warmup 1 --runs R` invocation: wall time is the median,',
                  'CPU the mean of user + system. Peak memory from `/usr/bin/time -v`;',
                  'connections counted by the sandbox (it closes a kept-alive connection',
                  'after 1,000 requests).', '',
                  '| services | requests | curl wall | offerkeep wall | wall ratio | curl CPU | offerkeep CPU | CPU ratio | offerkeep peak RSS | curl peak RSS | connections (offerkeep / curl) |',
                  '|---|---|---|---|---|---|---|---|---|---|---|']
    for n in sizes:
        v = by_name(load(results, f'verify-{n}.json'))
        c = load(results, f'connections-{n}.json')
        requests = delta(c['offerkeep_after'], c['offerkeep_before'], 'requests')
        pool_conn = delta(c['pool_after'], c['pool_before'], 'connections')
        curl_conn = delta(c['curl_after'], c['curl_before'], 'connections')
        rss = peak_kb(os.path.join(results, f'time-offerkeep-{n}.txt'))
        curl_rss = peak_kb(os.path.join(results, f'time-curl-{n}.txt'))
        cw, ow = v['curl']['median'], v['offerkeep']['median']
        cc, oc = cpu(v['curl']), cpu(v['offerkeep'])
        rows.append((n, cw, ow, rss, curl_rss, cc, oc))
        lines.append(f'| {n} | {requests} | {cw:.2f} s | {ow:.2f} s | {ow / cw:.2f} | {cc:.2f} s | {oc:.2f} s | '
                     f'{oc / cc:.2f} | {rss / 1024:.1f} MB | {curl_rss / 1024:.1f} MB | {pool_conn} / {curl_conn} |')
        add_row(history['verify'], 'verify', stamp + [n, requests, f'{cw:.2f} s', f'{ow:.2f} s', f'{ow / cw:.2f}',
                                                      f'{cc:.2f} s', f'{oc:.2f} s', f'{oc / cc:.2f}',
                                                      f'{rss / 1024:.1f} MB'])
    if len(rows) > 1:
        first, last = rows[0], rows[-1]
        lines += ['', f'From {first[0]:,} to {last[0]:,} services offerkeep\'s wall time grew '
                  f'{last[2] / first[2]:.2f} times (curl\'s {last[1] / first[1]:.2f} times) and its peak '
                  f'memory from {first[3] / 1024:.1f} to {last[3] / 1024:.1f} MB.']
    if rows:
        lines += ['', '![wall time and peak memory against catalog size](scaling.png)', '']

    # --- Over a slow network
    latency = [n for n in latency_sizes if exists(results, f'latency-{n}.json')]
    if latency:
        c0 = load(results, f'latency-connections-{latency[0]}.json')
        lines += [f'## service-metadata-verify over a slow network (target: at most 1.1 times the bound)', '',
                  f'The sandbox answers every request after {c0["latency_ms"]} ms (`POST latency`). With C',
                  'connections, R requests cannot take less than R / C times that delay:',
                  'the pipelined bound. offerkeep runs with its default pool',
                  f'({c0["connections_allowed"]} connections); wall time is the median of',
                  '`hyperfine -N --runs R`; requests and connections counted by the sandbox.',
                  'A request takes a little more than the delay (the sandbox\'s own work,',
                  'TLS, the sleep\'s overshoot): the round trip is measured as the time curl',
                  'takes for 100 of the same requests on one connection, divided by 100,',
                  'and the last column gives the bound with that round trip.', '',
                  '| services | requests | connections opened | bound | offerkeep wall | ratio to the bound | CPU | peak RSS | measured round trip | ratio to the bound with it |',
                  '|---|---|---|---|---|---|---|---|---|---|']
        for n in latency:
            v = by_name(load(results, f'latency-{n}.json'))['offerkeep']
            c = load(results, f'latency-connections-{n}.json')
            requests = delta(c['pool_after'], c['pool_before'], 'requests')
            conn = delta(c['pool_after'], c['pool_before'], 'connections')
            bound = requests / c['connections_allowed'] * c['latency_ms'] / ms
            rss = peak_kb(os.path.join(results, f'time-latency-offerkeep-{n}.txt'))
            wall = v['median']
            rtt, measured = '—', '—'
            if exists(results, f'latency-rtt-{n}.json'):
                one = by_name(load(results, f'latency-rtt-{n}.json'))['curl']['median'] / 100
                rtt = f'{one * ms:.2f} ms'
                measured = f'{wall / (requests / c["connections_allowed"] * one):.3f}'
            lines.append(f'| {n} | {requests} | {conn} | {bound:.2f} s | {wall:.2f} s | {wall / bound:.3f} | '
                         f'{cpu(v):.2f} s | {rss / 1024:.1f} MB | {rtt} | {measured} |')
            add_row(history['latency'], 'latency',
                    stamp + [n, f'{c["latency_ms"]} ms', requests, c['connections_allowed'], f'{bound:.2f} s',
                             f'{wall:.2f} s', f'{wall / bound:.3f}'])
        lines.append('')

    # --- One request over a slow network
    if exists(results, 'single-request.json'):
        r = by_name(load(results, 'single-request.json'))
        c, o = r['curl']['median'], r['offerkeep']['median']
        connect = load(results, 'connect-after-exec.json') if exists(results, 'connect-after-exec.json') else {}
        delay = connect.get('delay_ms', 20)
        lines += ['## One request over a slow network (targets: within 1.05 times curl; first connect within 5 ms of exec)', '',
                  '`offerkeep template-registry` (one HTTPS GET on a new connection) and curl',
                  'making the same request with the same headers and trust, both through',
                  f'`bench/relay.py`, which passes every chunk on {delay} ms after it arrived, in',
                  'each direction (`bench/single_request.sh`, `hyperfine -N`, medians). The',
                  'first connect is the time from `execve` to the first `connect` under',
                  '`strace -f --seccomp-bpf -ttt -e trace=execve,connect`, median of',
                  f'{connect.get("runs", "—")} runs of each program.', '',
                  '| delay each way | curl | offerkeep | ratio | first connect after exec, offerkeep | same, curl |',
                  '|---|---|---|---|---|---|']
        oc = f'{connect["offerkeep_ms"]:.2f} ms' if connect else '—'
        cc = f'{connect["curl_ms"]:.2f} ms' if connect else '—'
        lines += [f'| {delay} ms | {c * ms:.1f} ms | {o * ms:.1f} ms | {o / c:.3f} | {oc} | {cc} |', '']
        add_row(history['single'], 'single', stamp + [f'{delay} ms', f'{c * ms:.1f} ms', f'{o * ms:.1f} ms',
                                                      f'{o / c:.3f}', oc, cc])

    if rows and plot:
        with open(os.path.join(results, 'scaling.dat'), 'w') as f:
            for n, cw, ow, rss, curl_rss, cc, oc in rows:
                f.write(f'{n} {cw} {ow} {rss / 1024} {curl_rss / 1024} {cc} {oc}\n')
        dat = os.path.join(results, 'scaling.dat')
        # At most five tick labels on the size axis, so that they never overlap.
        biggest = max(r[0] for r in rows)
        step = next((s for s in (100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000) if biggest / s <= 5), 100000)
        plot = f'''set terminal pngcairo size 1000,420
set output "{os.path.join(out_dir, 'scaling.png')}"
set multiplot layout 1,2
set xlabel "services in the catalog"
set key top left
set grid
set xtics {step}
set ylabel "seconds"
plot "{dat}" using 1:3 with linespoints title "offerkeep wall (median)", \\
     "" using 1:2 with linespoints title "curl wall, same requests", \\
     "" using 1:7 with linespoints title "offerkeep CPU", \\
     "" using 1:6 with linespoints title "curl CPU"
set ylabel "peak resident memory (MB)"
plot "{dat}" using 1:4 with linespoints title "offerkeep", \\
     "" using 1:5 with linespoints title "curl, same requests"
unset multiplot
'''
        subprocess.run(['gnuplot'], input=plot.encode(), check=True)

    micro = sorted(n for n in os.listdir(results) if n.startswith('micro-') and n.endswith('.json'))
    if micro:
        lines += ['## Micro benchmarks (Google Benchmark)', '',
                  '`--benchmark_min_time=1`, one run each; CPU time per iteration.', '',
                  '| program | benchmark | CPU time | throughput |', '|---|---|---|---|']
        for name in micro:
            for b in load(results, name)['benchmarks']:
                rate = ''
                if 'bytes_per_second' in b:
                    rate = f'{b["bytes_per_second"] / 2**20:.0f} MiB/s'
                elif 'items_per_second' in b:
                    rate = f'{b["items_per_second"] / 1e6:.2f} M items/s'
                lines.append(f'| {name[6:-5]} | `{b["name"]}` | {b["cpu_time"]:.3g} {b["time_unit"]} | {rate} |')
        lines.append('')

    lines += ['## History', '',
              'One row per `make bench` run (and per catalog size), oldest first; report.py',
              'reads these rows back from this file and adds the new ones below them.',
              '"build" is the commit measured ("+": with changes not committed).', '',
              '### Process start: ratio of medians to the floor', '',
              *history_table('start', history['start']), '',
              '### Verification against curl on loopback', '',
              *history_table('verify', history['verify']), '',
              '### Verification over a slow network, default pool', '',
              *history_table('latency', history['latency']), '',
              '### One request over a slow network', '',
              *history_table('single', history['single']), '']

    notes = os.path.join(out_dir, 'notes.md')
    if os.path.exists(notes):
        with open(notes) as f:
            lines += [f.read().rstrip(), '']
    with open(readme, 'w') as f:
        f.write('\n'.join(lines).rstrip() + '\n')


if __name__ == '__main__':
    results_dir, bench_dir = sys.argv[1], sys.argv[2]
    report(results_dir, bench_dir, [int(s) for s in sys.argv[3].split()],
           [int(s) for s in (sys.argv[4] if len(sys.argv) > 4 else '').split()])
