"""Speed of kestrine.rate beside the same closed form written with numpy, and of the slowest
arrangement, both-unmixed cross-flow, beside counter-flow. Run on demand:

    PYTHONPATH=build/dev/python /usr/bin/python3 python/bench_rate.py [rows] [cross-unmixed rows]

Best of 5 runs each, wall and processor times (all threads). kestrine shares large arrays
among the processors this process may use; pin the run with `taskset -c 1` (one processor) or
`taskset -c 1,2` (two) to compare on a smaller machine.
"""

import os
import sys
import time
import timeit

import numpy as np

import kestrine
from bench_lmtd import best_of  # beside this file, on the path of a script run from here


def numpy_rate(h1, c1, ua, ch, cc):
    """The counter-flow rating as one would write it with numpy."""
    cmin = np.minimum(ch, cc)
    cmax = np.maximum(ch, cc)
    ntu = ua / cmin
    cr = cmin / cmax
    e = np.exp(-ntu * (1.0 - cr))
    effectiveness = (1.0 - e) / (1.0 - cr * e)
    duty = effectiveness * cmin * (h1 - c1)
    # ft is 1 in counter-flow: written too, so that both give the same eight arrays.
    return (h1 - duty / ch, c1 + duty / cc, duty, effectiveness, ntu, cr, duty / ua,
            np.ones_like(duty))


def exchangers(rng, n):
    """Varied counter-flow exchangers: capacity rates over two decades, NTU from 0.1 to 10."""
    c1 = rng.uniform(0.0, 50.0, n)
    h1 = c1 + rng.uniform(20.0, 200.0, n)
    ch = 10.0 ** rng.uniform(2.0, 4.0, n)
    cc = 10.0 ** rng.uniform(2.0, 4.0, n)
    ua = np.minimum(ch, cc) * 10.0 ** rng.uniform(-1.0, 1.0, n)
    return h1, c1, ua, ch, cc


def report(label, n, wall, cpu):
    print(f"  {label:<30}  {wall * 1e3:8.1f}  {wall / n * 1e9:10.2f}   {cpu * 1e3:8.1f}"
          f"{cpu / n * 1e9:12.2f}")


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
    m = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = np.random.default_rng(1)
    args = exchangers(rng, n)
    out = tuple(np.empty(n) for _ in range(8))

    timed = [
        ("kestrine.rate", lambda: kestrine.rate(*args)),
        ("  out= given", lambda: kestrine.rate(*args, out=out)),
        ("numpy closed form", lambda: numpy_rate(*args)),
    ]
    times = [(label, *best_of(5, fn)) for label, fn in timed]
    print(f"{n:,} counter-flow exchangers, best of 5, {len(os.sched_getaffinity(0))} processors")
    print("                                   wall ms  ns/row      processor ms  ns/row")
    for label, wall, cpu in times:
        report(label, n, wall, cpu)
    t_ours, cpu_ours = times[0][1:]
    t_numpy, cpu_numpy = times[-1][1:]
    print(f"  numpy / kestrine: wall time {t_numpy / t_ours:.2f}, processor time"
          f" {cpu_numpy / cpu_ours:.2f}")
    ours = kestrine.rate(*args)
    theirs = numpy_rate(*args)
    worst = max(np.max(np.abs(a - b) / np.abs(a)) for a, b in zip(ours, theirs))
    print(f"  numpy's largest relative departure from kestrine over the fields: {worst:.2e}")

    # The both-unmixed series against counter-flow's closed form, per row, on the first m.
    part = tuple(a[:m] for a in args)
    counter = best_of(5, lambda: kestrine.rate(*part))
    unmixed = best_of(5, lambda: kestrine.rate(*part, flow="cross-unmixed"))
    print(f"{m:,} of them rated both-unmixed and counter-flow, best of 5")
    report("cross-unmixed", m, *unmixed)
    report("counter", m, *counter)
    print(f"  cross-unmixed / counter per row: wall time {unmixed[0] / counter[0]:.1f},"
          f" processor time {unmixed[1] / counter[1]:.1f}")

    # Single calls, in processor time: the machine's other load does not count.
    calls = 100_000
    per_call = min(timeit.repeat("rate(100.0, 20.0, 500.0, 1000.0, 2000.0)",
                                 globals={"rate": kestrine.rate}, number=calls, repeat=5,
                                 timer=time.process_time)) / calls
    print(f"scalar call kestrine.rate(100.0, 20.0, 500.0, 1000.0, 2000.0): {per_call * 1e9:.0f} ns")


if __name__ == "__main__":
    main()
