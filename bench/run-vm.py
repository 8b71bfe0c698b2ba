#!/usr/bin/env python3
"""Runs the p-code machine's benchmarks beside equivalent Lua 5.4 and
Python 3 scripts and prints the times and ratios.

    bench/run-vm.py BUILD_DIR

BUILD_DIR is a build tree with bench/bench_pcode (and, for the start-up
figures, the staged runner in stage/bin/tovrun)."""
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
VM = os.path.join(HERE, 'vm')


def best_of(cmd, runs=3, env=None):
    """Best wall time of a whole command, in milliseconds."""
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, env=env)
        t = time.perf_counter() - start
        best = t if best is None else min(best, t)
    return best * 1000.0


def cpu_of(cmd, runs=3):
    """Best of the CPU times (ms) that a script run prints for itself."""
    return min(float(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout) * 1000.0
               for _ in range(runs))


def python_ms(script):
    return cpu_of([sys.executable, '-c',
                   'import runpy, time; t = time.process_time(); runpy.run_path(%r); '
                   'print(time.process_time() - t)' % script])


def lua_ms(lua, script):
    return cpu_of([lua, '-e', 'local t = os.clock(); dofile("%s"); print(os.clock() - t)' % script])


def pcode_times(build):
    out = subprocess.run([os.path.join(build, 'bench', 'bench_pcode'), '--benchmark_format=json',
                          '--benchmark_repetitions=3'],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)['benchmarks']:
        if b.get('run_type') == 'iteration':
            name = b['run_name'].split('/')[-1]
            times[name] = min(times.get(name, 1e18), b['cpu_time'])  # milliseconds
    return times


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else 'build'
    lua = shutil.which('lua5.4')
    times = pcode_times(build)
    # CPU times of the programs alone (no interpreter start-up), best of 3.
    print('%-10s %10s %10s %10s %9s %9s' % ('program', 'p-code ms', 'python ms', 'lua ms', 'py/pcode', 'pcode/lua'))
    for name in ('loop', 'fib', 'char100', 'exprmix'):
        py = python_ms(os.path.join(VM, name + '.py'))
        lu = lua_ms(lua, os.path.join(VM, name + '.lua')) if lua else float('nan')
        pc = times[name]
        print('%-10s %10.1f %10.1f %10.1f %9.2f %9.2f' % (name, pc, py, lu, py / pc, pc / lu))
    startup(build)
    channels(build, lua)


def startup(build):
    """Start-up of the staged runner: a hello program, and a program of 300
    modules of 20 functions each loaded on demand."""
    tovrun = os.path.join(build, 'stage', 'bin', 'tovrun')
    tovasm = os.path.join(build, 'tools', 'asm', 'tovasm')
    if not (os.path.exists(tovrun) and os.path.exists(os.path.join(build, 'stage', 'lib', 'libtov.pzx'))):
        print('start-up: no staged runner with its library program yet')
        return
    env = dict(os.environ, TOVDIR=os.path.join(build, 'stage'))
    work = os.path.join(build, 'bench', 'startup')
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, 'hello.lst'), 'w') as f:
        f.write('module hello\n function P_main 0 0\n  pushCon "out"\n  pushCon ""\n  pushCon "w"\n'
                '  call0 channel_F_open_file\n  pushCon "out"\n  pushCon "hi"\n  genList 1\n'
                '  call0 channel_F_write\n  ret\n end\nend\n')
    subprocess.run([tovasm, os.path.join(work, 'hello.lst'), os.path.join(work, 'hello.pzm')], check=True)
    # 300 modules x 20 functions; P_main calls one function of each module.
    rows = ['directory', ' P_main main 0 0']
    calls = []
    for m in range(300):
        body = ['module m%d' % m]
        for k in range(20):
            rows.append(' f%d_%d m%d 0 0' % (m, k, m))
            body += [' function f%d_%d 0 0' % (m, k), '  ret', ' end']
        body.append('end')
        with open(os.path.join(work, 'm%d.lst' % m), 'w') as f:
            f.write('\n'.join(body) + '\n')
        subprocess.run([tovasm, os.path.join(work, 'm%d.lst' % m), os.path.join(work, 'm%d.pzm' % m)], check=True)
        calls.append('  call0 f%d_0 0' % m)
    rows.append('end')
    with open(os.path.join(work, 'big.lst'), 'w') as f:
        f.write('\n'.join(rows) + '\n')
    with open(os.path.join(work, 'main.lst'), 'w') as f:
        f.write('module main\n function P_main 0 0\n' + '\n'.join(calls) + '\n  ret\n end\nend\n')
    for n in ('big', 'main'):
        subprocess.run([tovasm, os.path.join(work, n + '.lst'), os.path.join(work, n + ('.pzx' if n == 'big' else '.pzm'))], check=True)
    hello = best_of([tovrun, os.path.join(work, 'hello.pzm')], runs=20, env=env)
    big = best_of([tovrun, os.path.join(work, 'big.pzx')], runs=5, env=env)
    print('start-up: hello %.2f ms; 300 modules x 20 functions on demand %.2f ms' % (hello, big))



def channels(build, lua):
    """10^6 channel records written to a file and read back (bench/vm/
    channel.*): the staged runner beside Python and Lua doing the same work
    (escapes, a flush per record, continuation lines, splitting); whole
    runs, wall time, best of 3."""
    tovrun = os.path.join(build, 'stage', 'bin', 'tovrun')
    tovasm = os.path.join(build, 'tools', 'asm', 'tovasm')
    if not os.path.exists(tovrun):
        print('channels: no staged runner')
        return
    work = os.path.join(build, 'bench', 'channel')
    os.makedirs(work, exist_ok=True)
    program = os.path.join(work, 'channel.pzm')
    subprocess.run([tovasm, os.path.join(VM, 'channel.lst'), program], check=True)
    data = os.path.join(work, 'records.txt')
    env = dict(os.environ, TOVDIR=os.path.join(build, 'stage'))
    pc = best_of([tovrun, program, data], env=env)
    py = best_of([sys.executable, os.path.join(VM, 'channel.py'), data])
    lu = best_of([lua, os.path.join(VM, 'channel.lua'), data]) if lua else float('nan')
    os.remove(data)
    print('%-10s %10.1f %10.1f %10.1f %9.2f %9.2f   (wall, whole runs)' % ('channel', pc, py, lu, py / pc, pc / lu))


if __name__ == '__main__':
    main()
