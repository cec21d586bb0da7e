"""report.py writes this run's figures and keeps the history rows of the runs before."""
import datetime
import json
import os
import tempfile
import unittest

import report


def hyperfine(**commands):
    return {'results': [{'command': name, 'median': wall, 'mean': wall, 'user': user, 'system': system}
                        for name, (wall, user, system) in commands.items()]}


def stats(connections, requests):
    return {'connections': connections, 'requests': requests}


class Results:
    """A results folder as run.sh leaves it, for one loopback size and one latency size."""

    def __init__(self, folder, label, curl_wall, offerkeep_wall, latency_wall):
        self.folder = folder
        os.makedirs(folder)
        self.write('run.json', {'label': label, 'load_start': 1.5})
        self.write('run-end.json', {'load_end': 2.5})
        self.write('start.json', hyperfine(**{f'{who}-{case}': (0.001, 0.0005, 0.0005)
                                               for who in ('floor', 'offerkeep')
                                               for case in ('meta', 'help', 'guard')}))
        self.write('verify-1000.json', hyperfine(curl=(curl_wall, 0.6, 0.4), offerkeep=(offerkeep_wall, 0.5, 0.3)))
        self.write('connections-1000.json', {
            'size': 1000, 'requests': 4050,
            'offerkeep_before': stats(0, 0), 'offerkeep_after': stats(6, 4051),
            'pool_before': stats(6, 4051), 'pool_after': stats(15, 8102),
            'curl_before': stats(15, 8102), 'curl_after': stats(21, 12153)})
        self.write('latency-200.json', hyperfine(offerkeep=(latency_wall, 0.1, 0.05)))
        self.write('latency-connections-200.json', {
            'size': 200, 'latency_ms': 20, 'connections_allowed': 8,
            'pool_before': stats(0, 0), 'pool_after': stats(9, 811)})
        self.write('single-request.json', hyperfine(curl=(0.100, 0.02, 0.005), offerkeep=(0.103, 0.025, 0.007)))
        self.write('connect-after-exec.json', {'offerkeep_ms': 5.5, 'curl_ms': 5.0, 'runs': 21, 'delay_ms': 20})
        for name, kb in (('time-offerkeep-1000.txt', 16384), ('time-curl-1000.txt', 20480),
                         ('time-latency-offerkeep-200.txt', 15360)):
            with open(os.path.join(folder, name), 'w') as f:
                f.write(f'\tMaximum resident set size (kbytes): {kb}\n')

    def write(self, name, doc):
        with open(os.path.join(self.folder, name), 'w') as f:
            json.dump(doc, f)


class ReportTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.bench = os.path.join(self.tmp.name, 'bench')
        os.makedirs(self.bench)
        with open(os.path.join(self.bench, 'notes.md'), 'w') as f:
            f.write('## Notes\n\nKept as written.\n')

    def tearDown(self):
        self.tmp.cleanup()

    def run_report(self, name, label, curl_wall, offerkeep_wall, latency_wall, hour):
        results = Results(os.path.join(self.tmp.name, name), label, curl_wall, offerkeep_wall, latency_wall)
        now = datetime.datetime(2027, 1, 2, hour, 0, tzinfo=datetime.timezone.utc)
        report.report(results.folder, self.bench, [1000], [200], now=now, plot=False)
        with open(os.path.join(self.bench, 'README.md')) as f:
            return f.read()

    def test_each_run_adds_its_rows_below_those_of_the_runs_before(self):
        self.run_report('first', 'aaa1111', 2.0, 0.5, 2.5, 10)
        text = self.run_report('second', 'bbb2222', 2.0, 0.4, 2.2, 11)
        rows = [l for l in text.splitlines() if l.startswith('| 2027-01-02')]
        self.assertEqual([r.split(' | ')[1] for r in rows],
                         ['aaa1111', 'bbb2222'] * 4, rows)  # start, verify, latency, single: old row first
        # A third run keeps both, and the figures above the history are the new run's alone.
        text = self.run_report('third', 'ccc3333', 2.0, 0.25, 2.1, 12)
        rows = [l for l in text.splitlines() if l.startswith('| 2027-01-02')]
        self.assertEqual(len(rows), 12)
        verify = [r for r in rows if '| 1000 | 4050 |' in r]
        self.assertEqual([r.split(' | ')[7] for r in verify], ['0.50 s', '0.40 s', '0.25 s'])
        current = text[:text.index('## History')]
        self.assertIn('| 1000 | 4050 | 2.00 s | 0.25 s | 0.12 | 1.00 s | 0.80 s | 0.80 | 16.0 MB | 20.0 MB | 8 / 5 |',
                      current)
        self.assertNotIn('0.40 s', current)
        # 810 requests on 8 connections at 20 ms: 2.025 s at best.
        self.assertIn('| 200 | 810 | 8 | 2.02 s | 2.10 s | 1.037 |', current)
        self.assertIn('| 20 ms | 100.0 ms | 103.0 ms | 1.030 | 5.50 ms | 5.00 ms |', current)
        # The same results reported again replace their own rows.
        results = Results(os.path.join(self.tmp.name, 'third-again'), 'ccc3333', 2.0, 0.25, 2.1)
        report.report(results.folder, self.bench, [1000], [200],
                      now=datetime.datetime(2027, 1, 2, 12, 0, tzinfo=datetime.timezone.utc), plot=False)
        with open(os.path.join(self.bench, 'README.md')) as f:
            self.assertEqual(f.read(), text)
        self.assertIn('Kept as written.', text)
        self.assertEqual(text.count('Kept as written.'), 1)

    def test_rows_of_an_earlier_report_written_by_hand_are_kept(self):
        seeded = '\n'.join(['# Benchmarks', '', report.marker('latency'), '',
                            '| ' + ' | '.join(report.HISTORY['latency']) + ' |',
                            '|' + '---|' * len(report.HISTORY['latency']),
                            '| 2026-12-15 11:56 | old | 2 cores | 3.5 | 1000 | 20 ms | 4050 | 8 | 10.13 s | 12.30 s | 1.215 |',
                            '', report.marker('latency', True), ''])
        with open(os.path.join(self.bench, 'README.md'), 'w') as f:
            f.write(seeded)
        text = self.run_report('first', 'aaa1111', 2.0, 0.5, 2.5, 10)
        latency = text[text.index(report.marker('latency')):text.index(report.marker('latency', True))]
        rows = [l for l in latency.splitlines() if l.startswith('| 20')]
        self.assertEqual(len(rows), 2)
        self.assertIn('| 2026-12-15 11:56 | old |', rows[0])
        self.assertIn('| aaa1111 |', rows[1])


if __name__ == '__main__':
    unittest.main()
