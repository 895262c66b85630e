#!/usr/bin/env python3
"""Instructions beside times for qvbench's interleaved cases.

Each case that times a measured side beside its reference (x_direct,
x_doubling) is run twice: natively for the interleaved time ratio, and under
callgrind, which counts each side's instructions (qvbench::Reference and
qvbench::Measured, inclusive). Instructions do not change with the machine's
load, so they settle what a noisy time ratio leaves open.

With --linearity BOUND it counts instead the sides of `qvbench --count`
(an evaluation of 20 reactions beside one of 80, and the set-up of each
case) and fails when 80 reactions take more than BOUND times the
instructions of 20: the test suite's check that the reaction model's cost
is linear, which a loaded machine cannot fail.

With --solve N,M,... it counts whole runs instead: for each number of
reactions, qvhost solving the reaction case that `qvbench --case N` writes
(set-up, solve, determinacy check, verification and output), and the growth
from each size to the next; with --bound B it fails when a step that
multiplies the reactions by k takes more than B ** log4(k) times the
instructions (B for each fourfold step).

Usage: bench/counts.py [--qvbench PATH] [--filter REGEX] [--min-time S] [--linearity BOUND]
       bench/counts.py --solve 40,160 [--qvhost PATH] [--bound B]
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

SIDES = ("qvbench::Reference", "qvbench::Measured")


def run_json(cmd, out):
    subprocess.run(cmd + ["--benchmark_out=" + out, "--benchmark_out_format=json"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)["benchmarks"]


def pair_cases(benchmarks):
    """The cases that report an interleaved ratio, by name."""
    cases = {}
    for b in benchmarks:
        for key in ("x_direct", "x_doubling"):
            if key in b:
                cases[b["name"]] = (key, b[key], b.get("calls"))
    return cases


def side_instructions(profile):
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", profile], check=True,
                          capture_output=True, text=True).stdout
    found = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+)\s.*:(qvbench::(?:Reference|Measured))\(", line)
        # The first line of a side is its whole inclusive cost; later ones are
        # its inlined parts under other file names.
        if m and m.group(2) not in found:
            found[m.group(2)] = int(m.group(1).replace(",", ""))
    return found


def counted_sides(cmd, tmp):
    profile = os.path.join(tmp, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile] +
                   ["--toggle-collect=%s*" % s for s in SIDES] + cmd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return side_instructions(profile)


def linearity(qvbench, bound):
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        # The model's work for 20 against 80 reactions, and for 100 against 400
        # adsorption terms: each below 4 times where it is linear.
        for what in ("evaluation", "setup", "adsorption"):
            sides = counted_sides([qvbench, "--count", what], tmp)
            if len(sides) != 2 or not sides[SIDES[0]]:
                print("counts.py: %s: callgrind found no %s" % (what, " and ".join(SIDES)), file=sys.stderr)
                return 1
            small, large = sides[SIDES[0]], sides[SIDES[1]]
            ratio = large / small
            sizes = ("100 terms", "400 terms") if what == "adsorption" else ("20 reactions", "80 reactions")
            print("%s: %s %d instructions, %s %d: x%.2f (linear: below 4; bound %.1f)" %
                  (what, sizes[0], small, sizes[1], large, ratio, bound))
            failed = failed or ratio > bound
    return 1 if failed else 0


def program_total(profile):
    """The instructions of a whole callgrind profile."""
    with open(profile) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    return None


def solve_growth(qvbench, qvhost, sizes, bound):
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for n in sizes:
            case = os.path.join(tmp, "reactions-%d.json" % n)
            with open(case, "w") as f:
                subprocess.run([qvbench, "--case", str(n)], check=True, stdout=f)
            profile = os.path.join(tmp, "callgrind-%d.out" % n)
            done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile, qvhost, "run",
                                   case], capture_output=True, text=True)
            try:
                result = json.loads(done.stdout)
            except json.JSONDecodeError:
                result = None
            if done.returncode != 0 or result is None or not result.get("converged"):
                why = done.stderr.strip().splitlines()
                print("counts.py: %d reactions: qvhost did not solve the case (exit %d)%s" %
                      (n, done.returncode, ": " + why[-1] if why else ""), file=sys.stderr)
                return 1
            total = program_total(profile)
            if total is None:
                print("counts.py: %d reactions: no total in the profile" % n, file=sys.stderr)
                return 1
            rows.append((n, result.get("equations"), result.get("iterations"), total))
    failed = False
    print("%10s %10s %10s %16s %10s %12s" % ("reactions", "equations", "iterations", "instructions", "growth",
                                              "per 4-fold"))
    for k, (n, equations, iterations, total) in enumerate(rows):
        growth = per4 = ""
        if k > 0:
            ratio = total / rows[k - 1][3]
            fourfold = ratio ** (math.log(4) / math.log(n / rows[k - 1][0]))
            growth, per4 = "x%.2f" % ratio, "x%.2f" % fourfold
            failed = failed or (bound is not None and fourfold > bound)
        print("%10d %10s %10s %16d %10s %12s" % (n, equations, iterations, total, growth, per4))
    if bound is not None:
        print("bound: x%.2f per fourfold step of the reactions" % bound)
    return 1 if failed else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--qvbench", default=os.path.join(here, "..", "build", "bin", "qvbench"))
    ap.add_argument("--filter", default="Flash|Residuals|Jacobian|Doubling")
    ap.add_argument("--min-time", default="0.2", help="seconds per native case")
    ap.add_argument("--linearity", type=float, help="fail when 80 reactions take more than this times 20")
    ap.add_argument("--solve", help="count qvhost's whole runs of these numbers of reactions (comma-separated)")
    ap.add_argument("--qvhost", default=os.path.join(here, "..", "build", "bin", "qvhost"))
    ap.add_argument("--bound", type=float, help="with --solve: fail past this growth per fourfold step")
    args = ap.parse_args()
    if not shutil.which("valgrind") or not shutil.which("callgrind_annotate"):
        print("counts.py: valgrind (callgrind) is needed to count instructions", file=sys.stderr)
        return 2
    if args.linearity is not None:
        return linearity(args.qvbench, args.linearity)
    if args.solve:
        sizes = [int(n) for n in args.solve.split(",")]
        if len(sizes) < 1 or any(n < 1 for n in sizes) or sizes != sorted(set(sizes)):
            print("counts.py: --solve takes increasing numbers of reactions", file=sys.stderr)
            return 2
        return solve_growth(args.qvbench, args.qvhost, sizes, args.bound)
    with tempfile.TemporaryDirectory() as tmp:
        native = run_json([args.qvbench, "--benchmark_filter=" + args.filter, "--benchmark_min_time=" + args.min_time],
                          os.path.join(tmp, "native.json"))
        cases = pair_cases(native)
        if not cases:
            print("counts.py: no interleaved case matches " + args.filter, file=sys.stderr)
            return 1
        print("%-32s %12s %14s %14s %12s" % ("case", "time ratio", "reference Ir", "measured Ir", "Ir ratio"))
        print("%-32s %12s %14s %14s" % ("", "", "per call", "per call"))
        for name, (key, time_ratio, _) in cases.items():
            profile = os.path.join(tmp, "callgrind.out")
            counted = run_json(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile] +
                               ["--toggle-collect=%s*" % s for s in SIDES] +
                               [args.qvbench, "--benchmark_filter=^%s$" % re.escape(name), "--benchmark_min_time=0.01"],
                               os.path.join(tmp, "counted.json"))
            sides = side_instructions(profile)
            if len(sides) != 2 or not sides[SIDES[0]]:
                print("counts.py: %s: callgrind found no %s" % (name, " and ".join(SIDES)), file=sys.stderr)
                return 1
            # Per call where the case counts its calls (both sides make as
            # many); the doubling cases give the totals' ratio only.
            calls = next((b.get("calls") for b in counted if b["name"] == name), None)
            ref, meas = sides[SIDES[0]], sides[SIDES[1]]
            per_call = ("%14.0f %14.0f" % (ref / calls, meas / calls)) if calls else "%14s %14s" % ("-", "-")
            print("%-32s %12.3f %s %12.3f" % (name, time_ratio, per_call, meas / ref))
    return 0


if __name__ == "__main__":
    sys.exit(main())
