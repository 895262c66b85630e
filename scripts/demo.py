#!/usr/bin/env python3
"""Runs qvhost on every example case, solving it and checking its Jacobian,
and prints a short summary of each.

Usage: python3 scripts/demo.py QVHOST EXAMPLES_DIR
Exit status 0 when every case converged and passed its Jacobian check.
"""
import json
import subprocess
import sys
from pathlib import Path

# The values worth showing per model; other models show their first values.
KEY_VALUES = {
    "SIGNALSELECTOR": ["SELSIG", "OUTPUT_", "SIG"],
    "FENNIXPRODUCT": ["EXPORT.F", "EXPORT.T", "EXPORT.P", "EXPORT.H", "EXPORT.Z"],
    "FENNIXFEED": ["FEED.F", "FEED.T", "FEED.P", "FEED.H", "FEED.Z"],
    "PROPS_VAP_ENTR": ["T", "P", "RHO", "H", "S", "MW"],
    "PROPS_LIQ_ENTR": ["T", "P", "RHO", "RHOM", "H", "S", "MW"],
    "PROPS_ENTR": ["T", "P", "VF", "LF", "S"],
    "PROPS_LWE": ["T", "P", "LF1", "LF2", "X1", "H"],
    "PROPS_LLE": ["T", "P", "LF1", "LF2", "X1", "X2", "H"],
}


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


def key_values(model, variables):
    paths = KEY_VALUES.get(model)
    if paths is None:
        paths = [k for k, v in variables.items() if not isinstance(v, dict)][:5]
    shown = []
    for path in paths:
        value = lookup(variables, path)
        if value is not None:
            shown.append(f"{path} = {show(value)}")
    return shown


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
        for line in key_values(model, result.get("variables", {})):
            print(f"    {line}")

        # At the case's start point, with the host's default tolerance.
        check_status, check, check_error = run(qvhost, case, "--check-jacobian")
        if check is None:
            print(f"    Jacobian check: FAILED ({check_error or 'no output'})")
        else:
            verdict = "passed" if check["passed"] else "FAILED"
            differenced = sum(1 for row in check["rows"] if row.get("forward_differences"))
            print(f"    Jacobian check at the start point: {verdict} (worst relative error "
                  f"{check['worst_error']:.1e} over {len(check['rows'])} equations, "
                  f"{differenced} from forward differences)")
        for line in (result.get("messages") or []):
            print(f"    message: {line}")
        if status != 0 or not converged or check_status != 0 or check is None or not check["passed"]:
            failures += 1

    print(f"{len(cases) - failures} of {len(cases)} cases solved and checked")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
