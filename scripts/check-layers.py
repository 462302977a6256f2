#!/usr/bin/env python3
"""Holds the libraries to the list of what each may use, as README.md gives it.

Each source folder is one library. The list in README.md (the block under "Libraries and what
each may use") names, per library, its folder and the libraries it may use. This script fails
- when a library's CMakeLists.txt links other project libraries than the list gives it
  (libraries of Qt and the system, written with "::", are not in the list);
- when a source file includes a file of a library that its own library may not use;
- when a folder of sources is no library of the list, or a library of the list has no folder;
- when a library links a project library that none of its files includes (a link kept by habit);
- when a file includes from another sub-folder of its library that its sub-folder may not use;
- when a file outside tests/ (a library, a showcase, a benchmark) includes a file under tests/:
  what the tests share with the rest is a library of the list (fixtures/).
  The second list of README.md (under "Sub-folders and what each may use") names them for the
  libraries split into sub-folders (kit/, host/); it must have no circle, and every sub-folder of
  such a library that holds sources is in it;
- when the units of one folder include each other in a circle (a unit is a .h/.cpp pair; either
  file including the other unit's header counts): such units change together and belong in one
  unit, or what they share in a unit of its own.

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
SUB_TITLE = "Sub-folders and what each may use"
TESTS = "tests"


def read_block(root, title):
    """{first word: [the other words]} of the indented block under the line starting with title."""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = next((i for i, l in enumerate(lines) if l.startswith(title)), None)
    if start is None:
        raise SystemExit('layer check: README.md has no list "%s"' % title)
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
        rows[words[0].rstrip("/")] = [w.rstrip("/") for w in words[1:] if w != "-"]
    return rows


def read_list(root):
    """{library: (folder, set of libraries it may use)} from the README block."""
    return {lib: (words[0], set(words[1:])) for lib, words in read_block(root, LIST_TITLE).items()}


def circle(graph):
    """One circle of graph ({node: set of nodes}) as a list of nodes, or None."""
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def unit_circles(root, folder, tops):
    """Each circle of units inside one folder of a library, as (folder, [unit, ..., unit])."""
    found = []
    for dirpath, dirnames, files in os.walk(os.path.join(root, folder)):
        dirnames.sort()
        graph = {}
        for f in sorted(files):
            if not f.endswith(SOURCE):
                continue
            unit = os.path.splitext(f)[0]
            graph.setdefault(unit, set())
            with open(os.path.join(dirpath, f), encoding="utf-8", errors="replace") as src:
                for line in src:
                    m = INCLUDE.match(line)
                    target = m and resolve(root, os.path.join(dirpath, f), m.group(1), tops)
                    if target and os.path.dirname(target) == os.path.normpath(dirpath):
                        other = os.path.splitext(os.path.basename(target))[0]
                        if other != unit:
                            graph[unit].add(other)
        ring = circle(graph)
        if ring:
            found.append((os.path.relpath(dirpath, root).replace(os.sep, "/"), ring))
    return found


def sub_folder_of(rel, subs):
    """The listed sub-folder holding a file (path from the top): the longest one, or None."""
    best = None
    for folder in subs:
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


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
    subs = {folder: set(uses) for folder, uses in read_block(root, SUB_TITLE).items()}
    faults = []
    included = {lib: set() for lib in rows}
    split = set()  # the libraries the sub-folder list divides

    for sub, uses in sorted(subs.items()):
        if not os.path.isdir(os.path.join(root, sub)):
            faults.append("README.md: sub-folder %s/ does not exist" % sub)
            continue
        lib = library_of(root, os.path.join(root, sub, "x"), folders)
        split.add(lib)
        for u in sorted(uses):
            if u not in subs:
                faults.append("README.md: sub-folder %s may use %s, which is no sub-folder of the list" % (sub, u))
            elif library_of(root, os.path.join(root, u, "x"), folders) != lib:
                faults.append("README.md: sub-folder %s may use %s, which is in another library" % (sub, u))
    found = circle(subs)
    if found:
        faults.append("README.md: the sub-folders use each other in a circle: %s" % " -> ".join(found))
    for lib in sorted(split):
        folder = rows[lib][0]
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if any(f.endswith(SOURCE) for f in files) and sub_folder_of(rel + "/x", subs) is None:
                faults.append("README.md: %s/ holds sources of %s but is in no sub-folder of the list" % (rel, lib))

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
                        if into is not None and into != lib:
                            included[lib].add(into)
                        if into == lib and lib in split:
                            rel = os.path.relpath(path, root).replace(os.sep, "/")
                            mine = sub_folder_of(rel, subs)
                            theirs = sub_folder_of(os.path.relpath(target, root).replace(os.sep, "/"), subs)
                            if mine and theirs and theirs != mine and theirs not in subs[mine]:
                                faults.append("%s:%d: %s must not include %s (%s); it may use %s"
                                              % (rel, number, mine, theirs, m.group(1),
                                                 " ".join(sorted(subs[mine])) or "nothing else of %s" % lib))
                        if into is not None and into not in may:
                            faults.append("%s:%d: %s must not include %s (%s); it may use %s"
                                          % (os.path.relpath(path, root), number, lib, into, m.group(1),
                                             " ".join(sorted(rows[lib][1])) or "nothing else"))
    # Only the tests build on tests/; build trees and hidden folders are no sources.
    for top in sorted(os.listdir(root)):
        if top == TESTS or top.startswith((".", "build")) or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, files in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for f in sorted(files):
                if not f.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, f)
                with open(path, encoding="utf-8", errors="replace") as src:
                    for number, line in enumerate(src, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, path, m.group(1), tops | {TESTS})
                        if target and os.path.relpath(target, root).replace(os.sep, "/").startswith(TESTS + "/"):
                            faults.append("%s:%d: includes %s, a file of the tests; only tests/ builds on tests/"
                                          % (os.path.relpath(path, root), number, m.group(1)))

    for lib, (folder, _) in sorted(rows.items()):
        if os.path.isdir(os.path.join(root, folder)):
            for where, ring in unit_circles(root, folder, tops):
                faults.append("%s/: the units include each other in a circle: %s" % (where, " -> ".join(ring)))

    for lib, (folder, _) in sorted(rows.items()):
        name, deps = linked(root, folder)
        for dep in sorted(deps - included[lib]):
            if dep in rows:
                faults.append("%s/CMakeLists.txt: %s links %s, which none of its files includes"
                              % (folder, lib, dep))

    for fault in faults:
        print(fault)
    if faults:
        print("layer check: %d fault(s); the list of libraries is in README.md" % len(faults))
        return 1
    print("layer check: every library links and includes what the list in README.md gives it, "
          "every sub-folder what the second list gives it, and no units of a folder include each "
          "other in a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
