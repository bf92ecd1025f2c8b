#!/usr/bin/python3
"""Checks executables and shared libraries as the kernel and the loader will read them, for scripts/hardening.

Usage: elf_check.py FILE NAME TREE [FILE NAME TREE]..., or elf_check.py --trees FOLDER LABEL [FOLDER LABEL]... (see
below). Prints each fault of each FILE as "NAME: fault" and exits with 1 if there is one. TREE is the folder that
FILE was built or installed in, which its $ORIGIN entries, and a link that FILE may be, must stay inside. NAME is
shown with each character that a terminal would not show as itself written out ("<0x0a>" for a line break), so that
no name can end its line and forge another.

What it judges, in each file:
- the file itself: a link is followed, and must stay in its tree and lead somewhere; the file may be written to by its
  owner alone, who is root or the builder, and so may each folder of the tree above it; no set-user-ID or
  set-group-ID bit and no file capabilities, which the kernel grants when it runs the file; and the way to it from
  the root, as the kernel follows it, through each link and the folder that holds the link: no folder on it that
  others may change what it holds in (see "who else may write" below);
- a script's first line ("#!"), as the kernel splits it: the interpreter, in the system's folders, or env and the
  program that it runs, each an absolute path on a way that others cannot change, to a file that others may not
  write to; and nothing else on the line but options on a short list, each known to load nothing and run no code
  given on the line (LINE_OPTIONS, ENV_OPTIONS), read option by option as the interpreter reads them: joined letters
  one at a time, the words of env's -S, and for perl the options that it reads on the line itself as well. A file
  to run in place of the script, and an option of an interpreter that the check does not know, are refused too;
- an ELF file's interpreter (PT_INTERP), in the system's folders as well;
- a file that is no ELF file and no script: refused where it may be run, where the loader may take it up as a
  library by a name such as libx.so.1, or where it opens it for a file of the same run; a text file named
  README.so.txt that nothing runs nor needs is no library, and is passed;
- the program headers, where the kernel and the loader take them from: a layout that the linker makes, in which
  the kernel, the loader and the check read the same headers and the same bytes (loaded segments in order, none
  over another, the program headers in the first of them, one header of each type at most, each other header
  inside a loaded segment; see Check.layout); a position-independent file (ET_DYN), no loaded segment that is both
  writable and executable or that runs past the end of the file, a stack that is not executable (GNU_STACK), and a
  GNU_RELRO that makes the dynamic table, the arrays of constructors and destructors and every slot of the global
  offset table read-only, in whole pages;
- the dynamic table, read where the loader reads it, at the address of PT_DYNAMIC in the memory that the PT_LOAD
  segments fill as the loader maps them (in order, each over those before it, in whole pages), with its strings taken
  from its string table within DT_STRSZ, in that memory too: all symbols bound at load, no text relocations, each
  library that it needs, filters or audits named alone and with nothing in the name that the loader replaces, and a
  search path (RPATH, RUNPATH) of folders inside the tree ($ORIGIN) or of absolute folders, each of which, and each
  folder on the way to it, no one but root or the builder owns or may add a file to (by the mode, or by an ACL),
  whether or not a file lies in it, down to the subfolders that the loader looks in first (tls/, glibc-hwcaps/ and
  the older hardware names);
- each file that the loader opens for a library that the file needs, filters or audits, found as the loader finds
  it: through its RUNPATH, or else its RPATH and those of the files that loaded it up to the program, with $ORIGIN,
  $LIB and $PLATFORM replaced, in the subfolders that the loader looks in first and in each folder, up to the first
  file that it takes. A file of the tree is judged as the files named on the command line are, whatever its name or
  folder (a libplug.dat, a library under CMakeFiles/), and so are the libraries that it needs in turn; a file outside
  the tree, under an absolute folder of the search path, by who may write to it.

Who else may write to a file or folder is one rule, which pqgen holds its output folder to as well, by one table of
cases (tests/who_may_write.txt): a user other than root and the builder may write where the mode lets everyone, or
a group with such a user in it, as a member of any name that the group database gives its id or as the group of
their own; where an entry of the ACL lets such a user or group write, through its mask; and where they own it, as they
may change its mode (a uid that no user has any longer counts as another's, which the next user made may get). The
mode decides, whatever flag may hold the file still for now: a folder of mode 777 that is immutable (chattr +i) is
open once root lifts the flag. On a way, a folder that others may write to lets them move what it holds away and put
their own in its place, unless it has the sticky bit and what the way takes there is root's or the builder's: a name
missing there is theirs to make. A folder where the way ends, or of the tree, counts with the sticky bit or without,
as whoever may write to it may add a file. A link that cannot be read, as one past the 40 that the kernel follows,
leads nowhere, and counts by its own status.

What it leaves to the run, as only the run can see it: a name that the program passes to dlopen (a relative one is
opened from the working directory), the environment (LD_LIBRARY_PATH, LD_PRELOAD and the rest), the system's own
files (/etc/ld.so.preload, /etc/ld.so.cache, and the libraries that the loader finds through it or in its own
folders, where it looks for each library that the search path does not hold), the search that env makes on the PATH
for a program named without a "/" ("#!/usr/bin/env bash"), and a machine whose pages are larger than 4 KiB, where the
end of GNU_RELRO is rounded down further and the segments are mapped in larger pages.

elf_check.py --trees FOLDER LABEL [FOLDER LABEL]... judges, by the same rule, what a build reads and runs: every file
and folder below each FOLDER (a source tree with its build trees, an installed copy), each named as LABEL followed by
its path there, and the way to each FOLDER; a folder that others may write to counts with the sticky bit or without,
and what a folder at fault holds is not told again. A link counts by the way to what it leads to. Then each file
outside the FOLDERs that a build tree's build.ninja, rules.ninja, CTestTestfile.cmake or cmake_install.cmake names by
its absolute path (after an option's letters too, as "-I/x"), or that ninja found the compiler to read (ninja -t
deps): the way to it, and it. The .git folder at the top of a FOLDER is left out, as the build reads nothing there.

It reads each file by ranges, as it needs them, and never whole, so that a sparse library of many GiB gets a verdict
in little memory; an ELF file with pyelftools, from its program headers, and each fact from its own field: a flag
from the tag of a dynamic entry, a segment from the type of a program header, a string whole, from its offset to its
NUL. The text that readelf prints holds the file's strings raw, so a string could pass for a field: a soname
"(BIND_NOW)" for the flag, a section named ".GNU_RELRO" for the segment, a line break and a GNU_STACK line inside the
name of an interpreter for a stack that is not executable. Reading the fields leaves nothing of that text to parse.
The section headers, which neither the kernel nor the loader reads, are never used.
"""

import functools
import grp
import itertools
import io
import os
import pwd
import re
import stat
import struct
import subprocess
import sys

from elftools.elf.elffile import ELFFile

DT = {"DT_NULL": 0, "DT_NEEDED": 1, "DT_PLTRELSZ": 2, "DT_STRTAB": 5, "DT_RELA": 7, "DT_RELASZ": 8, "DT_RELAENT": 9,
      "DT_STRSZ": 10, "DT_RPATH": 15, "DT_REL": 17, "DT_RELSZ": 18, "DT_RELENT": 19, "DT_PLTREL": 20,
      "DT_TEXTREL": 22, "DT_JMPREL": 23, "DT_BIND_NOW": 24, "DT_INIT_ARRAY": 25, "DT_FINI_ARRAY": 26,
      "DT_INIT_ARRAYSZ": 27, "DT_FINI_ARRAYSZ": 28, "DT_RUNPATH": 29, "DT_FLAGS": 30, "DT_PREINIT_ARRAY": 32,
      "DT_PREINIT_ARRAYSZ": 33, "DT_DEPAUDIT": 0x6FFFFEFB, "DT_AUDIT": 0x6FFFFEFC, "DT_FLAGS_1": 0x6FFFFFFB,
      "DT_AUXILIARY": 0x7FFFFFFD, "DT_FILTER": 0x7FFFFFFF}
TAG_NAMES = {number: name for name, number in DT.items()}
DF_TEXTREL = 0x4  # in DT_FLAGS
DF_BIND_NOW = 0x8  # in DT_FLAGS
DF_1_NOW = 0x1  # in DT_FLAGS_1
PF_X, PF_W = 0x1, 0x2
ACL_USER, ACL_GROUP_OBJ, ACL_GROUP, ACL_MASK = 0x02, 0x04, 0x08, 0x10  # tags of a POSIX ACL's entries, as stored
MAX_LINKS = 40  # as many links as the kernel follows on one path
PAGE = 4096  # the smallest page that the loader protects GNU_RELRO in
MAX_ALIGN = 1 << 21  # the largest alignment of a loaded segment that the linker makes, for pages of up to 2 MiB
# The types of program header of which the linker makes one at most.
SINGLE = ("PT_PHDR", "PT_INTERP", "PT_DYNAMIC", "PT_TLS", "PT_GNU_EH_FRAME", "PT_GNU_STACK", "PT_GNU_RELRO",
          "PT_GNU_PROPERTY")

# The relocations that fill a slot of the global offset table, by machine (e_machine): GLOB_DAT and JUMP_SLOT, and
# IRELATIVE among the relocations of the PLT (DT_JMPREL), where the linker puts those of the slots of an IFUNC. Among
# the other relocations, an IRELATIVE sets a pointer of the file's own data ("void (*hook)(void) = f;" of an IFUNC f),
# which is the file's to write. Every slot must lie in GNU_RELRO once all symbols are bound at load.
GOT_RELOCATIONS = {"EM_X86_64": ((6, 7), 37), "EM_386": ((6, 7), 42), "EM_AARCH64": ((1025, 1026), 1032),
                   "EM_ARM": ((21, 22), 160)}
CHUNK = 1 << 16  # the entries of a table read at a time, so that a table of any size takes little memory

# The tags whose value names a library, each of which the loader opens as it stands if the name holds a "/", and in
# which it replaces $ORIGIN, $LIB and $PLATFORM. Those of the audit libraries may hold a list, split at ":".
NAMED_LIBRARIES = ("DT_NEEDED", "DT_FILTER", "DT_AUXILIARY", "DT_AUDIT", "DT_DEPAUDIT")
SEARCH_PATHS = ("DT_RPATH", "DT_RUNPATH")

# The names that the loader replaces inside an entry of a search path or a library's name, wherever they stand, with
# or without braces: $LIB and $PLATFORM by folder names of the machine that it runs on, $ORIGIN by the file's own
# folder. A name that only begins with one of them ("$LIBS") is refused too, which errs on the safe side.
REPLACED = re.compile(rb"\$(\{(ORIGIN|LIB|PLATFORM)\}|ORIGIN|LIB|PLATFORM)")
# What the loader puts for $LIB and $PLATFORM, by machine, to find the files that a search path reaches: for $LIB
# the folder of Debian's loader and that of a loader built without Debian's folders, for $PLATFORM each name that
# the processor may give.
LOADER_NAMES = {"EM_X86_64": {b"LIB": (b"lib/x86_64-linux-gnu", b"lib64"),
                              b"PLATFORM": (b"x86_64", b"haswell", b"xeon_phi")},
                "EM_386": {b"LIB": (b"lib/i386-linux-gnu", b"lib"), b"PLATFORM": (b"i386", b"i486", b"i586", b"i686")},
                "EM_AARCH64": {b"LIB": (b"lib/aarch64-linux-gnu", b"lib64"), b"PLATFORM": (b"aarch64",)}}

# The folders that an interpreter may lie in: those of the system's loaders, and of the programs that run scripts.
LOADER_FOLDERS = (b"/lib", b"/lib32", b"/lib64", b"/libx32", b"/usr/lib", b"/usr/lib32", b"/usr/lib64",
                  b"/usr/libx32")
# The start of an ELF file, and the names that the loader may look for as a library of a tree: a file that ends in
# ".so" or in ".so." and a version made of numbers, as the linker's links name them (libx.so, libx.so.1.2).
ELF_MAGIC = b"\x7fELF"
LIBRARY_NAME = re.compile(rb"\.so(\.[0-9]+)*\Z")

SCRIPT_FOLDERS = (b"/bin", b"/sbin", b"/usr/bin", b"/usr/sbin")

# The options of GNU env that a "#!" line may hand it, long and each with the short option that it stands for (b""
# for those of signals, which take a value only after "="), and those of them that take a value, in the same word or
# the next. Each changes only what env hands the program that it runs; any other is refused.
ENV_OPTIONS = {b"ignore-environment": b"i", b"unset": b"u", b"split-string": b"S", b"debug": b"v",
               b"block-signal": b"", b"default-signal": b"", b"ignore-signal": b""}
VALUED = (b"u", b"S")

# The interpreters whose options the check knows, by the name of the program (sh, bash, python3.11, perl, nodejs),
# each with the options that a "#!" line may hand it: the letters that may follow a "-", alone or joined in one word,
# and the long options. Each loads nothing and runs no code given on the line, nor takes the path of the script as
# its value; any other option, any word that is no option (a file to run in place of the script), and any option of
# an interpreter that the check does not know, is refused.
INTERPRETER = re.compile(rb"(sh|dash|bash|nodejs|node|python|perl)[0-9.]*\Z")
FAMILIES = {b"dash": b"sh", b"bash": b"sh", b"nodejs": b"node"}
LINE_OPTIONS = {b"sh": (b"aCefnuvx", ()), b"python": (b"bBEIOPqsSu", ()), b"perl": (b"tTwWX", ()),
                b"node": (b"", (b"--no-deprecation", b"--no-warnings", b"--throw-deprecation",
                                b"--trace-deprecation", b"--trace-warnings"))}

# The subfolders of each folder of a search path that the loader looks in before the folder itself: each folder of
# glibc-hwcaps/, and tls/ and the older names of processors and their features, nested up to three deep
# (tls/haswell/avx512_1/x86_64). Which of the older names a loader uses depends on the processor; these are those of
# x86 and ARM processors, 64-bit and 32-bit, so that a tree copied to an older machine is judged as well.
LEGACY_SUBFOLDERS = (b"tls", b"haswell", b"xeon_phi", b"avx512_1", b"x86_64", b"i386", b"i486", b"i586", b"i686",
                     b"sse2", b"aarch64", b"asimd")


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


def controlled(text):
    """Whether TEXT holds a control character, which text tools print raw, so that what follows a line break in it
    could pass for a line of their own."""
    return any(b < 0x20 or b == 0x7F for b in text)


def under(path, folder):
    """Whether the absolute PATH is FOLDER or lies below it, by their names."""
    return path == folder or path.startswith(folder.rstrip(b"/") + b"/")


class Looked(bytes):
    """A folder that a walk looked in, by its path, with the status of the entry that it took there (ENTRY, not
    following a link; None where the name is missing), or END where the walk ended at it and took none."""

    def __new__(cls, path, entry=None, end=False):
        looked = super().__new__(cls, path)
        looked.entry, looked.end = entry, end
        return looked


def walk(path, start=b"/"):
    """Follows PATH (bytes) from the folder START, a name at a time and through each link, as the kernel does; START
    is a physical path. Returns the folders looked in (each folder that a name is looked up in, in order, and last the
    folder reached if it exists: who may add a file to one of them decides what the path names), the path reached,
    with its links resolved, and whether the way enters /proc. Each folder looked in is a Looked, which tells the
    entry that the walk took there. A link's target is taken from the folder that holds the link. Past a name that
    does not exist here, or that is no folder, it goes on by the names alone, as someone who may add it could make it
    anything. A link that cannot be read, or one past the MAX_LINKS that the kernel follows, leads nowhere: the walk
    takes the link's own status as the entry, and goes on by the names alone. /proc stands for whichever process
    follows the path, so the walk stops where it enters /proc, and the path reached is then the rest of the way by its
    names."""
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
        child = os.path.join(current, name)
        try:
            info = os.lstat(child)
        except OSError:
            looked_in.append(Looked(current))
            beyond.append(name)
            continue
        looked_in.append(Looked(current, info))
        try:
            target = os.readlink(child) if stat.S_ISLNK(info.st_mode) else None
        except OSError:  # a link that cannot be read leads nowhere, as one link too many does
            target = None
        if target is not None and links < MAX_LINKS:
            links += 1
            if target.startswith(b"/"):
                current = b"/"
            pending.extend(reversed(target.split(b"/")))
        elif stat.S_ISDIR(info.st_mode):
            current = child
        else:
            beyond.append(name)
    reached = os.path.join(current, *beyond)
    if not beyond:
        looked_in.append(Looked(current, end=True))
    return looked_in, reached, under(reached, b"/proc")


def others(user):
    """Whether USER (a user id) is one whose writes count: neither root, who may write anywhere, nor the builder."""
    return user not in (0, os.geteuid())


@functools.lru_cache(maxsize=None)
def has_others(group):
    """Whether a user other than root and the builder is in GROUP (a group id), as a member of any entry of the group
    database that holds it (two names may share one id, and getgrgid gives the first alone) or as the group of their
    own."""
    members = [member for entry in grp.getgrall() if entry.gr_gid == group for member in entry.gr_mem]
    for member in members:
        try:
            if others(pwd.getpwnam(member).pw_uid):
                return True
        except KeyError:
            return True
    return any(user.pw_gid == group and others(user.pw_uid) for user in pwd.getpwall())


def acl_writers(path):
    """The users and groups, other than the owner, root and the builder, that the access ACL of PATH lets write to
    it, as "user 65534" or "group 50": each named entry and the owning group's, through the mask, where a user other
    than root and the builder is in the group. Empty without an ACL."""
    try:
        acl = os.getxattr(path, "system.posix_acl_access", follow_symlinks=False)
        group = os.lstat(path).st_gid
    except OSError:
        return []
    if len(acl) < 4 or struct.unpack_from("<I", acl)[0] != 2:
        return []
    entries = [struct.unpack_from("<HHI", acl, offset) for offset in range(4, len(acl) - 7, 8)]
    mask = next((perm for tag, perm, _ in entries if tag == ACL_MASK), 7)
    writers = []
    for tag, perm, who in entries:
        if not perm & mask & 2:
            continue
        if tag == ACL_USER and others(who) or tag == ACL_GROUP and has_others(who):
            writers.append(f"{'user' if tag == ACL_USER else 'group'} {who}")
        elif tag == ACL_GROUP_OBJ and has_others(group):
            writers.append("the owning group")
    return writers


def has_acl(path):
    """Whether PATH has an access ACL, whose mask the mode's bits of the group then are."""
    try:
        return bool(os.getxattr(path, "system.posix_acl_access", follow_symlinks=False))
    except OSError:
        return False


def others_write(path, mode):
    """Why users other than the owner of PATH, of MODE, root and the builder, may write to it: "mode 777", with what
    its ACL grants; None if none may. Its group counts where a user other than root and the builder is in it."""
    writers = acl_writers(path)
    try:
        group_writes = mode & 0o020 and not has_acl(path) and has_others(os.lstat(path).st_gid)
    except OSError:
        group_writes = False
    if not (mode & 0o002 or group_writes or writers):
        return None
    granted = f"; its ACL lets {', '.join(writers)} write" if writers else ""
    return f"mode {mode:o}{granted}"


def open_folder(folders):
    """The last of FOLDERS that users other than its owner, root and the builder may change what it holds in, and
    why, as its mode and what its ACL grants; None if there is none. That is any folder that they may write to, by
    its mode, its group or its ACL, unless it has the sticky bit, which keeps them from removing or renaming what is
    not theirs (as in a folder for temporary files), and the entry that the way takes there (a Looked tells it) is
    root's or the builder's. A folder where the way ends, or given by its path alone, counts whether or not it has
    the sticky bit: they may add a file to it."""
    for folder in reversed(folders):
        why = open_because(folder)
        if why:
            return folder, why
    return None


def open_because(folder):
    """Why users other than its owner, root and the builder may change what FOLDER holds, as open_folder judges it;
    None if they may not."""
    try:
        mode = stat.S_IMODE(os.stat(folder).st_mode)
    except OSError:  # gone since the walk: judged by the folders above it
        return None
    why = others_write(folder, mode)
    entry = getattr(folder, "entry", None)
    if not why or getattr(folder, "end", True) or not mode & stat.S_ISVTX:
        return why
    if entry is None:
        return f"{why}, where the name that the way takes is missing, and they may make it"
    if others(entry.st_uid):
        return f"{why}, where user {entry.st_uid} owns the entry that the way takes"
    return None


def foreign_owner(paths):
    """The first of PATHS owned by a user other than root and the builder, who runs the check, and that user's id;
    None if there is none. The owner may change the mode of what is theirs, and so write to it, whatever it is now."""
    for path in paths:
        try:
            owner = os.stat(path).st_uid
        except OSError:
            continue
        if others(owner):
            return path, owner
    return None


def exposed_way(head, what, folders):
    """The fault of the way through FOLDERS to WHAT, which HEAD begins: the last folder on it that others may change
    what it holds in, or that a user other than root and the builder owns; None if there is none."""
    for via in reversed(folders):
        way = "" if via == what else f", by way of {quoted(via)}"
        why = open_because(via)
        if why:
            return f"{head} users other than its owner and root may add a file to: {quoted(what)}{way} ({why})"
        owned = foreign_owner([via])
        if owned:
            return f"{head} a user other than root and the builder owns: {quoted(what)}{way} (user {owned[1]})"
    return None


# The files of a build tree that name, by their absolute paths, what the build runs and reads besides the files of the
# trees: the build's own commands and its sources (build.ninja, and the rules that it includes, with the compiler and
# a launcher before it), and what CTest and an install run. A path may follow the letters of an option, as a folder
# of headers ("-I/x") or of the compiler's own programs ("-B/x") does, or a comma ("-Wl,-rpath,/x").
RUN_LISTS = (b"build.ninja", b"rules.ninja", b"CTestTestfile.cmake", b"cmake_install.cmake")
ABSOLUTE = re.compile(rb"(?<![^\s\"'(=:;,])(?:-[A-Za-z]+)?(/[^\s\"';:$),]+)")


def tree_writers(roots):
    """The faults, as (label, fault), of every file and folder below each of ROOTS, pairs (folder, label) of a tree
    that the build reads or runs or that an install fills: a folder that others may add a file to or replace one in,
    sticky or not, a file that they may write to, one that a user other than root and the builder owns, and the way to
    each tree from the root. A link counts by the way to what it leads to, and what it leads to outside the trees as
    what it is. Then each absolute path that a build tree's RUN_LISTS name and the headers that ninja found the
    compiler to read (ninja -t deps), outside the trees: the way to it, and it where it exists. A folder named .git
    at the top of a tree is left out: the build reads nothing there."""
    faults, outside, tops = [], {}, [os.path.realpath(os.fsencode(root)) for root, _ in roots]

    def inside(path):
        return any(under(path, top) for top in tops)

    def child(label, name):
        """The label of the entry NAME of the folder of LABEL: a label that ends in a space is followed by the path."""
        return f"{label}{'' if not label or label.endswith(' ') else '/'}{plainly(name)}"

    def judge(path, info, label):
        """Tells whether others may change PATH, of the status INFO, named LABEL, with a fault if they may."""
        count = len(faults)
        mode = stat.S_IMODE(info.st_mode)
        why = others_write(path, mode)
        if why and stat.S_ISDIR(info.st_mode):
            faults.append((label, f"is a folder that users other than its owner and root may add a file to or replace"
                                  f" one in ({why}): what the build, CTest or an install reads or runs there may be"
                                  " theirs"))
        elif why:
            faults.append((label, f"may be written to by users other than its owner ({why}): the build, CTest or an"
                                  " install would read or run what they put in it"))
        if others(info.st_uid):
            faults.append((label, f"is owned by user {info.st_uid}, neither root nor the builder, who may change it"
                                  " at will"))
        return len(faults) > count

    def way_to(path, label, head):
        looked_in, reached, _ = walk(path)
        exposed = exposed_way(head, path, [folder for folder in looked_in if not inside(folder)])
        if exposed:
            faults.append((label, exposed))
        if not inside(reached) and reached not in outside:
            outside[reached] = label

    for (_, label), top in zip(roots, tops):
        way_to(top, label.rstrip() or ".", "lies on a way that")
        pending = [(top, label)]
        while pending:
            folder, named = pending.pop()
            # What a folder at fault holds is theirs to change as well: the folder alone is told.
            if judge(folder, os.lstat(folder), named if folder != top else label.rstrip() or "."):
                continue
            with os.scandir(folder) as entries:
                for entry in entries:
                    path, shown_path = entry.path, child(named, entry.name)
                    if entry.is_dir(follow_symlinks=False):
                        if not (folder == top and entry.name == b".git"):
                            pending.append((path, shown_path))
                        continue
                    info = entry.stat(follow_symlinks=False)
                    if stat.S_ISLNK(info.st_mode):
                        way_to(path, shown_path, "leads on a way that")
                        continue
                    judge(path, info, shown_path)
                    if entry.name in RUN_LISTS:
                        with open(path, "rb") as stream:
                            for named_path in ABSOLUTE.findall(stream.read()):
                                if not inside(os.path.normpath(named_path)):
                                    outside.setdefault(os.path.normpath(named_path), shown_path)
                    if entry.name == b"build.ninja":
                        listed = subprocess.run(["ninja", "-C", folder, "-t", "deps"], capture_output=True,
                                                check=False)
                        if listed.returncode != 0:
                            why = (listed.stderr.strip().splitlines() or [b"no reason given"])[-1]
                            faults.append((shown_path, "ninja cannot list the headers that its build read, so who"
                                                       f" else may write to them is not known: {plainly(why)}"))
                        for line in listed.stdout.splitlines():
                            if line.startswith(b"    /") and not inside(line.strip()):
                                outside.setdefault(line.strip(), shown_path)
    for path, named in sorted(outside.items()):
        label = f"{named}, which names {plainly(path)}"
        looked_in, reached, _ = walk(path)
        exposed = exposed_way("reaches it on a way that", path, looked_in)
        if exposed:
            faults.append((label, exposed))
        elif os.path.exists(reached):
            judge(reached, os.stat(reached), label)
    return faults


def loader_subfolders(folder):
    """The subfolders of FOLDER, a folder of a search path, that exist and that the loader looks in before it."""
    found = []
    hwcaps = os.path.join(folder, b"glibc-hwcaps")
    if os.path.isdir(hwcaps):
        found.append(hwcaps)
        found.extend(sorted(os.path.join(hwcaps, name) for name in os.listdir(hwcaps)
                            if os.path.isdir(os.path.join(hwcaps, name))))

    def visit(path, depth):
        for name in LEGACY_SUBFOLDERS:
            child = os.path.join(path, name)
            if os.path.isdir(child):
                found.append(child)
                if depth < 3:
                    visit(child, depth + 1)

    visit(folder, 0)
    return found


def without_sections(data):
    """DATA, the start of an ELF file up to the end of its header, with no section headers: pyelftools would read
    them, and their names, as it opens the file, and neither the kernel nor the loader reads them. A file cut short
    loses them first."""
    fields = {1: (0x20, "I", 0x30), 2: (0x28, "Q", 0x3C)}.get(data[4] if len(data) > 6 else None)
    if not data.startswith(b"\x7fELF") or fields is None or len(data) < fields[2] + 4:
        return data
    offset, size, count = fields
    order = ">" if data[5] == 2 else "<"
    header = bytearray(data[:count + 4])
    struct.pack_into(order + size, header, offset, 0)
    struct.pack_into(order + "HH", header, count, 0, 0)
    return bytes(header) + data[len(header):]


class Contents:
    """The bytes of an open file, read as they are asked for: a file far larger than the memory that the check may
    take, as a sparse one, is judged by its headers and tables alone."""

    def __init__(self, stream):
        self.fd = stream.fileno()
        self.size = os.fstat(self.fd).st_size

    def read(self, offset, size):
        """The SIZE bytes at OFFSET, fewer where the file ends first."""
        parts, end = [], min(offset + size, self.size)
        while offset < end:
            part = os.pread(self.fd, end - offset, offset)
            if not part:
                break
            parts.append(part)
            offset += len(part)
        return b"".join(parts)


class Unsectioned(io.RawIOBase):
    """The Contents of an ELF file as a stream for pyelftools, without its section headers (see without_sections)."""

    def __init__(self, contents):
        super().__init__()
        self.contents, self.position = contents, 0
        self.header = without_sections(contents.read(0, 64))

    def readable(self):
        return True

    def seekable(self):
        return True

    def seek(self, offset, whence=io.SEEK_SET):
        self.position = {io.SEEK_SET: 0, io.SEEK_CUR: self.position, io.SEEK_END: self.contents.size}[whence] + offset
        return self.position

    def tell(self):
        return self.position

    def readinto(self, buffer):
        data = self.contents.read(self.position, len(buffer))
        if self.position < len(self.header):
            data = self.header[self.position:self.position + len(data)] + data[len(self.header) - self.position:]
        buffer[:len(data)] = data
        self.position += len(data)
        return len(data)


class Image:
    """The memory that the loaded segments (PT_LOAD) of a file fill, as the loader maps them: in the order of their
    program headers, each over what those before it mapped, in whole pages. A segment shows the file from the page
    that holds its start to the end of the page that holds the end of its bytes in the file, the bytes that follow them
    in that page included, and zeros from there to its end in memory, in whole pages past that page; nothing else is
    mapped. So a later segment over the page of the dynamic table shows the loader a table of its own."""

    def __init__(self, elf, contents, loads):
        self.contents = contents
        self.wide = elf.elfclass == 64
        self.order = "<" if elf.little_endian else ">"
        self.pieces = []  # (start, end, the file offset of start or None for zeros), in order, none over another
        for load in loads:
            self.map(load)

    def map(self, load):
        """Maps the segment LOAD over what is mapped, as the loader does."""
        start = load["p_vaddr"] - load["p_vaddr"] % PAGE
        held = load["p_vaddr"] + load["p_filesz"]
        end = load["p_vaddr"] + load["p_memsz"]
        pages_held = held + -held % PAGE
        if pages_held > start:
            self.place(start, pages_held, load["p_offset"] - load["p_offset"] % PAGE)
        if end > held:
            self.place(held, end + -end % PAGE if end > pages_held else end, None)

    def place(self, start, end, offset):
        """Shows the file from OFFSET (zeros if None) from START to END, over what was there."""
        kept = [(start, end, offset)]
        for piece_start, piece_end, piece_offset in self.pieces:
            if piece_start < start:
                kept.append((piece_start, min(piece_end, start), piece_offset))
            if piece_end > end:
                at = max(piece_start, end)
                kept.append((at, piece_end, None if piece_offset is None else piece_offset + at - piece_start))
        self.pieces = sorted(kept)

    def mapped(self, address, size):
        """Whether each of the SIZE bytes at ADDRESS is mapped."""
        at = address
        for start, end, _ in self.pieces:
            if start <= at < end:
                at = end
        return at >= address + size

    def read(self, address, size):
        """The SIZE bytes at ADDRESS, or None if they are not all mapped."""
        if not self.mapped(address, size):
            return None
        parts, stop = [], address + size
        for start, end, offset in self.pieces:
            low, high = max(start, address), min(end, stop)
            if low >= high:
                continue
            held = b"" if offset is None else self.contents.read(offset + low - start, high - low)
            parts.append(held + bytes(high - low - len(held)))
        return b"".join(parts)

    def string(self, address, limit):
        """The bytes at ADDRESS up to the first NUL, which must lie within LIMIT bytes, all mapped; None if it does
        not."""
        parts, at, stop = [], address, address + limit
        while at < stop:
            chunk = self.read(at, min(PAGE, stop - at))
            if chunk is None:
                return None
            end = chunk.find(b"\0")
            if end >= 0:
                return b"".join(parts) + chunk[:end]
            parts.append(chunk)
            at += len(chunk)
        return None

    def words(self, address, size, fields):
        """The entries of the table of SIZE bytes at ADDRESS, each of FIELDS words, read CHUNK entries at a time as
        they are asked for; None if the table is not all mapped."""
        layout = self.order + ("Q" if self.wide else "I") * fields
        entry = struct.calcsize(layout)
        count = size // entry
        if not self.mapped(address, count * entry):
            return None

        def entries():
            for first in range(0, count, CHUNK):
                yield from struct.iter_unpack(layout, self.read(address + first * entry,
                                                                min(CHUNK, count - first) * entry))

        return entries()


class Check:
    """The faults of one file, each a line of text. NAME is how the faults name the file; LOADED_FOR, for a file that
    the loader opens for a library that another needs, says which ("NEEDED [libx.so] of bin/p")."""

    def __init__(self, file, tree, name="", loaded_for=None):
        self.file = os.fsencode(file)
        self.tree = os.fsencode(os.path.realpath(tree))
        self.name = name
        self.loaded_for = loaded_for
        self.faults = []
        self.unloaded = None  # the names of a file that is neither run nor named as a library, and no ELF file
        self.needed = []  # (tag, name) of each library that the file needs, filters or audits, by its name alone
        self.search = {}  # the search path of each tag (DT_RPATH, DT_RUNPATH), as the loader takes it
        self.kind = None  # the class, byte order and machine of an ELF file, as its header gives them
        self.machine = None  # its machine, as pyelftools names it (EM_X86_64)
        self.prefix = None  # what NAME puts before the file's path in the tree, if it names it so
        self.line = b""  # the first line of a script, past its "#!", as the kernel reads it

    def fault(self, text):
        self.faults.append(text)

    def run(self):
        """Judges the file, and the file that it leads to if it is a link."""
        real = os.path.realpath(self.file)
        if os.path.islink(self.file):
            if not os.path.exists(real):
                self.fault(f"is a link that leads nowhere ({quoted(real)}): what the loader or the kernel would act on"
                           " is whatever is put there later")
                return self.faults
            if not under(real, self.tree):
                self.fault(f"is a link that leads out of {quoted(self.tree)}, the folder that it was built or"
                           f" installed in, to {quoted(real)}")
        if os.path.isdir(real):
            return self.faults
        kind = stat.S_IFMT(os.stat(real).st_mode)
        if kind != stat.S_IFREG:
            names = {stat.S_IFIFO: "a FIFO, whose opening waits for a writer", stat.S_IFSOCK: "a socket",
                     stat.S_IFCHR: "a character device", stat.S_IFBLK: "a block device"}
            self.fault(f"is {names.get(kind, 'no regular file')}: the loader opens and reads it as a library")
            return self.faults
        try:
            stream = open(real, "rb")  # pylint: disable=consider-using-with # closed below
        except OSError as error:
            self.standing(real)
            self.fault(f"cannot be read: {error.strerror}")
            return self.faults
        with stream:
            self.judge(real, Contents(stream))
        return self.faults

    def judge(self, real, contents):
        """Judges the regular file REAL by what it holds, CONTENTS: a script, an ELF file, or neither."""
        head = contents.read(0, 256)
        names = {os.path.basename(self.file), os.path.basename(real)}
        elf, runnable = head.startswith(ELF_MAGIC), os.stat(real).st_mode & 0o111
        if not (elf or runnable or self.loaded_for or any(LIBRARY_NAME.search(name) for name in names)):
            # No kernel runs it, and no loader takes it up in a search for a library: a text file whose name holds
            # ".so." (README.so.txt). Whether the loader opens it for a file of the run is told once all are read.
            self.unloaded = names
            return
        self.standing(real)
        if self.loaded_for and not elf:
            self.not_loadable()
        elif head.startswith(b"#!"):
            self.script(head)
        elif elf:
            self.kind = head[4:6] + head[18:20]
            try:
                self.check(ELFFile(Unsectioned(contents)), contents)
            except Exception as error:  # pylint: disable=broad-except # whatever pyelftools raises on a broken file
                self.fault(f"cannot be read as an ELF file: {type(error).__name__}: {error}")
        elif runnable:
            self.fault("may be run, but is neither an ELF file nor a script that names its interpreter (\"#!\"):"
                       " the kernel runs nothing, and a shell that is asked to run it reads it as a shell script")
        else:
            self.fault("is named as a library that the loader may look for, but is no ELF file (as a linker script"
                       " is): a program that needs it by that name fails to load")

    def not_loadable(self, loaded_for=None):
        """Tells that the file, which is no ELF file, is what the loader opens for a library, for LOADED_FOR where
        its name does not say it."""
        self.fault("is no ELF file, yet the loader opens it as a library" + (f": {loaded_for}" if loaded_for else ""))

    def standing(self, real):
        """Judges the file REAL, which the link FILE may lead to, as the kernel keeps it: who may write to it and to
        the folders of the tree above it, and what running it grants."""
        info = os.stat(real)
        mode = stat.S_IMODE(info.st_mode)
        why = others_write(real, mode)
        if why:
            self.fault(f"may be written to by users other than its owner ({why}), who could put code of their own in"
                       " it")
        owned = foreign_owner([real])
        if owned:
            self.fault(f"is owned by user {owned[1]}, neither root nor the builder, who may change it at will")
        if mode & (stat.S_ISUID | stat.S_ISGID):
            self.fault(f"has the set-user-ID or set-group-ID bit (mode {mode:o}): the kernel runs it as its owner"
                       " or group")
        try:
            if os.getxattr(real, "security.capability", follow_symlinks=False):
                self.fault("has file capabilities (security.capability), which the kernel grants when it runs it")
        except OSError:
            pass
        # The whole way from the root to the file, through each link, as the loader and the kernel open it: the
        # folders above the tree too, from which others could move the tree away and put their own in its place.
        # A folder of the tree counts whether or not it has the sticky bit, as the loader looks in it for more.
        looked_in, _, _ = walk(os.path.abspath(self.file))
        folders = [bytes(folder) if under(folder, self.tree) else folder for folder in looked_in]
        exposed = exposed_way("lies in a folder that", os.path.dirname(real), folders)
        if exposed:
            self.fault(exposed + ": they could put a file of their own in its place")

    def script(self, data):
        """Judges each file that the first line of a script has run, as the kernel reads that line and as env, where
        it is the interpreter, reads what follows it. The kernel reads the first 256 bytes, the last of them kept for
        the NUL that ends the line, and zeros past the end of a shorter file: the interpreter is the first word after
        "#!" and any spaces or tabs, up to a space, a tab or a NUL, and the rest of the line, less the spaces and tabs
        around it and up to a NUL, is one argument, which it passes before the script's own path. A line longer than
        that keeps its start, unless the interpreter's name runs to the end: the kernel then runs nothing, and a shell
        that is asked to run the script reads it as a shell script in its place, as it does one with no interpreter."""
        buffer = data[:255].ljust(255, b"\0")
        end = buffer.find(b"\n")
        start = len(buffer) - len(buffer[2:].lstrip(b" \t"))
        if end < 0 and not re.search(rb"[ \t\0]", buffer[start:]):
            self.fault("has a first line whose interpreter's name runs past the 255 bytes that the kernel reads of it,"
                       " so the kernel runs nothing, and a shell that is asked to run it reads it as a shell script")
            return
        line = buffer[start:end if end >= 0 else len(buffer)].rstrip(b" \t")
        name = re.match(rb"[^ \t\0]*", line).group()
        rest = line[len(name):]
        argument = rest.lstrip(b" \t").split(b"\0", 1)[0] if rest[:1] in (b" ", b"\t") else b""
        if not name:
            self.fault("names no interpreter after \"#!\", so the kernel runs nothing, and a shell that is asked to run"
                       " it reads it as a shell script")
            return
        self.line = line
        if controlled(argument.replace(b"\t", b" ")):
            self.fault("has a first line that holds a control character (as the carriage return of a line ended as on"
                       f" Windows), which its interpreter is handed: {quoted(argument)}")
        self.runs("names an interpreter", name, [argument] if argument else [], SCRIPT_FOLDERS)

    def runs(self, head, name, arguments, folders):
        """Judges NAME, a program that runs the script, and the ARGUMENTS that it is handed before the script's path:
        those of env, which runs a program of its own, as env reads them, and those of any other as its options."""
        reached = self.interpreter(head, name, folders)
        if reached is None:
            return
        if os.path.basename(reached) == b"env":
            self.env(arguments)
        else:
            self.handed((name, reached), arguments)

    def handed(self, names, arguments):
        """Judges the ARGUMENTS that an interpreter other than env, of NAMES (its name, and the path that it leads
        to), is handed before the script: each must be an option on its list (LINE_OPTIONS). Perl reads the options
        on the script's first line as well, as it runs the script (see perl_line)."""
        family = interpreter_family(names)
        if family is None:
            self.fault(f"names {plainly(os.path.basename(names[-1]))}, an interpreter whose reading of a script the"
                       " check does not know, which may take up files of the working folder: name sh, bash, python3,"
                       " perl or node")
        letters, long_options = LINE_OPTIONS.get(family, (b"", ()))
        words = [piece for word in arguments for piece in (word.split() if family == b"perl" else [word])]
        if family == b"perl":
            words += perl_line(self.line)
        listed = " ".join([f"-{chr(letter)}" for letter in letters] + [option.decode() for option in long_options])
        for option, word in dict.fromkeys(unlisted(words, letters, long_options)):
            within = "" if option == word else f" (in {quoted(word)})"
            self.fault(f"hands {plainly(os.path.basename(names[0]))} {quoted(option)}{within}, which is not among the"
                       " options known to load nothing and run no code given on the line: "
                       + (listed or "none, for an interpreter whose options the check does not know"))

    def env(self, words):
        """Judges the WORDS that env is handed, as GNU env reads them: its options, each of which must be on its list
        (ENV_OPTIONS; -S splits a string into words of their own, as the kernel hands one argument alone), settings
        (NAME=VALUE) and the program that it runs, with that program's own arguments. A program named without a "/"
        is looked for on the PATH, which is the run's."""
        words, i = list(words), 0
        while i < len(words):
            word = words[i]
            i += 1
            if word == b"--":
                break
            if word == b"-":
                continue
            if not word.startswith(b"-"):
                i -= 1
                break
            if word.startswith(b"--"):
                name, equals, value = word[2:].partition(b"=")
                matches = [option for option in ENV_OPTIONS if option.startswith(name)]
                option = name if name in ENV_OPTIONS else matches[0] if len(matches) == 1 else None
                letters = [ENV_OPTIONS[option]] if option else [b"?"]
            else:
                letters = [word[j:j + 1] for j in range(1, len(word))]
                value = word[2 + next((j for j, letter in enumerate(letters) if letter in VALUED), len(word)):]
                equals = bool(value)
            for letter in letters:
                if letter not in ENV_OPTIONS.values():
                    named = word if word.startswith(b"--") else b"-" + letter
                    within = "" if named == word else f" (in {quoted(word)})"
                    self.fault(f"hands env {quoted(named)}{within}, which is not among the options known to change only"
                               " what it hands the program that it runs: -i -u -v -S, and their long names and those"
                               " of signals")
                    return
                if letter not in VALUED:
                    continue
                if not equals:
                    if i == len(words):
                        self.fault(f"hands env an option without its value: {quoted(word)}")
                        return
                    value, i = words[i], i + 1
                if letter == b"S":
                    if re.search(rb"[\\'\"$#]", value):
                        self.fault("hands env -S a string with quotes, escapes, a comment or a ${NAME}, which the check"
                                   f" does not split as env does: {quoted(value)}")
                        return
                    words[i:i] = value.split()
                break
        while i < len(words) and b"=" in words[i]:
            self.fault(f"has env set {quoted(words[i])} for what it runs, which may have it run or load another file"
                       " (as PATH, LD_PRELOAD or BASH_ENV do)")
            i += 1
        if i == len(words):
            return
        program, arguments = words[i], words[i + 1:]
        if b"/" in program:
            self.runs("has env run a program", program, arguments, SCRIPT_FOLDERS)
        elif program == b"env":
            self.env(arguments)
        else:
            self.handed((program,), arguments)

    def interpreter(self, head, name, folders):
        """Judges NAME, a program that runs the file: an absolute path inside FOLDERS, by its names and through every
        link on its way, on a way that no one but root and the builder may change, to a file that no one else may
        write to. Returns the path that NAME reaches, or None if NAME has a fault."""
        if controlled(name):
            self.fault(f"{head} that holds a control character: {quoted(name)}")
            return None
        if not name.startswith(b"/"):
            self.fault(f"{head} by a relative path, which is opened from the working directory of whoever runs it:"
                       f" {quoted(name)}")
            return None
        looked_in, reached, proc = walk(name)
        if proc:
            self.fault(f"{head} under /proc, which stands for a file of whichever process runs it: {quoted(name)}")
            return None
        if not all(any(under(path, folder) for folder in folders) for path in (os.path.normpath(name), reached)):
            listed = ", ".join(folder.decode() for folder in folders)
            way = "" if reached == name else f", which leads to {quoted(reached)}"
            self.fault(f"{head} outside the system's folders ({listed}): {quoted(name)}{way}")
            return None
        exposed = exposed_way(f"{head} on a way that", name, looked_in)
        if exposed:
            self.fault(exposed)
            return None
        try:
            info = os.stat(reached)
        except OSError:  # not there: judged by the folders on its way, as whoever may make it
            return reached
        if others_write(reached, stat.S_IMODE(info.st_mode)) or info.st_uid not in (0, os.geteuid()):
            self.fault(f"{head} that a user other than root and the builder owns or may write to: {quoted(name)}"
                       f" (mode {stat.S_IMODE(info.st_mode):o}, user {info.st_uid})")
            return None
        return reached

    def check(self, elf, contents):
        """Judges the ELF file ELF, of CONTENTS, by its program headers and its dynamic table."""
        entry = 56 if elf.elfclass == 64 else 32
        if elf["e_phnum"] and elf["e_phentsize"] != entry:
            self.fault(f"has program headers of {elf['e_phentsize']} bytes each, where the kernel and the loader read"
                       f" those of {entry} bytes alone")
            return
        segments = [segment.header for segment in elf.iter_segments()]
        self.machine = elf["e_machine"]
        kind = elf["e_type"]
        if kind == "ET_EXEC":
            self.fault("is not position-independent (ET_EXEC): the kernel maps it at the same address every time")
        elif kind != "ET_DYN":
            self.fault(f"is neither an executable nor a shared library that the loader can place ({kind})")
        loads = [segment for segment in segments if segment["p_type"] == "PT_LOAD"]
        for load in loads:
            if load["p_flags"] & PF_W and load["p_flags"] & PF_X:
                self.fault(f"has a loaded segment that is both writable and executable (PT_LOAD at"
                           f" {load['p_vaddr']:#x})")
            if load["p_offset"] + load["p_filesz"] > contents.size:
                self.fault(f"has a loaded segment that runs past the end of the file (PT_LOAD at {load['p_vaddr']:#x},"
                           f" {load['p_offset'] + load['p_filesz']} bytes of {contents.size}): the loader maps what is"
                           " not there")
        self.layout(elf, segments, loads)
        image = Image(elf, contents, loads)
        # Of each type, the linker makes one program header at most, which the layout holds to; the loader acts on
        # the last.
        last = {segment["p_type"]: segment for segment in segments}
        if "PT_INTERP" in last:
            # The kernel reads the name from the file, and runs nothing where it is longer than a path may be.
            raw = contents.read(last["PT_INTERP"]["p_offset"], min(last["PT_INTERP"]["p_filesz"], 4096))
            self.interpreter("names an interpreter", raw.split(b"\0", 1)[0], LOADER_FOLDERS)
        dynamic = last.get("PT_DYNAMIC")
        entries = self.dynamic_entries(image, dynamic) if dynamic else None
        if not dynamic:
            self.fault("has no dynamic segment (PT_DYNAMIC), which the loader reads its search path and flags from")
        elif entries is not None:
            for tag, text in self.strings(image, entries):
                if tag in SEARCH_PATHS:
                    self.search_path(tag[3:], text)
                    self.search[tag] = text
                else:
                    self.named_library(tag[3:], text)
            # The loader acts on the last entry of each tag; a fault in any of them is refused.
            flags = dict(entries)
            if not (DT["DT_BIND_NOW"] in flags or flags.get(DT["DT_FLAGS"], 0) & DF_BIND_NOW or
                    flags.get(DT["DT_FLAGS_1"], 0) & DF_1_NOW):
                self.fault("binds its symbols lazily: no dynamic entry BIND_NOW, FLAGS with BIND_NOW or FLAGS_1 with"
                           " NOW")
            if DT["DT_TEXTREL"] in flags:
                self.fault("has text relocations (TEXTREL): the loader writes to its code, which is then writable")
            if any(tag == DT["DT_FLAGS"] and value & DF_TEXTREL for tag, value in entries):
                self.fault("has text relocations (FLAGS with TEXTREL): the loader writes to its code, which is then"
                           " writable")
        if "PT_GNU_RELRO" not in last:
            self.fault("has no GNU_RELRO program header, so its relocated data stays writable")
        else:
            self.relro(elf, image, last["PT_GNU_RELRO"], dynamic, entries or [])
        # Without GNU_STACK, the stack is executable.
        if "PT_GNU_STACK" not in last:
            self.fault("has no GNU_STACK program header, so its stack is executable")
        elif last["PT_GNU_STACK"]["p_flags"] & PF_X:
            flags = last["PT_GNU_STACK"]["p_flags"]
            letters = "".join(letter for bit, letter in ((4, "R"), (2, "W"), (1, "E")) if flags & bit)
            self.fault(f"has an executable stack (GNU_STACK {letters})")

    def layout(self, elf, segments, loads):
        """Judges the program headers against the layouts that the linker makes, in which the kernel, the loader and
        the check read the same headers and the same bytes: the loaded segments in order, by their offsets and by
        their addresses, none over another in the file nor in the pages of memory that it is mapped in, each no
        larger in the file than in memory, with an alignment that is a power of two from a page to MAX_ALIGN and
        that its offset and its address agree in; the program headers in the first of them, where e_phoff says and
        PT_PHDR, if there is one, says too, as the loader of a program reads them in memory (where AT_PHDR points)
        and the kernel and the check read them in the file; PT_PHDR and PT_INTERP before the loaded segments; at
        most one header of each type of SINGLE; and each other header that holds anything inside one loaded segment,
        at the same place in the file as in memory (of PT_TLS, its bytes in the file alone: the rest takes no room)."""
        fault = self.layout_fault
        for before, load in zip([None] + loads, loads):
            align, at = load["p_align"], f"PT_LOAD at {load['p_vaddr']:#x}"
            if align & (align - 1) or not PAGE <= align <= MAX_ALIGN or (load["p_vaddr"] - load["p_offset"]) % align:
                fault(f"{at} has an alignment of {align:#x}, which is not a power of two from {PAGE:#x} to"
                      f" {MAX_ALIGN:#x} in which its offset and its address agree")
            if load["p_filesz"] > load["p_memsz"]:
                fault(f"{at} is larger in the file than in memory")
            if before is not None:
                end = before["p_vaddr"] + before["p_memsz"]
                if (load["p_offset"] < before["p_offset"] + before["p_filesz"] or
                        load["p_vaddr"] - load["p_vaddr"] % PAGE < end + -end % PAGE):
                    fault(f"{at} lies before the end of the PT_LOAD at {before['p_vaddr']:#x}, in the file or in the"
                          " pages of memory, which it is mapped over or out of order with")
        size, offset = elf["e_phnum"] * elf["e_phentsize"], elf["e_phoff"]
        first = loads[0] if loads else None
        if size and (first is None or not first["p_offset"] <= offset <= offset + size <= first["p_offset"] +
                     first["p_filesz"]):
            fault(f"its program headers ({size} bytes at {offset:#x}) lie outside the first PT_LOAD, where the loader"
                  " of a program reads them in memory")
        elif size:
            address = first["p_vaddr"] + offset - first["p_offset"]
            for phdr in (segment for segment in segments if segment["p_type"] == "PT_PHDR"):
                if (phdr["p_offset"], phdr["p_vaddr"], phdr["p_filesz"], phdr["p_memsz"]) != (offset, address, size,
                                                                                                 size):
                    fault(f"PT_PHDR ({phdr['p_memsz']} bytes at {phdr['p_vaddr']:#x}) is not where the first PT_LOAD"
                          f" maps the program headers ({size} bytes at {address:#x})")
        start = next((i for i, segment in enumerate(segments) if segment["p_type"] == "PT_LOAD"), len(segments))
        for segment in segments[start:]:
            if segment["p_type"] in ("PT_PHDR", "PT_INTERP"):
                fault(f"{segment['p_type']} comes after a PT_LOAD")
        for kind in SINGLE:
            count = sum(segment["p_type"] == kind for segment in segments)
            if count > 1:
                fault(f"it has {count} program headers of type {kind[3:]}")
        for segment in segments:
            if segment["p_type"] == "PT_LOAD" or not segment["p_filesz"] and not segment["p_memsz"]:
                continue
            memory = segment["p_filesz"] if segment["p_type"] == "PT_TLS" else segment["p_memsz"]
            if not any(load["p_offset"] <= segment["p_offset"] and load["p_vaddr"] <= segment["p_vaddr"] and
                       segment["p_offset"] - load["p_offset"] == segment["p_vaddr"] - load["p_vaddr"] and
                       segment["p_filesz"] <= load["p_filesz"] - (segment["p_offset"] - load["p_offset"]) and
                       memory <= load["p_memsz"] - (segment["p_vaddr"] - load["p_vaddr"]) for load in loads):
                kind = segment["p_type"]
                fault(f"{kind[3:] if isinstance(kind, str) else f'the program header of type {kind:#x}'} at"
                      f" {segment['p_vaddr']:#x} lies in no PT_LOAD, at the same place in the file as in memory")

    def layout_fault(self, text):
        """Tells a fault of the layout of the program headers."""
        self.fault(f"has a layout that the linker does not make, in which the loader may read other than the check:"
                   f" {text}")

    def dynamic_entries(self, image, segment):
        """The entries of the dynamic table of SEGMENT, each as (tag, value), up to DT_NULL, read at the address of
        the segment in the memory that the loaded segments fill, as the loader reads them: the file offset of
        PT_DYNAMIC may point elsewhere, and a later segment may map other bytes over those of an earlier one. None,
        with a fault, if the table is not mapped up to its end."""
        size = 16 if image.wide else 8
        entries, address = [], segment["p_vaddr"]
        while True:
            entry = image.words(address, size, 2)
            if entry is None:
                where = "lies in no loaded segment" if not entries else "runs out of its loaded segment before its end"
                self.fault(f"has a dynamic table (PT_DYNAMIC at {segment['p_vaddr']:#x}) that {where}")
                return None
            tag, value = next(entry)
            if tag == DT["DT_NULL"]:
                return entries
            entries.append((tag, value))
            address += size

    def strings(self, image, entries):
        """The (tag, string) of each of ENTRIES, of one dynamic table, that names a search path or a library, each
        string read whole from the string table that DT_STRTAB and DT_STRSZ give, as the loader reads it."""
        wanted = [(TAG_NAMES[tag], value) for tag, value in entries
                  if TAG_NAMES.get(tag) in SEARCH_PATHS + NAMED_LIBRARIES]
        last = dict(entries)
        if not wanted:
            return []
        table, size = last.get(DT["DT_STRTAB"]), last.get(DT["DT_STRSZ"])
        if table is None or size is None or not image.mapped(table, size):
            self.fault("has no string table (DT_STRTAB and DT_STRSZ) in a loaded segment for its search path and"
                       " library names")
            return []
        strings = []
        for tag, value in wanted:
            text = image.string(table + value, size - value) if value < size else None
            if text is None:
                self.fault(f"has a {tag[3:]} entry that cannot be read whole: it does not end inside its string table"
                           f" ({size} bytes, DT_STRSZ), from offset {value}")
                continue
            strings.append((tag, text))
            # A text tool, readelf or the loader's own messages, prints the string raw: a line break in it, and the
            # line after it, could pass for an entry of their own.
            if controlled(text):
                self.fault(f"has a {tag[3:]} entry that holds a control character, which text tools print raw, so"
                           f" that a part of it may pass for an entry of its own: {quoted(text)}")
        return strings

    def relro(self, elf, image, relro, dynamic, entries):
        """Judges GNU_RELRO against what the loader must make read-only once it has bound every symbol: the dynamic
        table, the arrays of constructors and destructors, and each slot of the global offset table. The loader
        protects the whole pages from its start, rounded down, to its end, rounded down too, so a part of a page at
        its end stays writable."""
        start = relro["p_vaddr"] - relro["p_vaddr"] % PAGE
        end = relro["p_vaddr"] + relro["p_memsz"]
        end -= end % PAGE
        if end <= start:
            self.fault(f"has a GNU_RELRO that covers no whole page ({relro['p_memsz']} bytes at {relro['p_vaddr']:#x}),"
                       " so the loader makes nothing read-only")
            return
        needed = [(f"the dynamic table at {dynamic['p_vaddr']:#x}", dynamic["p_vaddr"], dynamic["p_memsz"])
                  for dynamic in [dynamic] if dynamic]
        last, word = dict(entries), 8 if image.wide else 4
        for array in ("INIT_ARRAY", "FINI_ARRAY", "PREINIT_ARRAY"):
            if DT[f"DT_{array}"] in last:
                needed.append((f"{array} at {last[DT[f'DT_{array}']]:#x}", last[DT[f"DT_{array}"]],
                               last.get(DT[f"DT_{array}SZ"], 0)))
        for address in self.got_slots(image, last, GOT_RELOCATIONS.get(elf["e_machine"], ((), None))):
            needed.append((f"the offset table's slot at {address:#x}", address, word))
        left = [what for what, address, size in needed if address < start or address + size > end]
        if left:
            more = f" and {len(left) - 3} more" if len(left) > 3 else ""
            self.fault("has a GNU_RELRO that leaves writable what the loader must make read-only:"
                       f" {', '.join(left[:3])}{more} (read-only: {start:#x} to {end:#x})")

    def got_slots(self, image, last, slots):
        """The addresses of the slots of the offset table that the relocations fill, in the tables that LAST, a
        dynamic table's last entry of each tag, names. SLOTS are the types of the relocations of a slot and that of
        IRELATIVE, which fills one among the relocations of the PLT alone (see GOT_RELOCATIONS)."""
        tables = [("RELA", last.get(DT["DT_RELA"]), last.get(DT["DT_RELASZ"], 0), 3),
                  ("REL", last.get(DT["DT_REL"]), last.get(DT["DT_RELSZ"], 0), 2)]
        if DT["DT_JMPREL"] in last:
            fields = 3 if last.get(DT["DT_PLTREL"]) == DT["DT_RELA"] else 2
            tables.append(("JMPREL", last[DT["DT_JMPREL"]], last.get(DT["DT_PLTRELSZ"], 0), fields))
        addresses, (kinds, irelative) = [], slots
        for name, address, size, fields in tables:
            if address is None or not size:
                continue
            relocations = image.words(address, size, fields)
            if relocations is None:
                self.fault(f"has relocations ({name} at {address:#x}, {size} bytes) that lie in no loaded segment")
                continue
            filled = kinds + (irelative,) if name == "JMPREL" else kinds
            for relocation in relocations:
                kind = relocation[1] & (0xFFFFFFFF if image.wide else 0xFF)
                if kind in filled:
                    addresses.append(relocation[0])
        return addresses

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
        exposed = exposed_way(f"{head} has a folder that", folder, looked_in)
        if exposed:
            return [exposed.replace(" a file to:", " a library to:")]
        return self.subfolders(head, reached, looked_in)

    def origin(self, head, folder, rest):
        """The fault of FOLDER, an entry that begins with $ORIGIN, which REST follows: one that leads out of the tree,
        or that reaches a folder that someone else may plant a library in.

        $ORIGIN is the library's own folder, which moves with it, so an entry below it names a folder of the tree that
        the library is installed in, wherever that is put. So the entry must stay inside the tree, by its names and
        through the links in the tree, on all its way: one that climbs out, even to come back by the tree's own name,
        reaches a folder that depends on where the library is put. For a library, the loader takes $ORIGIN from the
        path that it opened, a link's own folder; for a program, from the file that the link leads to: both are
        judged. Inside the tree, each folder that the loader looks in on the way, whether or not a file of the tree
        lies in it, down to the last one that exists when the rest of the entry does not (whoever may write there may
        make the rest), must be root's or the builder's and no one else's to add a file to, as must the subfolders
        that the loader looks in first: an empty lib/ of mode 777 beside bin/, or an override/ ahead of the library's
        own folder, is where someone else's library would be found first."""
        for start in self.origins():
            looked_in, reached, _ = walk(rest, start)
            outside = [path for path in looked_in if not under(path, self.tree)]
            if not under(reached, self.tree) or outside:
                where = (f"passes through {quoted(outside[0])}" if under(reached, self.tree)
                         else f"reaches {quoted(reached)}")
                return [f"{head} has an $ORIGIN entry that leads out of {quoted(self.tree)}, the folder that the"
                        f" library was built or installed in: {quoted(folder)} {where}"]
            exposed = exposed_way(f"{head} has a folder that", folder, looked_in)
            if exposed:
                return [exposed.replace(" a file to:", " a library to:")]
            faults = self.subfolders(head, reached, looked_in)
            if faults:
                return faults
        return []

    def origins(self):
        """The folders that the loader may put for $ORIGIN in the file's search path: the folder of the path that it
        opened, for a library, and that of the file that a link leads to, for a program, each as a physical path."""
        return sorted({os.path.realpath(os.path.dirname(self.file)), os.path.dirname(os.path.realpath(self.file))})

    def library_folders(self, inherited):
        """The folders that the loader looks in, in order, for a library that the file needs, when the files that
        loaded it, up to the program, pass it INHERITED (the folders of their RPATH); and the folders that it passes
        on in turn to the libraries that it loads. A file with a RUNPATH is searched through it alone, and the loader
        reads no RPATH of it; one without is searched through its RPATH and then INHERITED."""
        names = LOADER_NAMES.get(self.machine, {})
        runpath = self.search.get("DT_RUNPATH")
        rpath = [] if runpath is not None else search_folders(self.search.get("DT_RPATH", b""), self.origins(), names)
        passed = tuple(dict.fromkeys(rpath + list(inherited)))
        folders = list(passed) if runpath is None else search_folders(runpath, self.origins(), names)
        return folders, passed

    def subfolders(self, head, folder, looked_in):
        """The fault of the first subfolder of FOLDER that the loader looks in before it, and that others may add a
        library to or that is neither root's nor the builder's; LOOKED_IN are the folders on the way to FOLDER, which
        are judged already."""
        for subfolder in loader_subfolders(folder):
            way, _, _ = walk(os.path.relpath(subfolder, folder), folder)
            exposed = exposed_way(f"{head} has a folder whose subfolder, which the loader looks in first,",
                                  subfolder, [path for path in way if path not in looked_in])
            if exposed:
                return [exposed.replace(" a file to:", " a library to:")]
        return []

    def named_library(self, tag, names):
        """A library named with a "/" is not looked for on the search path: the loader opens it as it stands, from the
        working directory if the name is relative, and from one fixed folder if it is absolute. In a name without
        one, it still replaces $ORIGIN, $LIB and $PLATFORM: "$ORIGIN-x.so" is a file beside the folder of the file
        that needs it. Each library that ours needs, filters or audits is named alone, as it stands."""
        if b"/" in names:
            why = "the loader opens it as it stands, from the working directory if it is relative, in place of" \
                  " searching for it"
            self.fault(f"{tag} [{shown(names)}] names a library by a path: {why}")
        elif REPLACED.search(names):
            self.fault(f"{tag} [{shown(names)}] names a library with $ORIGIN, $LIB or $PLATFORM in it, which the"
                       " loader replaces by a folder, so that the name becomes a path")
        else:
            self.needed.extend((tag, name) for name in names.split(b":"))


def interpreter_family(names):
    """Which of the interpreters whose options the check knows NAMES (a program's name, and the path that it leads
    to) name, as b"sh", b"python", b"perl" or b"node", where all of them name the same; None where they do not."""
    families = set()
    for name in names:
        match = INTERPRETER.match(os.path.basename(name))
        families.add(match and FAMILIES.get(match.group(1), match.group(1)))
    return families.pop() if len(families) == 1 else None


def unlisted(words, letters, long_options):
    """Each of WORDS that is not an option on the list of LETTERS and LONG_OPTIONS, as (option, word): a long option
    whole, the first letter of a word that is not on the list ("-c" of "-Pcexec(...)", as the letters before it may
    be joined to it and those after it are its value), and a word that is no option, or "-" alone, whole."""
    for word in words:
        if word.startswith(b"--"):
            if word not in long_options:
                yield word, word
        elif word.startswith(b"-") and len(word) > 1:
            letter = next((word[j:j + 1] for j in range(1, len(word)) if word[j] not in letters), None)
            if letter is not None:
                yield b"-" + letter, word
        else:
            yield word, word


def perl_line(line):
    """The options that perl reads on LINE, the first line of the script that it runs, past the "#!", as it reads its
    own: the words that begin with "-" after the first word that holds "perl -", or else "perl"."""
    at = line.find(b"perl -")
    at = line.find(b"perl") if at < 0 else at
    words = [] if at < 0 else re.sub(rb"\A[^ \t]*", b"", line[at:]).split()
    return list(itertools.takewhile(lambda word: word.startswith(b"-"), words))


def replaced(entry, name, values):
    """ENTRY, of a search path, with each $NAME or ${NAME} in it replaced by each of VALUES in turn, as the loader
    replaces them: a name that goes on ("$ORIGINAL") is no $ORIGIN."""
    pattern = re.compile(rb"\$(\{" + name + rb"\}|" + name + rb"(?![A-Za-z0-9_]))")
    if not pattern.search(entry):
        return [entry]
    return [pattern.sub(lambda _, value=value: value, entry) for value in values]


def search_folders(path, origins, names):
    """The folders that PATH, a search path, names, in order, each as the walk from the root reaches it: $ORIGIN
    replaced by each of ORIGINS, and $LIB and $PLATFORM by each of what NAMES gives for them (LOADER_NAMES). An entry
    that stays relative, which the working directory of the run decides, and one under /proc, which the process that
    loads the file decides, name none here: the check refuses both."""
    folders = []
    for entry in path.split(b":") if path else []:
        texts = [entry]
        for name, values in ((b"ORIGIN", origins), (b"LIB", names.get(b"LIB", ())),
                             (b"PLATFORM", names.get(b"PLATFORM", ()))):
            texts = [text for before in texts for text in replaced(before, name, values)]
        for text in texts:
            if text.startswith(b"/"):
                _, reached, proc = walk(text)
                if not proc and reached not in folders:
                    folders.append(reached)
    return folders


def passed_over(path, kind):
    """Whether the loader, looking for a library of a file of KIND (Check.kind), passes over the file at PATH and
    looks on: where nothing is there to open, and for an ELF file of another class, byte order or machine. Any other
    file ends its search, as the library or as an error; one that is no regular file is not opened here, as opening a
    FIFO waits for a writer."""
    try:
        if not stat.S_ISREG(os.stat(path).st_mode):
            return False
        with open(path, "rb") as stream:
            header = stream.read(20)
    except OSError:
        return True
    return header.startswith(ELF_MAGIC) and header[4:6] + header[18:20] != kind


def library_files(folders, name, kind):
    """The files that the loader may open for the library NAME that a file of KIND needs, on FOLDERS, in the order
    that it looks in them: in each folder, the subfolders that it looks in first, and then the folder itself, up to
    the folder whose own file it takes. Which of the subfolders it looks in depends on the processor, so each file in
    them counts, and the search goes on past them."""
    files = []
    for folder in folders:
        for subfolder in loader_subfolders(folder) + [folder]:
            path = os.path.join(subfolder, name)
            if os.path.lexists(path):
                files.append(path)
        if not passed_over(os.path.join(folder, name), kind):
            break
    return files


def physical(path):
    """PATH, absolute, with the links of its folder resolved and its own name kept: the file as the loader finds it,
    which may be a link itself."""
    path = os.path.abspath(path)
    return os.path.join(os.path.realpath(os.path.dirname(path)), os.path.basename(path))


def follow(checks):
    """Judges each file that the loader opens for the libraries that the files of CHECKS need, found through their
    search paths as the loader finds them, and so on for the libraries of those: a file of the tree whatever its name
    or folder, as the files of CHECKS are judged, and a file outside it (under an absolute folder of the search
    path) by who may write to it. Returns the checks of the files found that CHECKS lack. A library that the search
    path does not hold, the loader looks for in the system's folders, through its cache: those are the system's."""
    judged = {physical(check.file): check for check in checks}
    pending, seen, found = [(check, ()) for check in checks], set(), []
    while pending:
        needer, inherited = pending.pop(0)
        if (physical(needer.file), inherited) in seen or needer.kind is None:
            continue
        seen.add((physical(needer.file), inherited))
        folders, passed = needer.library_folders(inherited)
        for tag, name in needer.needed:
            for path in library_files(folders, name, needer.kind):
                loaded_for = f"{tag} [{shown(name)}] of {needer.name}"
                check = judged.get(physical(path))
                if check is None:
                    check = loaded_check(path, needer, loaded_for)
                    judged[physical(path)] = check
                    found.append(check)
                elif check.unloaded is not None:
                    check.unloaded = None
                    check.not_loadable(loaded_for)
                pending.append((check, passed))
    return found


def loaded_check(path, needer, loaded_for):
    """The check of the file at PATH, which the loader opens for LOADED_FOR, a library that NEEDER needs: named by
    its path in the tree as NEEDER's name is, or by its whole path outside it."""
    tree, where = needer.tree, physical(path)
    inside = under(os.path.dirname(where), tree)
    relative = plainly(os.path.relpath(where, tree)) if inside else plainly(where)
    prefix = needer.prefix if inside and needer.prefix is not None else ""
    check = Check(path, tree, f"{prefix}{relative} (loaded for {loaded_for})", loaded_for)
    check.prefix = needer.prefix if inside else None
    if inside:
        check.run()
    elif os.path.exists(path):
        check.standing(os.path.realpath(path))
    return check


def plainly(name):
    """NAME (bytes) as messages show a file's name: each character that a terminal would not show as itself written
    out, a tab as "<tab>", a control byte as "<0x0a>", a character outside ASCII by its code point ("<U+202E>") and a
    byte that is no UTF-8 as "<0xff>". A line break in a name can then not end the line of its fault and forge one."""
    shown_name, text = [], name.decode("utf-8", "surrogateescape")
    for character in text:
        code = ord(character)
        if character == "\t":
            shown_name.append("<tab>")
        elif 0xDC80 <= code <= 0xDCFF:  # a byte that is no UTF-8
            shown_name.append(f"<0x{code - 0xDC00:02x}>")
        elif code < 0x20 or code == 0x7F:
            shown_name.append(f"<0x{code:02x}>")
        elif code < 0x80:
            shown_name.append(character)
        else:
            shown_name.append(f"<U+{code:04X}>")
    return "".join(shown_name)


def main(arguments):
    if arguments[1:2] == ["--trees"] and len(arguments) % 2 == 0 and len(arguments) > 2:
        faults = tree_writers(list(zip(arguments[2::2], arguments[3::2])))
        for label, fault in faults:
            print(f"{label}: {fault}", file=sys.stderr)
        return 1 if faults else 0
    if len(arguments) < 4 or len(arguments) % 3 != 1:
        print(f"usage: {arguments[0]} FILE NAME TREE [FILE NAME TREE]...\n"
              f"       {arguments[0]} --trees FOLDER LABEL [FOLDER LABEL]...", file=sys.stderr)
        return 2
    checks = []
    for index in range(1, len(arguments), 3):
        file, name, tree = arguments[index:index + 3]
        check = Check(file, tree, plainly(os.fsencode(name)))
        # What the name of a file of the tree puts before its path in the tree, for the files that the loader finds.
        inside = plainly(os.path.relpath(physical(check.file), check.tree))
        check.prefix = check.name[:-len(inside)] if check.name.endswith(inside) else None
        check.run()
        checks.append(check)
    failed = False
    for check in checks + follow(checks):
        for fault in check.faults:
            print(f"{check.name}: {fault}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
