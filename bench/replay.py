"""Turns the sandbox's request log (method, target, headers, tab-separated)
into a curl config: the same GETs with the same headers, in order, in one
invocation so that curl keeps one connection alive."""
import sys

base, cacert = sys.argv[1], sys.argv[2]
skip = {'host', 'content-length', 'connection'}
parts = []
for line in sys.stdin:
    fields = line.rstrip('\n').split('\t')
    method, target, headers = fields[0], fields[1], fields[2:]
    if target.startswith('/_control/'):
        continue  # the benchmark's own connection counting
    part = ['url = "%s%s"' % (base, target.replace('"', '\\"')),
            'cacert = "%s"' % cacert, 'output = "/dev/null"', 'silent']
    if method != 'GET':
        part.append('request = "%s"' % method)
    for h in headers:
        if h.split(':', 1)[0].lower() in skip:
            continue
        part.append('header = "%s"' % h.replace('\\', '\\\\').replace('"', '\\"'))
    parts.append('\n'.join(part))
print('\nnext\n'.join(parts))
