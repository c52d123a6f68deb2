#!/usr/bin/env python3
"""Runs generated programs through two brisel commands and compares everything they give back:
exit status, standard output and error, the output bytes, the listing and the make rule, and the
files of the case folder afterwards (nothing a compile read may change).

    run.py OLD NEW [--cases N] [--first SEED] [--jobs J] [--keep DIR]

Both commands run in the same folder, one after the other, so that the paths in their messages
agree. A case that differs is written to DIR (default ./differential-failures) as a folder that
can be run again by hand, with the two results beside it.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import programs  # noqa: E402

TIMEOUT = 20


def snapshot(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def prepare(folder, case):
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    for name, data in case.files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def run_one(binary, folder, args, stdin):
    try:
        done = subprocess.run([binary] + args, cwd=folder, input=stdin or b"",
                              capture_output=True, timeout=TIMEOUT)
        result = (done.returncode, done.stdout, done.stderr)
    except subprocess.TimeoutExpired:
        result = ("timeout", b"", b"")
    return result + (snapshot(folder),)


def check_case(old, new, seed, folder):
    if seed % 50 == 49:
        text = programs.encode_case(seed)
        args, stdin, files = ["--encode", text], None, {}
        case = programs.Program(None)
        case.args, case.files = args, files
    else:
        case = programs.make_case(seed)
    results = []
    for binary in (old, new):
        prepare(folder, case)
        results.append(run_one(binary, folder, case.args, case.stdin))
    return case, results


def worker(task):
    old, new, first, count, keep = task
    differences = []
    with tempfile.TemporaryDirectory() as folder:
        for seed in range(first, first + count):
            case, (a, b) = check_case(old, new, seed, folder)
            if a != b:
                differences.append(seed)
                save(keep, seed, case, a, b)
    return count, differences


def save(keep, seed, case, a, b):
    where = os.path.join(keep, "case-%d" % seed)
    os.makedirs(where, exist_ok=True)
    for name, data in case.files.items():
        with open(os.path.join(where, name), "wb") as f:
            f.write(data)
    with open(os.path.join(where, "args"), "w") as f:
        f.write(" ".join(repr(x) for x in case.args) + "\n")
    for tag, r in (("old", a), ("new", b)):
        with open(os.path.join(where, "result-" + tag), "w") as f:
            f.write("status %r\nstdout %r\nstderr %r\n" % r[:3])
            for name, data in sorted(r[3].items()):
                f.write("file %s %r\n" % (name, data))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--cases", type=int, default=1000)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--keep", default="differential-failures")
    o = parser.parse_args()
    old, new = os.path.abspath(o.old), os.path.abspath(o.new)
    keep = os.path.abspath(o.keep)
    chunk = 500
    tasks = [(old, new, s, min(chunk, o.first + o.cases - s), keep)
             for s in range(o.first, o.first + o.cases, chunk)]
    total, differing = 0, []
    with ProcessPoolExecutor(max_workers=o.jobs) as pool:
        for count, differences in pool.map(worker, tasks):
            total += count
            differing += differences
    print("%d cases from seed %d, %d differing%s" % (
        total, o.first, len(differing),
        (": " + " ".join(map(str, differing[:20])) + " (kept in %s)" % keep) if differing else ""))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
