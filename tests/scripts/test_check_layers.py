#!/usr/bin/env python3
"""The layer check on made-up trees: two libraries, one of them split into sub-folders."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../scripts/check-layers.py")

README = """# made up

Libraries and what each may use.

    library   folder   may use
    base      base     -
    top       top      base

Sub-folders and what each may use of their own library.

    sub-folder   may use
    top/low      -
    top/high     top/low
"""


class LayerCheck(unittest.TestCase):
    def tree(self, files, readme=README):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        files = dict(files)
        files["README.md"] = readme
        files.setdefault("base/CMakeLists.txt", "catalog_add_library(base DEPS Qt6::Core)\n")
        files.setdefault("base/b.h", "#pragma once\n")
        files.setdefault("top/CMakeLists.txt", "catalog_add_library(top RECURSE DEPS base)\n")
        files.setdefault("top/low/l.h", '#pragma once\n#include "base/b.h"\n')
        files.setdefault("top/high/h.h", '#pragma once\n#include "top/low/l.h"\n')
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def check(self, root):
        run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return run.returncode, run.stdout

    def test_cases(self):
        cases = [
            ("the layers as listed", {}, README, None),
            ("a sub-folder includes one it may not use",
             {"top/low/l.h": '#pragma once\n#include "top/high/h.h"\n#include "base/b.h"\n'}, README,
             "top/low must not include top/high"),
            ("the list has a circle", {}, README.replace("    top/low      -", "    top/low      top/high"),
             "in a circle: top/high -> top/low -> top/high"),
            ("a sub-folder the list does not name", {"top/side/s.h": "#pragma once\n"}, README,
             "top/side/ holds sources of top but is in no sub-folder of the list"),
            ("a link that no file includes", {"top/low/l.h": "#pragma once\n"}, README,
             "top links base, which none of its files includes"),
            ("a listed sub-folder that is not there", {}, README.replace("    top/high     top/low\n",
                                                                          "    top/high     top/low\n    top/gone     -\n"),
             "sub-folder top/gone/ does not exist"),
            ("tests include from tests/, a build tree is no source",
             {"tests/t.h": "#pragma once\n", "tests/top/test_t.cpp": '#include "tests/t.h"\n',
              "build/gen.cpp": '#include "tests/t.h"\n'}, README, None),
            ("a showcase includes from tests/",
             {"tests/t.h": "#pragma once\n", "showcase/s.cpp": '#include "base/b.h"\n#include "tests/t.h"\n'},
             README, "showcase/s.cpp:2: includes tests/t.h, a file of the tests"),
            ("two units of a folder include each other through their sources",
             {"base/a.h": "#pragma once\n", "base/a.cpp": '#include "base/a.h"\n#include "base/c.h"\n',
              "base/c.h": '#pragma once\n', "base/c.cpp": '#include "base/c.h"\n#include "base/a.h"\n'},
             README, "base/: the units include each other in a circle: a -> c -> a"),
            ("a circle of three units, one include relative",
             {"top/low/p.h": '#pragma once\n#include "q.h"\n', "top/low/q.h": '#pragma once\n#include "top/low/r.h"\n',
              "top/low/r.cpp": '#include "top/low/p.h"\n#include "base/b.h"\n'},
             README, "top/low/: the units include each other in a circle: p -> q -> r -> p"),
            ("units that include one way only, and a header with its source",
             {"base/a.h": "#pragma once\n", "base/a.cpp": '#include "base/a.h"\n#include "base/c.h"\n',
              "base/c.h": '#pragma once\n#include "base/b.h"\n'}, README, None),
            ("same-named units in two folders are no circle",
             {"top/low/x.h": "#pragma once\n#include \"base/b.h\"\n", "top/high/x.cpp": '#include "top/low/x.h"\n'},
             README, None),
        ]
        for name, files, readme, fault in cases:
            with self.subTest(name):
                code, out = self.check(self.tree(files, readme))
                if fault is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertNotEqual(code, 0, out)
                    self.assertIn(fault, out)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
