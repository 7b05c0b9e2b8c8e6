#!/usr/bin/env python3
"""Checks that no package reaches into another's private folder.

The packages are the top folders of the repository. A package may use another's public folders
only (below); it may not include a header through a relative path that leaves the package, add
another package's private folder to its include paths, or compile another package's source.

    check_layering.py <repository root>
"""
import pathlib
import re
import sys

PUBLIC = {
    "control/include",       # the control's interfaces, GUIDs and dispatch identifiers
    "control/registration",  # the ocx's registry entries, a portable table
    "container",             # the container that the host programs share
    "container/testing",     # their window tests' helpers
    "common",                # the COM toolkit
    "samples",               # host programs published for users, and their expected outputs
    "samples/expected",
    "tools",                 # the build's and tests' shared scripts
}
SOURCE_SUFFIXES = {".h", ".cpp", ".rc", ".in"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_DIR_PATH = re.compile(r"\$\{CMAKE_SOURCE_DIR\}/([A-Za-z0-9_./-]+)")


def package_of(path, root):
    return path.relative_to(root).parts[0]


def is_public(relative):
    return any(relative == folder or relative.startswith(folder + "/") and relative.count("/") == folder.count("/") + 1
               for folder in PUBLIC)


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    problems = []
    for path in sorted(root.rglob("*")):
        parts = path.relative_to(root).parts
        if not path.is_file() or parts[0] in ("build", ".git") or len(parts) < 2:
            continue
        package = parts[0]
        text = path.read_text(encoding="utf-8", errors="replace")
        if path.suffix in SOURCE_SUFFIXES:
            for name in INCLUDE.findall(text):
                target = (path.parent / name).resolve()
                if ".." in pathlib.PurePosixPath(name).parts and package_of(target, root) != package:
                    problems.append(f"{path.relative_to(root)}: includes {name}, in another package")
        if path.name == "CMakeLists.txt" or path.suffix == ".cmake":
            for used in SOURCE_DIR_PATH.findall(text):
                used = used.rstrip("/")
                if used.split("/")[0] == package:
                    continue
                folder = used if not pathlib.PurePosixPath(used).suffix else str(pathlib.PurePosixPath(used).parent)
                if used.endswith((".cpp", ".c")) and not is_public(folder):
                    problems.append(f"{path.relative_to(root)}: compiles {used}, a source of another package")
                elif (root / used).is_dir() and not is_public(folder) and not used.endswith("/tests"):
                    problems.append(f"{path.relative_to(root)}: uses {used}, a private folder of another package")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} crossing(s) into another package's private folder")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
