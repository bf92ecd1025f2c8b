#!/usr/bin/python3
"""Checks one shared library as the loader will read it, for scripts/hardening.

Usage: elf_check.py FILE NAME TREE. Prints each fault of the library FILE as "NAME: fault" and exits with 1 if there
is one. TREE is the folder that FILE was built or installed in, which its $ORIGIN entries must stay inside.

It reads the library with pyelftools, from its program headers and its dynamic segment, as the loader does, and takes
each fact from its own field: a flag from the tag of a dynamic entry, a segment from the type of a program header, a
string whole, from its offset to its NUL. The text that readelf prints holds the library's strings raw, so a string
could pass for a field: a soname "(BIND_NOW)" for the flag, a section named ".GNU_RELRO" for the segment, a line break
and a GNU_STACK line inside the name of an interpreter for a stack that is not executable. Reading the fields leaves
nothing of that text to parse.
"""

import os
import re
import stat
import sys

from elftools.common.exceptions import ELFError
from elftools.common.utils import struct_parse
from elftools.construct.core import ConstructError
from elftools.elf.elffile import ELFFile

DF_BIND_NOW = 0x8  # in DT_FLAGS
DF_1_NOW = 0x1  # in DT_FLAGS_1
PF_X = 0x1
MAX_LINKS = 40  # as many links as the kernel follows on one path

# The tags whose value names a library, each of which the loader opens as it stands if the name holds a "/". Those of
# the audit libraries may hold a list, split at ":".
NAMED_LIBRARIES = ("DT_NEEDED", "DT_FILTER", "DT_AUXILIARY", "DT_AUDIT", "DT_DEPAUDIT")
SEARCH_PATHS = ("DT_RPATH", "DT_RUNPATH")

# The names that the loader replaces inside an entry of a search path, wherever they stand, with or without braces:
# $LIB and $PLATFORM by folder names of the machine that it runs on, $ORIGIN by the library's own folder. A name
# that only begins with one of them ("$LIBS") is refused too, which errs on the safe side.
REPLACED = re.compile(rb"\$(\{(ORIGIN|LIB|PLATFORM)\}|ORIGIN|LIB|PLATFORM)")


def shown(text):
    """TEXT (bytes) with each byte outside printable ASCII, and the backslash, written as an escape."""
    escapes = {ord("\\"): "\\\\", ord("\n"): "\\n", ord("\t"): "\\t", ord("\r"): "\\r"}
    return "".join(escapes.get(b, chr(b) if 0x20 <= b < 0x7F else f"\\x{b:02x}") for b in text)


def quoted(text):
    """TEXT (bytes) quoted as the shell quotes it: '...', or $'...' with escapes where a byte lies outside printable
    ASCII, so that a message shows every byte of it and where it ends."""
    if all(0x20 <= b < 0x7F for b in text):
        return "'" + text.decode("ascii").replace("'", "'\\''") + "'"
    return "$'" + shown(text).replace("'", "\\'") + "'"


def under(path, folder):
    """Whether the absolute PATH is FOLDER or lies below it, by their names."""
    return path == folder or path.startswith(folder.rstrip(b"/") + b"/")


def walk(path, start=b"/"):
    """Follows PATH (bytes) from the folder START, a name at a time and through each link, as the kernel does; START
    is a physical path. Returns the folders looked in (each folder that a name is looked up in, in order, and last the
    folder reached if it exists: who may add a file to one of them decides what the path names), the path reached,
    with its links resolved, and whether the way enters /proc. Past a name that does not exist here, or that is no
    folder, it goes on by the names alone, as someone who may add it could make it anything. /proc stands for
    whichever process follows the path, so the walk stops where it enters /proc, and the path reached is then the
    rest of the way by its names."""
    pending = list(reversed(path.split(b"/")))
    current, beyond, looked_in, links = start, [], [], 0
    while pending:
        if under(current, b"/proc"):
            return looked_in, os.path.join(current, *beyond, *reversed(pending)), True
        name = pending.pop()
        if name in (b"", b"."):
            continue
        if name == b"..":
            if beyond:
                beyond.pop()
            else:
                current = os.path.dirname(current)
            continue
        if beyond:
            beyond.append(name)
            continue
        looked_in.append(current)
        child = os.path.join(current, name)
        try:
            mode = os.lstat(child).st_mode
            target = os.readlink(child) if stat.S_ISLNK(mode) else None
        except OSError:
            beyond.append(name)
            continue
        if target is not None and links < MAX_LINKS:
            links += 1
            if target.startswith(b"/"):
                current = b"/"
            pending.extend(reversed(target.split(b"/")))
        elif stat.S_ISDIR(mode):
            current = child
        else:
            beyond.append(name)
    reached = os.path.join(current, *beyond)
    if not beyond:
        looked_in.append(current)
    return looked_in, reached, under(reached, b"/proc")


def open_folder(folders):
    """The last of FOLDERS that a user other than its owner and root may add a file to, and its mode; None if there is
    none. That is any folder that its group or everyone may write to, whether or not it has the sticky bit, which
    keeps others from removing or renaming what is there but not from adding a file (as in a folder for temporary
    files); the mode shows what an ACL grants too."""
    for folder in reversed(folders):
        try:
            mode = stat.S_IMODE(os.stat(folder).st_mode)
        except OSError:  # gone since the walk: judged by the folders above it
            continue
        if mode & 0o022:
            return folder, mode
    return None


def dynamic_entries(elf, stream, segment):
    """The entries of the dynamic SEGMENT, each as (tag, value), up to DT_NULL as the loader reads them. Only the
    entries themselves are read: pyelftools's own objects for them would read their strings too, from a table that
    the section headers name, which the loader never reads, and as UTF-8."""
    entries, offset = [], segment["p_offset"]
    while True:
        entry = struct_parse(elf.structs.Elf_Dyn, stream, offset)
        if entry.d_tag == "DT_NULL":
            return entries
        entries.append((entry.d_tag, entry.d_val))
        offset += elf.structs.Elf_Dyn.sizeof()


class Check:
    """The faults of one library, each a line of text."""

    def __init__(self, file, tree):
        self.file = os.fsencode(file)
        self.tree = os.fsencode(os.path.realpath(tree))
        self.faults = []

    def fault(self, text):
        self.faults.append(text)

    def run(self):
        try:
            with open(self.file, "rb") as stream:
                self.check(ELFFile(stream), stream)
        except OSError as error:
            self.fault(f"cannot be read: {error.strerror}")
        except (ELFError, ConstructError, ValueError) as error:
            self.fault(f"cannot be read as a library: {error}")
        return self.faults

    def check(self, elf, stream):
        segments = list(elf.iter_segments())
        types = [segment["p_type"] for segment in segments]
        # The loader acts on the last program header of each type, and on the last entry of each tag in the dynamic
        # segment. So the check refuses a fault in any of them, but takes the flags from the last of each.
        dynamics = [segment for segment in segments if segment["p_type"] == "PT_DYNAMIC"]
        if not dynamics:
            self.fault("has no dynamic segment (PT_DYNAMIC), which the loader reads its search path and flags from")
        lazy = False
        for segment in dynamics:
            entries = dynamic_entries(elf, stream, segment)
            for tag, text in self.strings(elf, stream, entries):
                if tag in SEARCH_PATHS:
                    self.search_path(tag[3:], text)
                else:
                    self.named_library(tag[3:], text)
            last = dict(entries)
            lazy |= not ("DT_BIND_NOW" in last or last.get("DT_FLAGS", 0) & DF_BIND_NOW or
                         last.get("DT_FLAGS_1", 0) & DF_1_NOW)
        if lazy:
            self.fault("binds its symbols lazily: no dynamic entry BIND_NOW, FLAGS with BIND_NOW or FLAGS_1 with NOW")
        if "PT_GNU_RELRO" not in types:
            self.fault("has no GNU_RELRO program header, so its relocated data stays writable")
        # Without GNU_STACK, the stack is executable.
        stacks = [segment["p_flags"] for segment in segments if segment["p_type"] == "PT_GNU_STACK"]
        if not stacks:
            self.fault("has no GNU_STACK program header, so its stack is executable")
        for flags in stacks:
            if flags & PF_X:
                letters = "".join(letter for bit, letter in ((4, "R"), (2, "W"), (1, "E")) if flags & bit)
                self.fault(f"has an executable stack (GNU_STACK {letters})")

    def strings(self, elf, stream, entries):
        """The (tag, string) of each of ENTRIES, of one dynamic segment, that names a search path or a library, each
        string read whole from the string table that the segment's DT_STRTAB points to, as the loader reads it."""
        wanted = [(tag, value) for tag, value in entries if tag in SEARCH_PATHS + NAMED_LIBRARIES]
        addresses = [value for tag, value in entries if tag == "DT_STRTAB"]
        table = next(elf.address_offsets(addresses[-1]), None) if addresses else None
        if wanted and table is None:
            self.fault("has no string table (DT_STRTAB) in a loaded segment for its search path and library names")
            return []
        strings = []
        for tag, value in wanted:
            stream.seek(table + value)
            text = b""
            while b"\0" not in text:
                piece = stream.read(4096)
                if not piece:
                    break
                text += piece
            if b"\0" not in text:
                self.fault(f"has a {tag[3:]} entry that cannot be read whole: its string runs to the end of the file")
                continue
            text = text[:text.index(b"\0")]
            strings.append((tag, text))
            # A text tool, readelf or the loader's own messages, prints the string raw: a line break in it, and the
            # line after it, could pass for an entry of their own.
            if any(b < 0x20 or b == 0x7F for b in text):
                self.fault(f"has a {tag[3:]} entry that holds a control character, which text tools print raw, so"
                           f" that a part of it may pass for an entry of its own: {quoted(text)}")
        return strings

    def search_path(self, tag, path):
        """Judges each entry of the search path PATH, the value of an RPATH or RUNPATH entry.

        The loader takes each entry exactly as it stands: an empty one for the working directory, and one that does
        not begin with "/", such as " /x", as a folder below it. "${ORIGIN}", which the loader reads as "$ORIGIN", and
        an empty RUNPATH, which it reads as no folder at all, are refused too: that errs on the safe side, and no
        library of ours has either."""
        relative, faults = [], []
        head = f"{tag} [{shown(path)}]"
        for folder in path.split(b":"):
            if folder == b"$ORIGIN" or folder.startswith(b"$ORIGIN/"):
                rest = folder[len(b"$ORIGIN"):]
            elif folder.startswith(b"/"):
                rest = None
            else:
                if quoted(folder) not in relative:
                    relative.append(quoted(folder))
                continue
            if REPLACED.search(folder if rest is None else rest):
                faults.append(f"{head} has an entry in which the loader replaces $LIB, $PLATFORM or an $ORIGIN past its"
                              " start, so that the folder depends on the machine or on where the library lies:"
                              f" {quoted(folder)}")
            elif rest is None:
                faults.extend(self.absolute(head, folder))
            else:
                faults.extend(self.origin(head, folder, rest))
        if relative:
            self.fault(f"{head} has an empty or relative entry: {' '.join(relative)}")
        for fault in faults:
            self.fault(fault)

    def absolute(self, head, folder):
        """The faults of the absolute FOLDER: a folder under /proc, which is the loading process's own (/proc/self/cwd
        is its working directory), or one that others may plant a library in. Each folder on the way counts as well:
        from one that others may write to they can replace the folders below it or, on a machine where those do not
        exist yet, make them. A folder that does not exist here is judged by the folders above it."""
        looked_in, reached, proc = walk(folder)
        if proc:
            way = "" if reached == folder else f", by way of {quoted(reached)}"
            return [f"{head} has a folder under /proc, which stands for a folder of whichever process loads the library"
                    f" (/proc/self/cwd is its working directory): {quoted(folder)}{way}"]
        exposed = open_folder(looked_in)
        if not exposed:
            return []
        via, mode = exposed
        way = "" if via == folder else f", by way of {quoted(via)}"
        return [f"{head} has a folder that users other than its owner and root may add a library to: {quoted(folder)}"
                f"{way} (mode {mode:o})"]

    def origin(self, head, folder, rest):
        """The fault of FOLDER, an entry that begins with $ORIGIN, which REST follows: one that leads out of the tree.

        $ORIGIN is the library's own folder, which moves with it, so an entry below it names a folder of the tree that
        the library is installed in, wherever that is put; who may write there is the install's to decide, as it is
        for the library itself. Judging those folders where the tree lies now would judge this machine and not the
        library: the copies that the check installs lie in a folder for temporary files. So the entry must only stay
        inside the tree, by its names and through the links in the tree, on all its way: one that climbs out, even to
        come back by the tree's own name, reaches a folder that depends on where the library is put."""
        looked_in, reached, _ = walk(rest, os.path.realpath(os.path.dirname(self.file)))
        outside = [path for path in looked_in if not under(path, self.tree)]
        if under(reached, self.tree) and not outside:
            return []
        where = f"passes through {quoted(outside[0])}" if under(reached, self.tree) else f"reaches {quoted(reached)}"
        return [f"{head} has an $ORIGIN entry that leads out of {quoted(self.tree)}, the folder that the library was"
                f" built or installed in: {quoted(folder)} {where}"]

    def named_library(self, tag, names):
        """A library named with a "/" is not looked for on the search path: the loader opens it as it stands, from the
        working directory if the name is relative, and from one fixed folder if it is absolute. Each library that ours
        needs, filters or audits is named alone."""
        if b"/" not in names:
            return
        why = "the loader opens it as it stands, from the working directory if it is relative, in place of searching" \
              " for it"
        self.fault(f"{tag} [{shown(names)}] names a library by a path: {why}")


def main(arguments):
    if len(arguments) != 4:
        print(f"usage: {arguments[0]} FILE NAME TREE", file=sys.stderr)
        return 2
    file, name, tree = arguments[1:]
    faults = Check(file, tree).run()
    for fault in faults:
        print(f"{name}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
