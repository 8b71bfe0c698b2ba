#!/usr/bin/env python3
"""Assembles format.lst with tovasm and decodes the p-code file with a reader
of its own, written from the file format alone, checking what each listing
line must have produced."""
import os
import struct
import subprocess
import sys
import tempfile


class Reader:
    def __init__(self, data):
        self.d = data
        self.p = 0

    def u8(self):
        v = self.d[self.p]
        self.p += 1
        return v

    def u16(self):
        v = struct.unpack_from('<H', self.d, self.p)[0]
        self.p += 2
        return v

    def s16(self):
        v = struct.unpack_from('<h', self.d, self.p)[0]
        self.p += 2
        return v

    def name(self):
        n = self.u16()
        raw = self.d[self.p:self.p + n]
        self.p += n
        assert n >= 1 and raw[-1] == 0, 'name without final NUL'
        return raw[:-1].decode()

    def take(self, n):
        raw = self.d[self.p:self.p + n]
        self.p += n
        return raw


def read_type(r):
    code = r.u16()
    if code == 16:
        return ('RECORD', tuple((r.u16(), r.name()) for _ in range(r.u16())))
    if code == 17:
        return ('ARRAY', r.u16(), r.u16())
    return (code, r.u16())


def read_function(r):
    f = {'sections': []}
    while True:
        tag = r.u8()
        f['sections'].append(tag)
        if tag == 0:
            f['nargs'] = r.s16()
        elif tag == 1:
            f['nrets'] = r.s16()
        elif tag == 2:
            f['code'] = r.take(r.u16())
        elif tag == 3:
            f['locals'] = [(r.name(), r.u16()) for _ in range(r.u16())]
        elif tag == 4:
            f['lines'] = [(r.u16(), r.u16()) for _ in range(r.u16())]
        elif tag == 5:
            f['exc'] = [struct.unpack('<HBBH', r.take(6)) for _ in range(r.u16())]
        elif tag == 6:
            return f
        else:
            raise AssertionError('unexpected function section %d' % tag)


def read_module(r):
    m = {'name': r.name(), 'functions': {}, 'order': []}
    while True:
        tag = r.u8()
        m['order'].append(tag)
        if tag == 0:
            m['constants'] = [(r.u8(), r.take(r.u16())) for _ in range(r.u16())]
        elif tag == 1:
            m['types'] = [read_type(r) for _ in range(r.u16())]
        elif tag == 2:
            m['globals'] = [(r.name(), r.u16()) for _ in range(r.u16())]
        elif tag == 3:
            m['data'] = [(r.name(), r.u16()) for _ in range(r.u16())]
        elif tag == 4:
            m['calls'] = [(r.name(), r.s16(), r.s16()) for _ in range(r.u16())]
        elif tag == 5:
            name = r.name()
            m['functions'][name] = read_function(r)
        elif tag == 6:
            return m
        else:
            raise AssertionError('unexpected module section %d' % tag)


def read_file(data):
    r = Reader(data)
    images = []
    while r.p < len(data):
        assert r.take(3) == b'Q&V', 'magic'
        img = {'records': []}
        images.append(img)
        while r.p < len(data) and data[r.p] != ord('Q'):
            tag = r.u8()
            if tag == 0:
                img['records'].append(('version', r.u16()))
            elif tag == 1:
                img['records'].append(('module', read_module(r)))
            elif tag == 2:
                rows = [(r.name(), r.name(), r.s16(), r.s16()) for _ in range(r.u16())]
                img['records'].append(('directory', rows))
            else:
                raise AssertionError('unexpected file record %d' % tag)
    return images


def check(cond, what):
    if not cond:
        print('FAIL:', what)
        sys.exit(1)


def main():
    tovasm, listing = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'fmt.pzm')
        subprocess.run([tovasm, listing, out], check=True)
        data = open(out, 'rb').read()
        bad = subprocess.run([tovasm, '/dev/stdin', os.path.join(tmp, 'bad.pzm')],
                             input=b'module m\n function f\n  call0 nowhere\n  ret\n end\nend\n',
                             capture_output=True)
        check(bad.returncode == 1 and b':3:' in bad.stderr, 'error with line number: %r' % bad.stderr)
        check(not os.path.exists(os.path.join(tmp, 'bad.pzm')), 'no output after an error')

    images = read_file(data)
    check(len(images) == 2, 'two images')
    recs = images[0]['records']
    check(recs[0] == ('version', 5), 'version record first')
    m = recs[1][1]
    check(m['name'] == 'fmt', 'module name')
    check(m['order'] == [0, 1, 2, 3, 4, 5, 5, 5, 6], 'section order %r' % m['order'])

    # Pooled constants: "hi" once, 42 as an integer, 1.25 as a decimal.
    check(m['constants'] == [(0, b'hi\0'), (1, b'42\0'), (2, b'1.25\0'), (1, b'10\0')],
          'constants %r' % m['constants'])

    types = m['types']
    idx = {t: i for i, t in enumerate(types)}
    check(types[0] == (9, 0) and types[1] == (10, 0), 'SMALLINT and INTEGER entries')
    check(types[2] == ('RECORD', ((0, 'x'), (1, 'y'))), 'RECORD members: type index then name')
    dec = idx.get((14, 8 << 8 | 2))
    check(dec is not None and ('ARRAY', 10, dec) in idx, 'ARRAY[10] OF DECIMAL(8,2)')
    check((4, 0x804) in idx, 'DATETIME qualifier word')
    check((7, 21) in idx and (2, 11) in idx, 'VARCHAR(20) and CHAR(10) store n+1')
    check((15, 12 << 8 | 0xFF) in idx, 'MONEY(12) floating scale')
    for t in types:
        if t[0] == 'RECORD':
            check(all(i < types.index(t) for i, _ in t[1]), 'members refer to earlier entries')
        if t[0] == 'ARRAY':
            check(t[2] < types.index(t), 'element refers to an earlier entry')

    check(m['globals'] == [('g', 1), ('gp', 2)], 'globals %r' % m['globals'])
    check(m['data'] == [('counter', 1), ('title', idx[(2, 11)])], 'module data')

    calls = m['calls']
    check(calls[0] == ('first_row', 1, 0), 'explicit row first')
    check(('channel_F_write', 2, 0) in calls, 'builtin counts from the runtime table')
    check(('helper', 1, 1) in calls, 'p-code function counts from its declaration')
    check(('t_helper', 3, 2) in calls, 'counts of a declared builtin')
    check(('handler', 0, 0) in calls, 'WHENEVER CALL row')

    helper = m['functions']['helper']
    check(helper['nargs'] == 1 and helper['nrets'] == 1, 'declared counts')
    check(helper['code'] == bytes([11, 0, 0, 1, 0, 27, 1]), 'popArg u16, pushLoc u8, retAll u8: %r' % helper['code'])

    main_ = m['functions']['P_main']
    code = main_['code']
    check(main_['sections'] == [0, 1, 2, 3, 4, 5, 6], 'function sections %r' % main_['sections'])
    loc = [n for n, _ in main_['locals']]
    check(loc == ['i', 'r', 'amounts', 'day', 'v', 'm'], 'locals in order')
    # pushCon "hi" (7 0), pushCon 42 (7 1), pushCon 1.25 (7 2), pushCon "hi" (7 0)
    check(code[:8] == bytes([7, 0, 7, 1, 7, 2, 7, 0]), 'pooled constants in code')
    row = [c[0] for c in calls].index('channel_F_write')
    check(code[8:10] == bytes([19, row]), 'call0 u8 row')
    # local cells: i=0, r=1, r.x=2, r.y=3
    check(code[10:12] == bytes([1, 3]), 'pushLoc r.y is cell 3')
    check(code[12:15] == bytes([9, 0xFE, 0xFF]), 'pushInt -2 as s16')
    check(code[15] == 15, 'assF')
    top = 16
    check(code[16:18] == bytes([1, 0]) and code[18:20] == bytes([7, 3]), 'FOR operands')
    check(code[20:22] == bytes([26, 28]), 'oper rts_OpFor is row 28')
    check(code[22] == 36 and struct.unpack('b', code[23:24])[0] == top - 24, '*jnc back to top, short form')
    check(code[24] == 23 and code[26:28] == bytes([17, 1]), 'callN then load 1')
    check(code[28:32] == bytes([26, 19, 26, 20]), 'rts_Op2Mo by name is row 19, row 20 by number')
    # gp is cell 1 of globals (g=0, gp=1, gp.x=2, gp.y=3)
    check(code[32:34] == bytes([5, 3]), 'pushGlb gp.y')
    check(code[34:36] == bytes([3, 1]), 'pushMod title')
    check(code[36:39] == bytes([2, 6, 0]), 'pushLoc.16 v (cell 6) forces the long form')
    check(code[39:42] == bytes([14, 44, 1]), 'genList 300 takes the u16 form')
    check(code[42:47] == bytes([12, 1, 0, 2, 0]), 'thru 1 2')
    check(code[47] == 40 and struct.unpack('<h', code[48:50])[0] == 7, '*jpe value')
    done = len(code) - 1
    check(struct.unpack('<h', code[50:52])[0] == done - 52, '*jpe offset from the end of both operands')
    check(code[52] == 23 and code[54:56] == bytes([0x33, 0xff]), 'raw code bytes')
    check(code[done] == 29 and done == 56, 'ret at label done')
    check(main_['lines'] == [(3, 0), (4, 10)], 'line table %r' % main_['lines'])
    hrow = [c[0] for c in calls].index('handler')
    check(main_['exc'] == [(0, 2, 2, hrow), (28, 3, 3, done)], 'WHENEVER rows %r' % main_['exc'])

    check(m['functions']['handler']['code'] == bytes([29]), 'handler')
    check(recs[2] == ('directory', [('P_main', 'fmt', 0, 0), ('lib_f', 'lib', -1, 1)]), 'directory rows')
    second = images[1]['records']
    check(len(second) == 1 and second[0][0] == 'module', 'second image: one module, no version')
    s = second[0][1]['functions']['s']
    check(s['sections'] == [2, 6], 'counts omitted: no sections 0 and 1')
    print('ok')


if __name__ == '__main__':
    main()
