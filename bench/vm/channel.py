# 10^6 records written in the channel format (escaped, delimiter after
# every value, flushed per record as a channel does), then read back:
# continuation lines joined, fields split and unescaped, the INTEGER
# converted.
import re
import sys

path = sys.argv[1]


def esc(s):
    return s.replace('\\', '\\\\').replace('\n', '\\\n').replace('|', '\\|')


with open(path, 'w') as f:
    for i in range(1, 1000001):
        f.write(esc(str(i)) + '|' + esc('a text|with a delimiter') + '|' + esc('plain') + '|\n')
        f.flush()

field = re.compile(r'((?:\\.|[^|\\])*)\|', re.S)
unesc = re.compile(r'\\(.)', re.S)
n = 0
with open(path) as f:
    pending = ''
    for line in f:
        body = pending + line[:-1] if line.endswith('\n') else pending + line
        tail = len(body) - len(body.rstrip('\\'))
        if tail % 2 == 1 and line.endswith('\n'):
            pending = body[:-1] + '\n'
            continue
        pending = ''
        if '\\' in body:
            fields = [unesc.sub(r'\1', x) if '\\' in x else x for x in field.findall(body)]
        else:
            fields = body.split('|')
            if not fields[-1]:
                fields.pop()
        a = int(fields[0]) if fields and fields[0] else None
        b = fields[1] if len(fields) > 1 else None
        c = fields[2] if len(fields) > 2 else None
        n += 1
print(str(n) + '|')
