#!/usr/bin/env python3
"""Holds the libraries to the list of what each may use, as README.md gives it.

Each source folder is one library. The list in README.md (the block under "Libraries and what
each may use") names, per library, its folder and the libraries it may use. This script fails
- when a library's CMakeLists.txt links other project libraries than the list gives it
  (libraries of Qt and the system, written with "::", are not in the list);
- when a source file includes a file of a library that its own library may not use;
- when a folder of sources is no library of the list, or a library of the list has no folder.

The list keeps the layers: platform/ knows nothing above it, catalogs/ only platform/, kit/ and
trees/ no catalogue and no host/, a catalogue folder neither host/ nor another catalogue.
An include is looked up beside the including file first, then from the top of the tree, as the
compiler does, so a relative "../kit/x.h" counts as kit/ too.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
LIBRARY_CALL = re.compile(r'catalog_add_library\(\s*(\S+)((?:[^)]|\n)*)\)')
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".c")
LIST_TITLE = "Libraries and what each may use"


def read_list(root):
    """{library: (folder, set of libraries it may use)} from the README block."""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = next((i for i, l in enumerate(lines) if l.startswith(LIST_TITLE)), None)
    if start is None:
        raise SystemExit('layer check: README.md has no list "%s"' % LIST_TITLE)
    rows = {}
    i = start + 1
    while i < len(lines) and not lines[i].startswith("    "):
        i += 1
    header = True
    while i < len(lines) and lines[i].startswith("    "):
        words = lines[i].split()
        i += 1
        if header:  # the column titles
            header = False
            continue
        rows[words[0]] = (words[1].rstrip("/"), set(w for w in words[2:] if w != "-"))
    return rows


def linked(root, folder):
    """The project libraries a folder's CMakeLists.txt makes its library link, and its name."""
    path = os.path.join(root, folder, "CMakeLists.txt")
    if not os.path.exists(path):
        return None, set()
    with open(path, encoding="utf-8") as f:
        m = LIBRARY_CALL.search(f.read())
    if not m:
        return None, set()
    words = m.group(2).split()
    deps = words[words.index("DEPS") + 1:] if "DEPS" in words else []
    return m.group(1), set(d for d in deps if "::" not in d)


def resolve(root, including, name, tops):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.exists(beside):
        return beside
    from_top = os.path.normpath(os.path.join(root, name))
    if os.path.exists(from_top) or name.split("/")[0] in tops:
        return from_top
    return None  # a system or Qt header


def library_of(root, path, folders):
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    best = None
    for folder, lib in folders.items():
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
            best = (folder, lib)
    return best[1] if best else None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    rows = read_list(root)
    folders = {folder: lib for lib, (folder, _) in rows.items()}
    tops = set(f.split("/")[0] for f in folders)
    faults = []

    for lib, (folder, uses) in sorted(rows.items()):
        if not os.path.isdir(os.path.join(root, folder)):
            faults.append("README.md: library %s has no folder %s/" % (lib, folder))
            continue
        for u in sorted(uses - set(rows)):
            faults.append("README.md: %s may use %s, which is no library of the list" % (lib, u))
        name, deps = linked(root, folder)
        if name != lib:
            faults.append("%s/CMakeLists.txt: builds library %s, the list says %s" % (folder, name, lib))
        elif deps != uses:
            extra, missing = sorted(deps - uses), sorted(uses - deps)
            faults.append("%s/CMakeLists.txt: links %s; the list in README.md says %s%s%s"
                          % (folder, " ".join(sorted(deps)) or "nothing", " ".join(sorted(uses)) or "nothing",
                             " (not listed: %s)" % " ".join(extra) if extra else "",
                             " (not linked: %s)" % " ".join(missing) if missing else ""))

    # Every top folder or platform/ sub-folder with a library call of its own is in the list.
    for top in sorted(os.listdir(root)):
        for folder in [top] + (["%s/%s" % (top, s) for s in sorted(os.listdir(os.path.join(root, top)))]
                               if os.path.isdir(os.path.join(root, top)) else []):
            name, _ = linked(root, folder)
            if name and folder not in folders:
                faults.append("%s/CMakeLists.txt: library %s is not in the list of README.md" % (folder, name))

    for folder, lib in sorted(folders.items()):
        may = rows[lib][1] | {lib}
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if not f.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, f)
                if library_of(root, path, folders) != lib:
                    continue  # a sub-folder that is a library of its own
                with open(path, encoding="utf-8", errors="replace") as src:
                    for number, line in enumerate(src, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, path, m.group(1), tops)
                        if target is None:
                            continue
                        into = library_of(root, target, folders)
                        if into is not None and into not in may:
                            faults.append("%s:%d: %s must not include %s (%s); it may use %s"
                                          % (os.path.relpath(path, root), number, lib, into, m.group(1),
                                             " ".join(sorted(rows[lib][1])) or "nothing else"))
    for fault in faults:
        print(fault)
    if faults:
        print("layer check: %d fault(s); the list of libraries is in README.md" % len(faults))
        return 1
    print("layer check: every library links and includes what the list in README.md gives it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
