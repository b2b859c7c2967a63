#!/usr/bin/env python3
"""Which of two builds' host maths is correctly rounded where they differ.

Reads the files of tests/platform/host_maths_probe: the arguments (`arguments FILE`) and the
results of two builds (`results FILE`), and for every result that differs evaluates the
function with 200-bit arithmetic and says which build's double is the correctly rounded one.
By hand, after scripts/compare-host-maths.sh; needs mpmath (Debian: python3-mpmath).
Usage: scripts/host-maths-rounding.py ARGUMENTS RESULTS_A RESULTS_B
"""
import array
import math
import sys

import mpmath

PER_SET = 300000  # as host_maths_probe's kPerSet
SETS = [("exp, [-40, 0)", "exp"), ("exp, [-700, 700)", "exp"),
        ("log, positive finite bit patterns", "log"), ("atan2, [-4, 4) x [-4, 4)", "atan2")]


def doubles(path):
    values = array.array("d")
    with open(path, "rb") as f:
        values.frombytes(f.read())
    return values


def correctly_rounded(function, x, y):
    x, y = mpmath.mpf(x), mpmath.mpf(y)
    if function == "exp":
        return float(mpmath.exp(x))
    if function == "log":
        return float(mpmath.log(x))
    return float(mpmath.atan2(x, y))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    mpmath.mp.prec = 200
    arguments, a, b = (doubles(p) for p in sys.argv[1:])
    print(f"   {'function, arguments':36} differ  A right  B right")
    for s, (name, function) in enumerate(SETS):
        differ = a_right = b_right = 0
        for i in range(s * PER_SET, (s + 1) * PER_SET):
            if a[i] == b[i] or (math.isnan(a[i]) and math.isnan(b[i])):
                continue
            differ += 1
            want = correctly_rounded(function, arguments[2 * i], arguments[2 * i + 1])
            a_right += a[i] == want
            b_right += b[i] == want
        print(f"   {name:36} {differ:6}  {a_right:7}  {b_right:7}")


main()
