#!/usr/bin/env python3
"""Checks that a package folder carries the notices of what it ships.

Usage: check_notices.py FOLDER OWN_DLL...

Fails unless every DLL of the folder but our own (OWN_DLL) is one whose
licence the check knows, with its notice in licenses/<dll>.txt holding whole
each licence text that must go with a binary copy of it:

- the GCC runtime (libstdc++, libgcc): the GCC Runtime Library Exception
  3.1; the GPL-3.0 it adds to is licenses/GPL-3.txt, whole;
- winpthreads (libwinpthread): its MIT (expat) licence, and the BSD licence
  of the pthread header it is built from;

and licenses/mingw-w64-runtime.txt holds the licences of the mingw-w64
runtime, which every DLL the toolchain makes carries linked in (our own
too): its ZPL-2.1, and those of gdtoa (Lucent's, David M. Gay's), whose
number conversions come with it. No notice may be empty or a placeholder
("TODO"). INSTALL.txt must say where the DLLs go, name each of them and each
notice, and ask that the licenses folder stay with the DLLs.

The licence texts are in scripts/notices/ but the GPL's, which is known by
the checksum of the FSF's text (as Debian ships it in
/usr/share/common-licenses/GPL-3). Texts compare with their line breaks and
indentation, and the "." lines that stand for empty ones in a Debian
copyright file, as single spaces. Names compare without case, as Windows
looks files up.
"""
import hashlib
import os
import re
import sys

TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "notices")
# The SHA-256 of the GPL-3.0's folded text (the file's own is 3972dc97...).
GPL3_FOLDED_SHA256 = "972a178adadacfbdddec346b16d45fd4ed9937ec5e4a5bb46d8685ba4e73a0b1"
# What each family's notice must hold whole: (name prefix, texts, needs GPL-3.txt).
KNOWN = [
    ("libstdc++-", ["GCC-exception-3.1"], True),
    ("libgcc_s_", ["GCC-exception-3.1"], True),
    ("libwinpthread-", ["expat", "BSD-3-clause-Lockless"], False),
]
RUNTIME = "mingw-w64-runtime.txt"
RUNTIME_TEXTS = ["ZPL-2.1", "Lucent", "David-Gay"]
PLACEHOLDER = re.compile(r"\b(TODO|FIXME|TBD|XXX)\b")
# What INSTALL.txt must say beside the names: (folded text, what it is).
INSTALL_SAYS = [
    ("into the folder of the host's program", "where the DLLs go"),
    ("keep the licenses folder with the dlls", "that the licenses folder stay with the DLLs"),
]


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def files(folder):
    return {f.lower(): f for f in os.listdir(folder)} if os.path.isdir(folder) else {}


def folded(text):
    """The text with its lines' breaks and indentation, and the lines that
    hold only "." (an empty line in a Debian copyright file), as single
    spaces."""
    return " ".join(w for line in text.splitlines() if line.strip() != "." for w in line.split())


def licence_text(name):
    return folded(read(os.path.join(TEXTS, name + ".txt")))


def check_notice(path, shown, texts, problems):
    """Appends what the notice at `path` lacks; False where it is missing."""
    if not os.path.isfile(path):
        return False
    text = read(path)
    body = folded(text)
    if not body:
        problems.append("%s is empty" % shown)
        return True
    placeholder = PLACEHOLDER.search(text)
    if placeholder:
        problems.append("%s is not finished: it reads \"%s\"" % (shown, placeholder.group(0)))
    for name in texts:
        if licence_text(name) not in body:
            problems.append("%s does not hold the whole %s licence text (scripts/notices/%s.txt)" %
                            (shown, name, name))
    return True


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
        family = [k for k in KNOWN if dll.lower().startswith(k[0])]
        if not family:
            problems.append("%s is a DLL whose licence the check does not know: say in scripts/check_notices.py "
                            "what its notice must hold" % dll)
            continue
        notice = notices.get((dll + ".txt").lower(), dll + ".txt")
        shown = "the notice of %s (licenses/%s)" % (dll, notice)
        if not check_notice(os.path.join(folder, "licenses", notice), shown, family[0][1], problems):
            problems.append("%s ships without its notice (licenses/%s.txt)" % (dll, dll))
        elif family[0][2]:
            gpl_needed.append(dll)
    if gpl_needed:
        gpl = notices.get("gpl-3.txt")
        text = folded(read(os.path.join(folder, "licenses", gpl))) if gpl else ""
        if hashlib.sha256(text.encode("utf-8")).hexdigest() != GPL3_FOLDED_SHA256:
            problems.append("%s ship under GPL-3.0, whose text licenses/GPL-3.txt %s" %
                            (" and ".join(gpl_needed), "is not the whole GPL-3.0" if gpl else "is missing"))
    runtime = notices.get(RUNTIME.lower(), RUNTIME)
    if not check_notice(os.path.join(folder, "licenses", runtime), "the mingw-w64 runtime's notice (licenses/%s)" %
                        runtime, RUNTIME_TEXTS, problems):
        problems.append("the DLLs carry the mingw-w64 runtime without its notice (licenses/%s)" % RUNTIME)
    note = shipped.get("install.txt")
    if note is None:
        problems.append("no note on installing (INSTALL.txt)")
    else:
        raw = read(os.path.join(folder, note))
        text = folded(raw).lower()
        if PLACEHOLDER.search(raw):
            problems.append("INSTALL.txt is not finished: it reads \"%s\"" % PLACEHOLDER.search(raw).group(0))
        for says, what in INSTALL_SAYS:
            if says not in text:
                problems.append("INSTALL.txt does not say %s (\"%s\")" % (what, says))
        # A DLL named only in its notice's path is not said to go anywhere.
        unnamed = re.sub(r"licenses/\S+", "", text)
        for dll in dlls:
            if dll.lower() not in unnamed:
                problems.append("INSTALL.txt does not say where %s goes" % dll)
        for notice in sorted(notices.values()):
            if ("licenses/" + notice).lower() not in text:
                problems.append("INSTALL.txt does not name the notice licenses/%s" % notice)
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
    print("every DLL of %s beside %s carries its notice, whole; INSTALL.txt names them all" %
          (folder, " and ".join(sorted(sys.argv[2:]))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
