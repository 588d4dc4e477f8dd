#!/usr/bin/env python3
"""Folders of src/ depend downward only.

Each folder may include its own headers and those of the folders below it in LAYERS; an
include of a folder above it (or of one that is not listed) fails the check, naming the file
and the line. Usage: check_layers.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Top to bottom. The engine library's header (<midi_engine.h>) sits below all of them.
LAYERS = ["app", "windows", "cascade", "devices", "theme", "settings", "services", "midi"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')


def main() -> int:
    src = pathlib.Path(sys.argv[1]) / "src"
    problems = []
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())

    for folder in folders:
        if folder not in LAYERS:
            problems.append(f"src/{folder}: not in the layer list of {__file__}")

    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        own = path.relative_to(src).parts[0]
        if own not in LAYERS:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target not in LAYERS:
                problems.append(f"{path.relative_to(src.parent)}:{number}: includes unknown folder {target}/")
            elif LAYERS.index(target) < LAYERS.index(own):
                problems.append(f"{path.relative_to(src.parent)}:{number}: {own}/ includes {target}/, which is above it")

    for problem in problems:
        print(problem)
    print(f"{len(problems)} upward include(s)" if problems else "every folder depends downward only")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
