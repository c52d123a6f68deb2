#!/usr/bin/env python3
"""Runs generated programs through two brisel commands and compares everything they give back:
exit status, standard output and error, the output bytes, the listing and the make rule, and the
files of the case folder afterwards (nothing a compile read may change).

    run.py OLD NEW [--cases N] [--first SEED] [--jobs J] [--keep DIR] [--large] [--corpus DIR...]

Both commands run in the same folder, one after the other, so that the paths in their messages
agree. A case that differs is written to DIR (default ./differential-failures) as a folder that
can be run again by hand, with the two results beside it.

With --large, each generated main text starts with 64 to 65 KB of comment lines (after its
byte-order mark, if it has one), so that the command maps it rather than reading it, and the
program's lines follow as they were generated, across the end of the first piece that the command
reads or behind it.

With --corpus, the inputs of the compile fuzzer's corpora are the cases instead: each input is
MAIN%%\nA%%\nB%%\nC, the main text and the files a.inc, b.inc and sub/c.inc, written as they are
(the command reads them all as Windows-1251 bytes), compiled with a listing and a make rule.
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
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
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


CORPUS_NAMES = ["main.asm", "a.inc", "b.inc", "sub/c.inc"]


def corpus_case(path):
    with open(path, "rb") as f:
        pieces = f.read().split(b"%%\n")[:len(CORPUS_NAMES)]
    case = programs.Program(None)
    case.files = dict(zip(CORPUS_NAMES, pieces))
    case.args = ["main.asm", "-o", "out.com", "-l", "out.lst", "-M", "out.d"]
    return case


def compare(old, new, case, folder):
    results = []
    for binary in (old, new):
        prepare(folder, case)
        results.append(run_one(binary, folder, case.args, case.stdin))
    return results


MARK = b"\xef\xbb\xbf"
# Lines that the command counts and passes over: enough of them to take a source past the size
# from which it is mapped (64 KiB), and not to the size from which the heap grows in large steps
# (128 KiB). Their count varies with the case, so that the program's first lines fall across the
# end of the second piece that the command reads of a mapped source (pieces of 32 KiB, so at
# about 64 KiB) or behind it.
PADDING_LINE = b";  lines before the program, so that its source is mapped\r\n"


def enlarged(text, seed):
    mark = MARK if text.startswith(MARK) else b""
    return mark + PADDING_LINE * (1085 + seed % 16) + text[len(mark):]


def check_case(old, new, seed, folder, large):
    if seed % 50 == 49:
        text = programs.encode_case(seed)
        args, stdin, files = ["--encode", text], None, {}
        case = programs.Program(None)
        case.args, case.files = args, files
    else:
        case = programs.make_case(seed)
        if large:
            case.files["main.asm"] = enlarged(case.files["main.asm"], seed)
            if case.stdin is not None:
                case.stdin = enlarged(case.stdin, seed)
    return case, compare(old, new, case, folder)


def worker(task):
    old, new, first, count, keep, large = task
    differences = []
    with tempfile.TemporaryDirectory() as folder:
        for seed in range(first, first + count):
            case, (a, b) = check_case(old, new, seed, folder, large)
            if a != b:
                differences.append(seed)
                save(keep, seed, case, a, b)
    return count, differences


def corpus_worker(task):
    old, new, paths, keep = task
    differences = []
    with tempfile.TemporaryDirectory() as folder:
        for path in paths:
            case = corpus_case(path)
            a, b = compare(old, new, case, folder)
            if a != b:
                differences.append(path)
                save(keep, os.path.basename(path), case, a, b)
    return len(paths), differences


def save(keep, seed, case, a, b):
    where = os.path.join(keep, "case-%s" % seed)
    os.makedirs(where, exist_ok=True)
    for name, data in case.files.items():
        os.makedirs(os.path.dirname(os.path.join(where, name)), exist_ok=True)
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
    parser.add_argument("--large", action="store_true",
                        help="start each main text with comment lines past the mapping size")
    parser.add_argument("--corpus", nargs="+", metavar="DIR",
                        help="compare over the compile fuzzer's inputs in these folders")
    o = parser.parse_args()
    old, new = os.path.abspath(o.old), os.path.abspath(o.new)
    keep = os.path.abspath(o.keep)
    if o.corpus:
        paths = sorted(os.path.join(d, n) for d in o.corpus for n in os.listdir(d))
        tasks = [(old, new, paths[i:i + 200], keep) for i in range(0, len(paths), 200)]
        total, differing = 0, []
        with ProcessPoolExecutor(max_workers=o.jobs) as pool:
            for count, differences in pool.map(corpus_worker, tasks):
                total += count
                differing += differences
        print("%d corpus inputs, %d differing%s" % (
            total, len(differing), (": " + " ".join(differing[:10])) if differing else ""))
        return 1 if differing else 0
    chunk = 500
    tasks = [(old, new, s, min(chunk, o.first + o.cases - s), keep, o.large)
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
