#!/usr/bin/env python3
"""bidi-ppd check over the whole extracted corpus: every file is checked,
exactly the files the fixture tallied as malformed fail, each on its line,
and nothing is written into the corpus.

Usage: check_corpus.py BIDI_PPD CORPUS_DIR
"""
import json
import os
import subprocess
import sys
import time


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    with open(os.path.join(corpus, "list.txt")) as listing:
        files = [line.rstrip("\n") for line in listing if line.strip()]
    malformed = {}
    with open(os.path.join(corpus, "expect.tsv")) as expect:
        next(expect)
        for line in expect:
            name, bad_line = line.split("\t")[:2]
            if int(bad_line):
                malformed[os.path.join(corpus, name)] = int(bad_line)
    start = time.monotonic()
    run = subprocess.run([tool, "check", "--json", corpus], stdout=subprocess.PIPE, check=False)
    wall = time.monotonic() - start
    report = json.loads(run.stdout)
    failed = {entry["file"]: entry for entry in report["failed"]}
    problems = []
    if report["files"] != len(files):
        problems.append(f"checked {report['files']} files, the corpus has {len(files)}")
    if run.returncode != (1 if malformed else 0):
        problems.append(f"exit status {run.returncode}")
    for name, bad_line in sorted(malformed.items()):
        entry = failed.pop(name, None)
        if entry is None or entry["line"] != bad_line or entry["error"] != "malformed statement":
            problems.append(f"{name}: expected malformed on line {bad_line}, got {entry}")
    problems += [f"{name}: unexpected failure {entry}" for name, entry in sorted(failed.items())]
    for folder, _, names in os.walk(corpus):
        problems += [os.path.join(folder, n) + ": written by the check" for n in names if n.upper().endswith(".PBJ")]
    print(f"{report['files']} files, {len(report['failed'])} failed, {len(report['findings'])} with "
          f"findings; wall time {wall:.1f} s on {os.cpu_count()} CPUs")
    for problem in problems[:20]:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
