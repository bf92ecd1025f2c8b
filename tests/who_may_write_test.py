"""Holds scripts/elf_check.py to the table of who else may write (tests/who_may_write.txt), which pqgen's test reads
too. Usage: who_may_write_test.py.

Each state of the table is built in a folder that mktemp -d makes, and judged twice: a library that lies in the case's
PATH, by who may write to it and on the way to it, and PATH as an absolute folder of a search path. Each must be
refused, naming the folder at fault, or pass, as the table says. A library cannot lie in a folder that is missing, so
a PATH that the state leaves missing is judged as a folder of a search path alone. A state that the machine cannot
build is skipped. Prints a line for each case that fails, and one for each that is skipped, with its reason; exits
with 1 if one fails."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import elf_check  # noqa: E402 # pylint: disable=wrong-import-position


def cases(table):
    """The prelude, the cleanup, and the cases of TABLE as (name, folder at fault or None, path, commands)."""
    prelude, cleanup, found = "", "", []
    with open(table, encoding="utf-8") as lines:
        for line in lines:
            fields = line.split(None, 3)
            if not fields or fields[0].startswith("#"):
                continue
            if fields[0] in ("prelude", "cleanup"):
                text = line.split(fields[0], 1)[1]
                prelude, cleanup = (prelude + text, cleanup) if fields[0] == "prelude" else (prelude, cleanup + text)
                continue
            name, verdict, path, commands = fields
            if verdict != "fine" and not verdict.startswith("refused:"):
                raise ValueError(f"{name}: the verdict is neither fine nor refused:FOLDER: {verdict}")
            found.append((name, None if verdict == "fine" else verdict.split(":", 1)[1], path, commands))
    return prelude, cleanup, found


def verdicts(prelude, scratch, path):
    """The faults of the state in SCRATCH, for PATH: those of a library that lies there, and those of PATH as a folder
    of a search path. A user who is not root puts the library into a folder that the state gave another user through
    the prelude's user namespace, whose root they are."""
    folder = os.path.join(scratch, path)
    judged = []
    if os.path.isdir(folder):
        library = os.path.join(folder, "libproof.so")
        if not os.path.lexists(library):
            subprocess.run(["/bin/sh", "-c", prelude + '{ true >"$0" && chmod 755 "$0"; } 2>/dev/null ||'
                            ' ns sh -c \'true >"$0" && chmod 755 "$0"\' "$0"', library], check=True)
        lying = elf_check.Check(library, folder)
        lying.standing(os.path.realpath(lying.file))
        judged.append(("a library that lies there", lying.faults))
    searching = elf_check.Check(os.path.join(scratch, "libneeder.so"), scratch)
    searching.search_path("RUNPATH", os.fsencode(folder))
    return judged + [("a search path", searching.faults)]


def main():
    prelude, cleanup, table = cases(os.path.join(os.path.dirname(os.path.abspath(__file__)), "who_may_write.txt"))
    failed = skipped = 0
    for name, refused_at, path, commands in table:
        scratch = os.path.realpath(tempfile.mkdtemp(prefix="way."))
        try:
            built = subprocess.run(["/bin/sh", "-c", prelude + commands], cwd=scratch, stderr=subprocess.PIPE,
                                   text=True, check=False)
            if built.returncode == 77:
                print(f"Skipped the case {name}: {built.stderr.strip()}")
                skipped += 1
                continue
            if built.returncode:
                print(f"Could not build the case {name}: {built.stderr.strip()}", file=sys.stderr)
                failed += 1
                continue
            for what, faults in verdicts(prelude, scratch, path):
                text = "\n".join(faults)
                at = elf_check.quoted(os.fsencode(os.path.join(scratch, refused_at))) if refused_at else None
                if (at is None and faults) or (at is not None and at not in text):
                    expected = "passes" if at is None else f"is refused at {at}"
                    print(f"The case {name}, as {what}, {expected} in the table, and gets: {text or 'no fault'}",
                          file=sys.stderr)
                    failed += 1
        finally:
            subprocess.run(["/bin/sh", "-c", prelude + cleanup], cwd=scratch, stderr=subprocess.DEVNULL, check=False)
            shutil.rmtree(scratch, ignore_errors=True)
    print(f"{len(table) - failed - skipped} passed, {failed} failed, {skipped} skipped: the table of who else may"
          " write")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
