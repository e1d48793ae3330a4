#!/usr/bin/env python3
"""Compiles every source and header file of the project on its own, syntax only.

    scripts/compile-alone.py BUILD_DIR [-j N] [FILE...]

BUILD_DIR is a configured build without unity build and without precompiled headers (the "alone"
preset; scripts/compile-alone.sh configures it). Each .cpp is compiled with its own command from
BUILD_DIR/compile_commands.json, each .h in a translation unit of its own that includes only it,
with the command of a file that includes it. A file that only compiles after another file's
includes (in a unity unit) or with the precompiled header's fails here. With FILEs, only those.

With --quick nothing is compiled: each file is only preprocessed for the list of headers it reaches
on its own, and every class, struct, enum or alias of the project and every Qt class the file
names must be defined in one of them or in the file itself (a header may also declare it; a name
used only through pointers and references needs no definition). That costs a tenth of the
compilation and finds the forgotten includes; what it cannot see (a function or macro used without
its header, a name it cannot tell apart from a function) only the full check finds.

The full check records what it has seen compile alone: --record writes, for each file that did, the
Git object id of its contents to scripts/alone-checked.txt (keeping the lines of files not checked
this time whose contents are unchanged). --changed compiles only the files whose contents differ
from that record or that it does not hold, so a file changed or added since the last full check is
compiled on its own, at the cost of those files alone (what CI runs beside --quick).
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

RECORD = os.path.join("scripts", "alone-checked.txt")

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


def object_ids(root, files):
    """Git's object id of each file's contents as it is in the work tree."""
    if not files:
        return {}
    out = subprocess.run(["git", "-C", root, "hash-object", "--stdin-paths"], check=True,
                         input="\n".join(files) + "\n", capture_output=True, text=True).stdout
    return dict(zip(files, out.split()))


def read_record(root):
    """The record of files seen compiling alone: path -> object id of the contents then."""
    record = {}
    try:
        with open(os.path.join(root, RECORD)) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2 and not line.startswith("#"):
                    record[parts[1]] = parts[0]
    except FileNotFoundError:
        pass
    return record


def write_record(root, record):
    with open(os.path.join(root, RECORD), "w") as f:
        f.write("# Files seen compiling on their own (scripts/compile-alone.sh --record): the Git object id of\n"
                "# each one's contents then. scripts/compile-alone.sh --changed compiles the others.\n")
        for path in sorted(record):
            f.write(f"{record[path]} {path}\n")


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


COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
IDENTIFIER = re.compile(r'(?<![\w.>:])([A-Za-z_]\w*)')
DEFINITION = re.compile(
    r'\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)'
    r'\s*(?:final\s*)?(?::(?!:)[^;{()]*)?\{'
    r'|\benum\s+(?:class\s+|struct\s+)?([A-Za-z_]\w*)\s*(?::\s*[\w: ]+)?\{'
    r'|\busing\s+([A-Za-z_]\w*)\s*='
    r'|\btypedef\b[^;{}]*?\b([A-Za-z_]\w*)\s*;')
FORWARD = re.compile(r'\b(?:class|struct|enum(?:\s+class)?)\s+([A-Za-z_]\w*)\s*(?::\s*[\w: ]+)?;')
FUNCTION = re.compile(r'[\w>&*]\s+([A-Za-z_]\w*)\s*\([^;{}]*\)\s*(?:const\s*)?\{')
QT_NAME = re.compile(r'Q[A-Z]\w*$')


def code_of(path):
    """The file's text less its comments and literals."""
    with open(path, errors="replace") as f:
        return COMMENT_OR_LITERAL.sub(" ", f.read())


def defined_names(text):
    return {next(g for g in m.groups() if g) for m in DEFINITION.finditer(text)}


def reached_headers(words, directory):
    """The headers a unit reaches when it is compiled on its own (the preprocessor's list)."""
    words = [w for w in words if w != "-fsyntax-only"] + ["-M"]
    proc = subprocess.run(words, cwd=directory, capture_output=True, text=True)
    if proc.returncode != 0:
        return None, proc.stdout + proc.stderr
    names = proc.stdout.replace("\\\n", " ").split()[1:]
    return {os.path.realpath(os.path.join(directory, n)) for n in names}, ""


class Definitions:
    """Where each type of the project and each Qt class is defined."""

    def __init__(self, root, headers, qt_dirs):
        self.project = {}
        functions = set()
        for h in headers:
            text = code_of(os.path.join(root, h))
            for name in defined_names(text):
                self.project.setdefault(name, set()).add(os.path.realpath(os.path.join(root, h)))
            functions |= set(FUNCTION.findall(text))
        # A name that is a type in one header and a function in another is not told apart here.
        for name in functions:
            self.project.pop(name, None)
        self.qt_dirs = qt_dirs
        self.qt = {}

    def qt_header(self, name):
        """The header that defines a Qt class: the one its class header includes."""
        if name not in self.qt:
            self.qt[name] = None
            for d in self.qt_dirs:
                candidate = os.path.join(d, name)
                if os.path.isfile(candidate):
                    with open(candidate, errors="replace") as f:
                        m = re.search(r'#\s*include\s*"([^"]+)"', f.read())
                    if m:
                        self.qt[name] = os.path.realpath(os.path.join(d, m.group(1)))
                    break
        return self.qt[name]

    def homes(self, name):
        if name in self.project:
            return self.project[name]
        if QT_NAME.match(name):
            header = self.qt_header(name)
            return {header} if header else None
        return None


def declared_in(path, cache={}):
    """The classes a header declares or defines."""
    if path not in cache:
        try:
            text = code_of(path)
            cache[path] = set(FORWARD.findall(text)) | defined_names(text)
        except OSError:
            cache[path] = set()
    return cache[path]


def missing_names(path, source, reached, definitions):
    """The names the file uses whose definition it does not reach."""
    text = code_of(source)
    own = defined_names(text)
    # Functions of the file's own (a helper that happens to share a type's name).
    own |= set(FUNCTION.findall(text))
    declared_here = set(FORWARD.findall(text))
    in_source = path.endswith(".cpp")
    declared = None
    missing = set()
    for name in set(IDENTIFIER.findall(text)) - own:
        homes = definitions.homes(name)
        if not homes or homes & reached or os.path.realpath(source) in homes:
            continue
        # Named only through pointers and references or in a declaration: a declaration suffices.
        # Not so in a source for a template's argument: the template is instantiated there.
        light = True
        for m in re.finditer(r"(?<![\w.>:])" + name + r"\b", text):
            before = text[:m.start()].rstrip()
            if before.endswith(("class", "struct", "enum")):
                continue
            after = text[m.end():]
            if in_source:
                light = re.match(r"\s*(?:const\s*)?(?:[*&]|::\*)", after) and not before.endswith("<")
            else:
                # A header may hold a declared class in a smart pointer or a container too.
                light = re.match(r"\s*(?:const\s*)?(?:[*&>]|::\*)", after) or before.endswith("<")
            if not light:
                break
        # A header that declares a class itself names it as it likes (in declarations of
        # functions taking or giving it by value, too).
        if light or not in_source:
            if name in declared_here:
                continue
            if declared is None:
                declared = set().union(*(declared_in(h) for h in reached))
            if name in declared:
                continue
        missing.add(name)
    return sorted(missing)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--times", action="store_true", help="print each file's processor time")
    parser.add_argument("--quick", action="store_true",
                        help="preprocess only and look for names the file uses but reaches no definition of")
    parser.add_argument("--changed", action="store_true",
                        help="only the files whose contents differ from those recorded as compiling alone")
    parser.add_argument("--record", action="store_true",
                        help="record the files that compile alone in this run (not with --quick)")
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
    if opts.quick and opts.record:
        sys.exit("--record needs the full check: a file only preprocessed has not been seen compiling")
    ids = object_ids(root, files) if opts.changed or opts.record else {}
    record = read_record(root) if opts.changed or opts.record else {}
    if opts.changed:
        wanted = {f for f in wanted if record.get(f) != ids.get(f)}
        print(f"{len(wanted)} of {len(files)} files changed since they were seen compiling alone"
              f"{': ' + ' '.join(sorted(wanted)) if 0 < len(wanted) <= 40 else ''}", flush=True)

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

    definitions = None
    if opts.quick:
        qt_dirs = sorted({d for args, directory in commands.values() for d in include_dirs(args, directory)
                          if "/qt6/Qt" in d})
        definitions = Definitions(root, [f for f in files if f.endswith(".h")], qt_dirs)

    def check(job):
        path, words, directory = job
        reached, output = reached_headers(words, directory)
        if reached is None:
            return path, 1, output, 0.0
        missing = missing_names(path, os.path.join(root, path), reached, definitions)
        if missing:
            return path, 1, "uses " + ", ".join(missing) + " but reaches no header that defines it", 0.0
        return path, 0, "", 0.0

    def run(job):
        if opts.quick:
            return check(job)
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
                print(f"== {path} " + ("forgets an include:" if opts.quick else "does not compile alone:"))
                print("\n".join(lines[:40]) + ("\n..." if len(lines) > 40 else ""), flush=True)
    if opts.quick:
        print(f"{len(jobs) - len(failed)} of {len(jobs)} files reach a definition of every type they name")
    else:
        print(f"{len(jobs) - len(failed)} of {len(jobs)} files compile alone "
              f"({seconds['.cpp']:.0f} s of processor time for the sources, {seconds['.h']:.0f} s for the headers)")
    if opts.record:
        # Files gone drop out; a file whose contents changed since it was recorded drops out too
        # unless this run saw it compile.
        kept = {f: oid for f, oid in record.items() if ids.get(f) == oid}
        kept.update({path: ids[path] for path, _, _ in jobs if path not in failed and path in ids})
        write_record(root, kept)
        print(f"{RECORD}: {len(kept)} of {len(files)} files recorded as compiling alone")
    if failed:
        print("Not alone: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
