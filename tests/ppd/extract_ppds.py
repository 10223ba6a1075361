#!/usr/bin/env python3
"""Extracts every PPD file of the Debian driver archives into a folder, once.

Debian's openprinting-ppds and hplip-data install no plain .ppd files: each
ships a self-extracting archive at /usr/lib/cups/driver/<package> whose
"cat" decompresses the whole archive for every file. This script loads each
archive's index with the archive's own code, decompresses the archive once
and writes every file, so the corpus tests can read them directly.

Usage: extract_ppds.py OUTPUT_DIR [PACKAGE...]
Writes OUTPUT_DIR/<package>/<path in the archive> and OUTPUT_DIR/list.txt
(one relative path a line); skips the work when list.txt already exists.
"""
import base64
import lzma
import os
import sys
import types

DRIVER_DIR = "/usr/lib/cups/driver"
DEFAULT_PACKAGES = ("openprinting-ppds", "hplip-data")


def load_archive_module(path):
    # The archive is a script without a .py name: run it as a module of its own.
    module = types.ModuleType("ppd_archive")
    module.__file__ = path
    with open(path, "rb") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module


def extract(package, output_dir):
    module = load_archive_module(os.path.join(DRIVER_DIR, package))
    index = module.load()
    archive = lzma.decompress(base64.b64decode(index.pop("ARCHIVE").encode("ascii")))
    written = []
    for key, (start, length, _uris) in sorted(index.items()):
        relative = key.split("/", 1)[1] if "/" in key else key
        target = os.path.normpath(os.path.join(output_dir, package, relative))
        if not target.startswith(os.path.join(output_dir, package) + os.sep):
            continue  # a name that would leave the output folder
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as out:
            out.write(archive[start:start + length])
        written.append(os.path.relpath(target, output_dir))
    return written


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    output_dir = os.path.abspath(sys.argv[1])
    packages = sys.argv[2:] or DEFAULT_PACKAGES
    list_path = os.path.join(output_dir, "list.txt")
    if os.path.exists(list_path):
        return
    os.makedirs(output_dir, exist_ok=True)
    files = []
    for package in packages:
        if os.path.exists(os.path.join(DRIVER_DIR, package)):
            files += extract(package, output_dir)
    with open(list_path + ".tmp", "w") as out:
        out.writelines(name + "\n" for name in files)
    os.replace(list_path + ".tmp", list_path)


if __name__ == "__main__":
    main()
