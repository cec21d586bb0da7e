#!/usr/bin/env python3
"""check-links.py on a small tree of its own: what it takes as resolved and
each kind of broken link it must name.

    scripts/check-links-test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check-links.py')


class CheckLinks(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.write('docs/guide.md', '\n'.join([
            '# Guide',
            '## The `OFFERKEEP_OUTPUT` variable',
            '## Windows, and other systems (arm64)',
            '## Notes',
            '## Notes',
            'Set-up',
            '------',
            '<a id="kept-here"></a>',
            '```',
            '# not a heading',
            '```',
        ]))
        self.write('tools/README.md', '# Tools\n[up](../README.md)\n')
        self.write('bench/README.md', '![plot](scaling.png)\n')
        self.write('bench/scaling.png', '')

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)

    def run_check(self, readme):
        self.write('README.md', readme)
        done = subprocess.run([sys.executable, '-B', CHECK, self.root], capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_links_that_resolve(self):
        status, out = self.run_check('\n'.join([
            '# Start here',
            '[guide](docs/guide.md) [variable](docs/guide.md#the-offerkeep_output-variable)',
            '[systems](docs/guide.md#windows-and-other-systems-arm64)',
            '[second notes](docs/guide.md#notes-1) [setext](docs/guide.md#set-up)',
            '[html](docs/guide.md#kept-here) [here](#start-here) [folder](docs/)',
            '[site](https://example.test/missing.md) [mail](mailto:a@example.test)',
            '[ref]: ./tools/README.md',
            '`[code](nowhere.md)`',
            '```',
            '[fenced](nowhere.md)',
            '```',
        ]))
        self.assertEqual((status, out.strip()), (0, 'every relative link of 4 file(s) resolves'))

    def test_each_broken_link_is_named(self):
        status, out = self.run_check('\n'.join([
            '# Start here',
            '[gone](docs/gone.md)',
            '[no heading](docs/guide.md#no-such-heading)',
            '[fenced heading](docs/guide.md#not-a-heading)',
            '[third notes](docs/guide.md#notes-2)',
            '[own](#nowhere)',
            '[ref]: tools/gone.md',
        ]))
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(), [
            'README.md:2: docs/gone.md: there is no docs/gone.md',
            'README.md:3: docs/guide.md#no-such-heading: docs/guide.md has no heading #no-such-heading',
            'README.md:4: docs/guide.md#not-a-heading: docs/guide.md has no heading #not-a-heading',
            'README.md:5: docs/guide.md#notes-2: docs/guide.md has no heading #notes-2',
            'README.md:6: #nowhere: README.md has no heading #nowhere',
            'README.md:7: tools/gone.md: there is no tools/gone.md',
            '6 broken link(s)',
        ])

    def test_links_of_the_other_files_are_read(self):
        self.write('tools/README.md', '[up](../README.md#gone)\n')
        self.write('docs/guide.md', '[bench](../bench/nothing.png)\n')
        status, out = self.run_check('# Start here\n')
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(), [
            'docs/guide.md:1: ../bench/nothing.png: there is no bench/nothing.png',
            'tools/README.md:1: ../README.md#gone: README.md has no heading #gone',
            '2 broken link(s)',
        ])


if __name__ == '__main__':
    unittest.main()
