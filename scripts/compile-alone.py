#!/usr/bin/env python3
"""Compiles every source and header file of the project on its own, syntax only.

    scripts/compile-alone.py BUILD_DIR [-j N] [FILE...]

BUILD_DIR is a configured build without unity build and without precompiled headers (the "alone"
preset; scripts/compile-alone.sh configures it). Each .cpp is compiled with its own command from
BUILD_DIR/compile_commands.json, each .h in a translation unit of its own that includes only it,
with the command of a file that includes it. A file that only compiles after another file's
includes (in a unity unit) or with the precompiled header's fails here. With FILEs, only those.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def project_files(root):
    """The project's own .cpp and .h files (tracked or new), relative to root."""
    try:
        out = subprocess.run(
            ["git", "-C", root, "ls-files", "-co", "--exclude-standard", "--", "*.cpp", "*.h"],
            check=True, capture_output=True, text=True).stdout
        files = out.split()
    except (OSError, subprocess.CalledProcessError):
        files = []
        for dirpath, dirnames, filenames in os.walk(root):
            rel = os.path.relpath(dirpath, root)
            dirnames[:] = [d for d in dirnames if not d.startswith(".") and not (rel == "." and d == "build")]
            files += [os.path.normpath(os.path.join(rel, f)) for f in filenames if f.endswith((".cpp", ".h"))]
    return sorted(f for f in files if not f.startswith("build/") and os.path.isfile(os.path.join(root, f)))


def syntax_only(args):
    """The compile command without its output, dependency file and source, checking syntax only."""
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
        elif a in ("-c", "-MD", "-MMD") or a.startswith("-Werror"):
            pass
        else:
            out.append(a)
    return out + ["-fsyntax-only", "-w"]


def include_dirs(args, directory):
    """The folders a command searches for headers."""
    dirs = []
    for i, a in enumerate(args):
        if a in ("-I", "-isystem", "-iquote") and i + 1 < len(args):
            dirs.append(args[i + 1])
        elif a.startswith("-I") and len(a) > 2:
            dirs.append(a[2:])
    return [os.path.join(directory, d) for d in dirs]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--times", action="store_true", help="print each file's processor time")
    parser.add_argument("files", nargs="*")
    opts = parser.parse_intermixed_args()

    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    build = os.path.realpath(opts.build_dir)
    with open(os.path.join(build, "compile_commands.json")) as f:
        database = json.load(f)

    # Each source's command, split into words.
    commands = {}
    for entry in database:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        args = entry.get("arguments") or shlex.split(entry["command"])
        if any("cmake_pch" in a for a in args):
            sys.exit(f"{build} uses precompiled headers: configure it with -DTQ7_PCH=OFF")
        if path.startswith(root + os.sep) and not path.startswith(build + os.sep):
            # The command less its source, which the check gives again (or a header's unit instead).
            args = [a for a in args if a != entry["file"]]
            commands.setdefault(os.path.relpath(path, root), (args, entry["directory"]))

    files = project_files(root)
    if opts.files:
        wanted = {os.path.relpath(os.path.realpath(f), root) for f in opts.files}
        missing = wanted - set(files)
        if missing:
            sys.exit("not a source or header file of the project: " + ", ".join(sorted(missing)))
    else:
        wanted = set(files)

    # Who includes which header, as the compiler finds it (the file's folder first, then its -I).
    includers = {}
    for src, (args, directory) in commands.items():
        with open(os.path.join(root, src), errors="replace") as f:
            text = f.read()
        search = [os.path.dirname(os.path.join(root, src))] + include_dirs(args, directory)
        for name in INCLUDE.findall(text):
            for d in search:
                candidate = os.path.realpath(os.path.join(d, name))
                if os.path.isfile(candidate):
                    includers.setdefault(os.path.relpath(candidate, root), []).append(src)
                    break

    # The fallback for a file no built target compiles (the fuzz targets outside the fuzz preset):
    # the program's own command, which sees the whole program and Qt.
    fallback = commands.get("app/main.cpp") or next(iter(commands.values()))

    def command_for(path):
        if path in commands:
            return commands[path]
        stem, ext = os.path.splitext(path)
        if ext == ".h":
            if stem + ".cpp" in commands:
                return commands[stem + ".cpp"]
            if path in includers:
                return commands[sorted(includers[path])[0]]
        folder = os.path.dirname(path)
        same = sorted(s for s in commands if os.path.dirname(s) == folder)
        return commands[same[0]] if same else fallback

    unit_dir = os.path.join(build, "alone")
    jobs = []
    for path in files:
        if path not in wanted:
            continue
        args, directory = command_for(path)
        words = syntax_only(args)
        if path.endswith(".cpp"):
            source = os.path.join(root, path)
        else:
            # The header alone: a unit that includes nothing else.
            source = os.path.join(unit_dir, path + ".cpp")
            os.makedirs(os.path.dirname(source), exist_ok=True)
            text = f'#include "{os.path.join(root, path)}"\n'
            if not os.path.isfile(source) or open(source).read() != text:
                with open(source, "w") as f:
                    f.write(text)
        jobs.append((path, words + [source], directory))

    def run(job):
        path, words, directory = job
        with subprocess.Popen(words, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True) as proc:
            output = proc.stdout.read()
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
        return path, proc.returncode, output, usage.ru_utime + usage.ru_stime

    failed = []
    seconds = {".cpp": 0.0, ".h": 0.0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for path, code, output, cpu in pool.map(run, jobs):
            seconds[os.path.splitext(path)[1]] += cpu
            if opts.times:
                print(f"{cpu:7.2f} s  {path}", flush=True)
            if code != 0:
                failed.append(path)
                lines = output.splitlines()
                print(f"== {path} does not compile alone:")
                print("\n".join(lines[:40]) + ("\n..." if len(lines) > 40 else ""), flush=True)
    print(f"{len(jobs) - len(failed)} of {len(jobs)} files compile alone "
          f"({seconds['.cpp']:.0f} s of processor time for the sources, {seconds['.h']:.0f} s for the headers)")
    if failed:
        print("Not alone: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
