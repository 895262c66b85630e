#!/usr/bin/env python3
"""Checks what the DLLs of a folder import, with the platform's own tool.

Usage: check_imports.py OBJDUMP FOLDER PLATFORM_DLL...

Reads each DLL's import table with `objdump -p` and fails unless every DLL it
names is a Windows system DLL, one of the platform's libraries given (which
the host provides), or a file of the folder itself (shipped beside it).
Names compare without case, as Windows looks them up.
"""
import os
import re
import subprocess
import sys

# The Windows system DLLs a module of this toolchain may import: the kernel,
# the C runtime (msvcrt, or the universal one through its API sets) and a few
# system libraries a C++ runtime may call.
SYSTEM = {"kernel32.dll", "msvcrt.dll", "ntdll.dll", "user32.dll", "advapi32.dll", "ucrtbase.dll"}


def imports(objdump, module):
    out = subprocess.run([objdump, "-p", module], check=True, capture_output=True, text=True).stdout
    return re.findall(r"^\s*DLL Name:\s*(\S+)", out, re.M)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    objdump, folder, platform = sys.argv[1], sys.argv[2], {p.lower() for p in sys.argv[3:]}
    shipped = {f.lower() for f in os.listdir(folder)}
    modules = sorted(f for f in os.listdir(folder) if f.lower().endswith(".dll"))
    if not modules:
        print("check_imports: no DLL in %s" % folder, file=sys.stderr)
        return 1
    bad = []
    for module in modules:
        for name in imports(objdump, os.path.join(folder, module)):
            low = name.lower()
            if low in SYSTEM or low.startswith("api-ms-win-") or low in platform or low in shipped:
                continue
            bad.append("%s imports %s" % (module, name))
    if bad:
        print("imports found neither in Windows, the platform nor %s:\n  %s" % (folder, "\n  ".join(bad)),
              file=sys.stderr)
        return 1
    print("%d DLLs of %s import only system DLLs, %s and each other" % (len(modules), folder,
                                                                     " and ".join(sorted(sys.argv[3:]))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
