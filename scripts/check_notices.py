#!/usr/bin/env python3
"""Checks that a package folder carries the notices of what it ships.

Usage: check_notices.py FOLDER OWN_DLL...

Fails unless every DLL of the folder but our own (OWN_DLL) has its notice in
licenses/<dll>.txt, holding what that DLL's licence asks to go with a binary
copy, and the folder has an INSTALL.txt that names every DLL of it:

- the GCC runtime (libstdc++, libgcc): GPL-3.0 with the GCC Runtime Library
  Exception, whose full text is licenses/GPL-3.txt;
- winpthreads (libwinpthread): its MIT (expat) notice, and the BSD notice of
  the pthread header it is built from;
- any other DLL: a notice file that is not empty.

Names compare without case, as Windows looks files up.
"""
import os
import sys

GPL3 = ["GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007"]
GCC_RUNTIME = ["GCC RUNTIME LIBRARY EXCEPTION", "Version 3.1", "GNU General Public License"]
# What each family's notice must hold: (name prefix, phrases, needs GPL-3.txt).
KNOWN = [
    ("libstdc++-", GCC_RUNTIME, True),
    ("libgcc_s_", GCC_RUNTIME, True),
    ("libwinpthread-", ["winpthreads", "Permission is hereby granted, free of charge",
                        "Redistributions in binary form must reproduce the above copyright"], False),
]


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def files(folder):
    return {f.lower(): f for f in os.listdir(folder)} if os.path.isdir(folder) else {}


def folded(text):
    """The text with its lines' breaks and indentation as single spaces."""
    return " ".join(text.split())


def check(folder, own):
    problems = []
    shipped = files(folder)
    notices = files(os.path.join(folder, "licenses"))
    dlls = sorted(name for low, name in shipped.items() if low.endswith(".dll"))
    if not dlls:
        return ["no DLL in %s" % folder]
    gpl_needed = []
    for dll in dlls:
        if dll.lower() in own:
            continue
        notice = notices.get((dll + ".txt").lower())
        if notice is None:
            problems.append("%s ships without its notice (licenses/%s.txt)" % (dll, dll))
            continue
        text = folded(read(os.path.join(folder, "licenses", notice)))
        if not text:
            problems.append("the notice of %s (licenses/%s) is empty" % (dll, notice))
            continue
        for prefix, phrases, gpl in KNOWN:
            if dll.lower().startswith(prefix):
                for phrase in phrases:
                    if phrase not in text:
                        problems.append("the notice of %s (licenses/%s) lacks \"%s\"" % (dll, notice, phrase))
                if gpl:
                    gpl_needed.append(dll)
    if gpl_needed:
        gpl = notices.get("gpl-3.txt")
        text = folded(read(os.path.join(folder, "licenses", gpl))) if gpl else ""
        missing = [p for p in GPL3 if p not in text]
        if missing:
            problems.append("%s ship under GPL-3.0, whose text licenses/GPL-3.txt %s" %
                            (" and ".join(gpl_needed), "lacks" if gpl else "is missing"))
    note = shipped.get("install.txt")
    if note is None:
        problems.append("no note on installing (INSTALL.txt)")
    else:
        text = read(os.path.join(folder, note)).lower()
        for dll in dlls:
            if dll.lower() not in text:
                problems.append("INSTALL.txt does not say where %s goes" % dll)
    return problems


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, own = sys.argv[1], {d.lower() for d in sys.argv[2:]}
    problems = check(folder, own)
    if problems:
        print("check_notices: %s:\n  %s" % (folder, "\n  ".join(problems)), file=sys.stderr)
        return 1
    print("every DLL of %s beside %s carries its notice; INSTALL.txt names them all" %
          (folder, " and ".join(sorted(sys.argv[2:]))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
