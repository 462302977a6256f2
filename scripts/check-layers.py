#!/usr/bin/env python3
"""Fails when a source file includes from a layer it must not know.

platform/  knows nothing above it: no kit/, trees/, host/, catalogs/ or catalogue folder.
catalogs/  the contract of the catalogues: platform/ only.
kit/, trees/  shared by the catalogues: no catalogue folder and no host/.
a catalogue folder  its own files and the shared layers: no host/, no other catalogue.
An include is looked up beside the including file first, then from the top of the tree, as the
compiler does, so a relative "../kit/x.h" counts as kit/ too.
"""
import os
import re
import sys

CATALOGUES = ("books", "video", "cd", "disks")
FORBIDDEN = {
    "platform": ("kit", "trees", "host", "catalogs") + CATALOGUES,
    "catalogs": ("kit", "trees", "host") + CATALOGUES,
    "kit": ("trees", "host") + CATALOGUES,
    "trees": ("host",) + CATALOGUES,
}
for c in CATALOGUES:
    FORBIDDEN[c] = ("host",) + tuple(o for o in CATALOGUES if o != c)

TOP_FOLDERS = set(FORBIDDEN) | {"host"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".c")


def top_folder(root, path):
    rel = os.path.relpath(path, root)
    return rel.split(os.sep)[0] if not rel.startswith("..") else None


def resolve(root, including, name):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.exists(beside):
        return beside
    from_top = os.path.normpath(os.path.join(root, name))
    if os.path.exists(from_top) or name.split("/")[0] in TOP_FOLDERS:
        return from_top
    return None  # a system or Qt header


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    for layer in FORBIDDEN:
        base = os.path.join(root, layer)
        for folder, _, files in os.walk(base):
            for f in sorted(files):
                if not f.endswith(SOURCE):
                    continue
                path = os.path.join(folder, f)
                with open(path, encoding="utf-8", errors="replace") as src:
                    for number, line in enumerate(src, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, path, m.group(1))
                        if target is None:
                            continue
                        into = top_folder(root, target)
                        if into in FORBIDDEN[layer]:
                            faults.append("%s:%d: %s/ must not include %s/ (%s)"
                                          % (os.path.relpath(path, root), number, layer, into, m.group(1)))
    for fault in faults:
        print(fault)
    if faults:
        print("layer check: %d wrong include(s)" % len(faults))
        return 1
    print("layer check: every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
