"""Holds scripts/elf_check.py to the table of who else may write (tests/who_may_write.txt), which pqgen's test reads
too. Usage: who_may_write_test.py LIBRARY, a sound library, hardened as ours are.

Each state of the table is built in a folder that mktemp -d makes, and judged twice: a copy of LIBRARY put into the
case's PATH, as a tree of its own, and PATH as an absolute folder of a search path. Each must be refused, naming the
folder at fault, or pass, as the table says. A state that the machine cannot build is skipped, and the reason told.
Prints one line for each case that fails or is skipped, and exits with 1 if one fails."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import elf_check  # noqa: E402 # pylint: disable=wrong-import-position


def cases(table):
    """The prelude, and the cases of TABLE as (name, folder at fault or None, path, commands)."""
    prelude, found = "", []
    with open(table, encoding="utf-8") as lines:
        for line in lines:
            fields = line.split(None, 3)
            if not fields or fields[0].startswith("#"):
                continue
            if fields[0] == "prelude":
                prelude += line.split("prelude", 1)[1]
                continue
            name, verdict, path, commands = fields
            if verdict != "fine" and not verdict.startswith("refused:"):
                raise ValueError(f"{name}: the verdict is neither fine nor refused:FOLDER: {verdict}")
            found.append((name, None if verdict == "fine" else verdict.split(":", 1)[1], path, commands))
    return prelude, found


def verdicts(library, scratch, path):
    """The faults of the state in SCRATCH, for PATH: those of a copy of LIBRARY put there, as a tree, and those of
    PATH as a folder of a search path."""
    folder = os.path.join(scratch, path)
    copy = os.path.join(folder, "libproof.so")
    shutil.copyfile(library, copy)
    os.chmod(copy, 0o755)
    lying = elf_check.Check(copy, folder)
    lying.run()
    searching = elf_check.Check(library, os.path.dirname(library))
    searching.search_path("RUNPATH", os.fsencode(folder))
    return [("a library that lies there", lying.faults), ("a search path", searching.faults)]


def main(arguments):
    library = os.path.abspath(arguments[1])
    prelude, table = cases(os.path.join(os.path.dirname(os.path.abspath(__file__)), "who_may_write.txt"))
    failed = skipped = 0
    for name, refused_at, path, commands in table:
        scratch = os.path.realpath(tempfile.mkdtemp(prefix="way."))
        try:
            built = subprocess.run(["/bin/sh", "-c", prelude + commands], cwd=scratch, stderr=subprocess.PIPE,
                                   text=True, check=False)
            if built.returncode == 77:
                print(f"Skipped the case {name}: {built.stderr.strip()}", file=sys.stderr)
                skipped += 1
                continue
            if built.returncode:
                print(f"Could not build the case {name}: {built.stderr.strip()}", file=sys.stderr)
                failed += 1
                continue
            for what, faults in verdicts(library, scratch, path):
                text = "\n".join(faults)
                at = elf_check.quoted(os.fsencode(os.path.join(scratch, refused_at))) if refused_at else None
                if (at is None and faults) or (at is not None and at not in text):
                    expected = "passes" if at is None else f"is refused at {at}"
                    print(f"The case {name}, as {what}, {expected} in the table, and gets: {text or 'no fault'}",
                          file=sys.stderr)
                    failed += 1
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    print(f"{len(table) - failed - skipped} passed, {failed} failed, {skipped} skipped: the table of who else may"
          " write")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
