#!/usr/bin/env python3
"""Runs qvhost on every example case, solving it and checking its Jacobian,
and prints a short summary of each: the residual norm at each iteration and
the values the solve determined, with their units.

Usage: python3 scripts/demo.py QVHOST EXAMPLES_DIR
Exit status 0 when every case converged and passed its Jacobian check.
"""
import json
import subprocess
import sys
from pathlib import Path

# How many of a case's solved values (a whole array counts once) it shows.
SHOWN_VALUES = 10


def run(qvhost, case, *extra):
    done = subprocess.run([qvhost, "run", str(case), *extra], capture_output=True, text=True)
    try:
        document = json.loads(done.stdout) if done.stdout.strip() else None
    except json.JSONDecodeError:
        document = None
    return done.returncode, document, done.stderr.strip()


def lookup(variables, path):
    at = variables
    for key in path.split("."):
        if not isinstance(at, dict) or key not in at:
            return None
        at = at[key]
    return at


def show(value):
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k}: {show(v)}" for k, v in value.items()) + "}"
    if isinstance(value, float):
        return f"{value:.6g}"
    return str(value)


def array_of(variables, keys):
    """The keys of the array that holds the value at `keys` (its parent, when
    every member of that is a plain value), or the keys themselves."""
    if len(keys) > 1:
        parent = lookup(variables, ".".join(keys[:-1]))
        if isinstance(parent, dict) and not any(isinstance(v, dict) for v in parent.values()):
            return keys[:-1]
    return keys


def unit_of(units, path):
    unit = lookup(units, path)
    while isinstance(unit, dict) and unit:
        unit = next(iter(unit.values()))
    return f" {unit}" if isinstance(unit, str) else ""


def solved_values(result):
    """The values the solve determined, an array at a time, with their units."""
    variables, units = result.get("variables", {}), result.get("units", {})
    paths = []
    for name in result.get("solved", []):
        path = ".".join(array_of(variables, name.split(".")))
        if path not in paths:
            paths.append(path)
    shown = [f"{path} = {show(lookup(variables, path))}{unit_of(units, path)}" for path in paths[:SHOWN_VALUES]]
    if len(paths) > SHOWN_VALUES:
        shown.append(f"... and {len(paths) - SHOWN_VALUES} more")
    return shown


def history(result):
    norms = result.get("history") or []
    return " -> ".join("not evaluated" if n is None else f"{n:.1e}" for n in norms)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    qvhost, examples = argv[1], Path(argv[2])
    cases = sorted(examples.glob("*.json"))
    if not cases:
        print(f"demo: no case files in {examples}", file=sys.stderr)
        return 1

    failures = 0
    for case in cases:
        status, result, error = run(qvhost, case)
        if result is None:
            print(f"{case.name}: FAILED ({error or 'no output'})")
            failures += 1
            continue
        model = result.get("model", "?")
        converged = result.get("converged", False)
        norm = result.get("residual_norm")
        norm_text = f"{norm:.2e}" if norm is not None else "not evaluated"
        print(f"{case.name}: {model}, {result['equations']} equations, "
              f"{'converged' if converged else 'NOT converged'} in {result['iterations']} iteration(s), "
              f"residual norm {norm_text}")
        if not converged:
            print(f"    {result.get('error', error)}")
        print(f"    residual norm by iteration: {history(result)}")
        for line in solved_values(result):
            print(f"    {line}")

        # At the case's start point, with the host's default tolerance.
        check_status, check, check_error = run(qvhost, case, "--check-jacobian")
        if check is None:
            print(f"    Jacobian check: FAILED ({check_error or 'no output'})")
        else:
            verdict = "passed" if check["passed"] else "FAILED"
            differenced = sum(1 for row in check["rows"] if row.get("forward_differences"))
            print(f"    Jacobian check at the start point: {verdict} (worst relative error "
                  f"{check['worst_error']:.1e}, allowance {check['allowance']:.1e}, over "
                  f"{len(check['rows'])} equations, {differenced} from forward differences)")
        for line in (result.get("messages") or []):
            print(f"    message: {line}")
        if status != 0 or not converged or check_status != 0 or check is None or not check["passed"]:
            failures += 1

    print(f"{len(cases) - failures} of {len(cases)} cases solved and checked")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
