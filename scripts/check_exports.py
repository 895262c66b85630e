#!/usr/bin/env python3
"""Checks the model library's export table with the platform's own tool.

Usage: check_exports.py nm|objdump TOOL LIBRARY MODEL_LIST [--test-hooks] [--models N]

Reads the library's exports with `nm -D --defined-only` (ELF) or
`objdump -p` (PE), and the models the library declares from the model list
(QV_MODEL(NAME) / QV_STRUCTURE(NAME) lines), and fails unless the table holds
the three entry points and, for every declared model, NAMEFactory,
NAMEPropertyInfo and _JacDataNAME. The test hooks (the formatter's two and
the walker's site observer) must be absent (a library to ship), or present
with --test-hooks (a build with tests).
With --models N the list must declare N models.
"""
import re
import subprocess
import sys


def exports(kind, tool, library):
    out = subprocess.run([tool] + (["-D", "--defined-only"] if kind == "nm" else ["-p"]) + [library],
                         check=True, capture_output=True, text=True).stdout
    names = set()
    if kind == "nm":
        for line in out.splitlines():
            parts = line.split()
            if len(parts) >= 3:
                names.add(parts[2])
    else:
        # The export table lists "[ordinal] name" rows after "[Ordinal/Name Pointer] Table".
        in_table = False
        for line in out.splitlines():
            if "Ordinal/Name Pointer" in line:
                in_table = True
                continue
            if in_table:
                m = re.match(r"\s*\[\s*\d+\]\s+(\S+)", line)
                if m:
                    names.add(m.group(1))
                elif line.strip() == "":
                    in_table = False
    return names


def declared(model_list):
    text = open(model_list, encoding="utf-8").read()
    return re.findall(r"^\s*QV_(?:MODEL|STRUCTURE)\((\w+)\)", text, re.M)


# The formatter's hooks and the walker's site observer.
TEST_HOOKS = ("JtPrintFailNextConversion", "JtPrintBufferCapacity", "ObserveSites")


def main():
    args = sys.argv[1:]
    hooks_expected = "--test-hooks" in args
    args = [a for a in args if a != "--test-hooks"]
    count = None
    if "--models" in args:
        at = args.index("--models")
        if at + 1 >= len(args) or not args[at + 1].isdigit():
            print(__doc__, file=sys.stderr)
            return 2
        count = int(args[at + 1])
        del args[at:at + 2]
    if len(args) != 4 or args[0] not in ("nm", "objdump"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, tool, library, model_list = args
    table = exports(kind, tool, library)
    models = declared(model_list)
    missing = [n for n in ("ZDInitialize", "GetDLLInitializationData", "RegisterDummyOptionsHandler")
               if n not in table]
    for m in models:
        missing += [n for n in (m + "Factory", m + "PropertyInfo", "_JacData" + m) if n not in table]
    if not models:
        missing.append("(no model declared in %s)" % model_list)
    if count is not None and len(models) != count:
        missing.append("(%s declares %d models, not %d)" % (model_list, len(models), count))
    # Names are mangled (qv::...): a hook is found by its plain name inside.
    hooks = [h for h in TEST_HOOKS if any(h in name for name in table)]
    if hooks_expected:
        missing += [h for h in TEST_HOOKS if h not in hooks]
    elif hooks:
        print("test hooks in the export table of %s: %s" % (library, ", ".join(hooks)), file=sys.stderr)
        return 1
    if missing:
        print("missing from the export table of %s: %s" % (library, ", ".join(missing)), file=sys.stderr)
        return 1
    print("%s exports the entry points and %d models" % (library, len(models)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
