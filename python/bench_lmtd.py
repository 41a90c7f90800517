"""Speed of kestrine.lmtd beside numpy's textbook formula, and of one scalar call beside
ht.LMTD when the ht library is installed. Run on demand:

    PYTHONPATH=build/dev/python /usr/bin/python3 python/bench_lmtd.py [elements]

On a shared machine the processor times are the figures to compare (best of 5); pin the
run to one processor with `taskset -c 1` to compare single-threaded work.
"""

import os
import sys
import time
import timeit

import numpy as np

import kestrine


def best_of(repeats, fn):
    """Wall and processor time (all threads) of the fastest of several runs."""
    runs = []
    for _ in range(repeats):
        wall, cpu = time.perf_counter(), time.process_time()
        fn()
        runs.append((time.perf_counter() - wall, time.process_time() - cpu))
    return min(runs)


def textbook(h1, h2, c1, c2):
    a = h1 - c2
    b = h2 - c1
    return (a - b) / np.log(a / b)


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
    rng = np.random.default_rng(1)
    # Varied counter-flow exchangers, every one with both terminal differences positive.
    c1 = rng.uniform(0.0, 50.0, n)
    h1 = c1 + rng.uniform(20.0, 200.0, n)
    c2 = c1 + (h1 - c1) * rng.uniform(0.05, 0.6, n)
    h2 = c1 + (h1 - c1) * rng.uniform(0.1, 1.0, n)

    ours = kestrine.lmtd(h1, h2, c1, c2)
    naive = textbook(h1, h2, c1, c2)
    h2_reversed = h2[::-1].copy()[::-1]  # same values, a negative stride
    out = np.empty(n)
    timed = [
        ("kestrine.lmtd", lambda: kestrine.lmtd(h1, h2, c1, c2)),
        ("  out= given", lambda: kestrine.lmtd(h1, h2, c1, c2, out=out)),
        ("  h2 strided", lambda: kestrine.lmtd(h1, h2_reversed, c1, c2)),
        ("  c1 a scalar", lambda: kestrine.lmtd(h1, h2, 20.0, c2)),
        ("numpy (a-b)/log(a/b)", lambda: textbook(h1, h2, c1, c2)),
    ]
    with np.errstate(all="ignore"):
        times = [(label, *best_of(5, fn)) for label, fn in timed]
    print(f"{n:,} counter-flow exchangers, best of 5, {len(os.sched_getaffinity(0))} processors")
    print("                         wall ms  ns/element   processor ms (all threads)  ns/element")
    for label, wall, cpu in times:
        print(f"  {label:<21}  {wall * 1e3:7.1f}  {wall / n * 1e9:10.2f}   {cpu * 1e3:7.1f}"
              f"{cpu / n * 1e9:30.2f}")
    t_ours, cpu_ours = times[0][1:]
    t_naive, cpu_naive = times[-1][1:]
    print(f"  numpy / kestrine: wall time {t_naive / t_ours:.2f}, processor time"
          f" {cpu_naive / cpu_ours:.2f}")
    rel = np.abs(naive - ours) / ours
    print(f"  numpy's largest relative departure from kestrine: {np.nanmax(rel):.2e}"
          f" ({np.count_nonzero(np.isnan(naive))} NaN where the ends are equal)")

    # Ends that agree to about 1e-12: the textbook formula keeps about 4 digits.
    near_h2 = c1 + (h1 - c2) * (1.0 + rng.uniform(-1e-12, 1e-12, n))
    with np.errstate(invalid="ignore", divide="ignore"):
        naive_near = textbook(h1, near_h2, c1, c2)
    ours_near = kestrine.lmtd(h1, near_h2, c1, c2)
    rel = np.abs(naive_near - ours_near) / ours_near
    print(f"  ends within 1e-12: numpy departs by up to {np.nanmax(rel):.2e} relative,"
          f" NaN for {np.count_nonzero(np.isnan(naive_near)):,}")

    # Single calls, in processor time: the machine's other load does not count.
    calls = 200_000
    per_call = min(timeit.repeat("lmtd(35.0, 12.0, 5.0, 11.0)", globals={"lmtd": kestrine.lmtd},
                                 number=calls, repeat=5, timer=time.process_time)) / calls
    print(f"scalar call kestrine.lmtd(35.0, 12.0, 5.0, 11.0): {per_call * 1e9:.0f} ns")
    # The cost of a call on a small array, beside numpy's own ufuncs on it.
    small = np.array([35.0, 36.0])
    for label, statement in (("kestrine.lmtd(small, 12.0, 5.0, 11.0)", "lmtd(small, 12.0, 5.0, 11.0)"),
                             ("numpy's formula on it", "textbook(small, 12.0, 5.0, 11.0)"),
                             ("one numpy ufunc, np.log(small)", "log(small)")):
        per_small = min(timeit.repeat(statement, number=calls // 4, repeat=5,
                                      timer=time.process_time,
                                      globals={"lmtd": kestrine.lmtd, "small": small,
                                               "textbook": textbook, "log": np.log})) / (calls // 4)
        print(f"2-element array call {label}: {per_small * 1e9:.0f} ns")
    per_solve = min(timeit.repeat("solve(h2=12.0, c1=5.0, c2=11.0, lmtd=13.8)",
                                  globals={"solve": kestrine.solve}, number=20_000,
                                  repeat=5, timer=time.process_time)) / 20_000
    print(f"kestrine.solve(h2=12.0, c1=5.0, c2=11.0, lmtd=13.8): {per_solve * 1e6:.2f} us")
    try:
        import ht
    except ImportError:
        print("ht.LMTD: skipped (the ht library is not installed)")
        return
    per_ht = min(timeit.repeat("LMTD(35.0, 12.0, 5.0, 11.0)", globals={"LMTD": ht.LMTD},
                               number=calls, repeat=5, timer=time.process_time)) / calls
    print(f"scalar call ht.LMTD(35.0, 12.0, 5.0, 11.0): {per_ht * 1e9:.0f} ns")


if __name__ == "__main__":
    main()
