# Sourced by the other scripts: stops at the first failure and works from the top of the tree.
set -euo pipefail
# The system's programs and libraries, whatever the caller's PATH and the loader's settings (LD_LIBRARY_PATH,
# LD_PRELOAD and the rest) hold: an empty or relative entry of PATH would have a command looked for in the working
# folder, and a folder of the loader's would have its libraries loaded into the compiler, the linker and the check,
# and into the tests in place of those built. Python keeps no cache of what it imports beside the scripts, in the tree.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin PYTHONDONTWRITEBYTECODE=1
unset "${!LD_@}"
unset CDPATH
# A path that a script is given is taken from the folder that it was called from, as with any command: see in_caller.
caller=$PWD
cd "$(dirname "${BASH_SOURCE[0]}")/.."
top=$PWD

# The scripts build into build/ as whoever runs them, and what they make there only that user may rebuild or remove;
# pqgen writes only where no one else may. So they run as the owner of the checkout, and anyone else, as root in a
# tuner's clone, is stopped before anything is written. Root is needed only to install packages: see need.
if [[ $(stat -c %u .) != "$EUID" ]]; then
    owner=$(stat -c %U .)
    echo "This checkout is $owner's: run the script as $owner, not as $(id -un 2>/dev/null || echo "user $EUID")." \
        "Root is needed only to install packages: the scripts ask sudo, or name the command for root." >&2
    exit 1
fi

# How many jobs run at once, in the builds, the tests, the lint and the fuzzers: CMAKE_BUILD_PARALLEL_LEVEL, which
# CMake's builds read too, or else one for each core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]{0,3}$ ]] ||
    { echo "CMAKE_BUILD_PARALLEL_LEVEL is '$jobs': give how many jobs may run at once, as 2" >&2; exit 2; }
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

# In CI (CI=true, as .ci/run sets it), each preset is built as its twin ci-PRESET, with warnings as errors, in a tree
# of its own: a tuner's build/release is never reconfigured, so the next scripts/run recompiles nothing. A compiler's
# new warning then stops CI, and not a tuner's build.
case ${CI:-} in
[Tt]rue | TRUE | 1 | [Oo][Nn] | [Yy]es | YES | [Yy]) ci=ci- ;;
*) ci="" ;;
esac

# tree_of PRESET: the folder that the preset builds into, from the top of the tree.
tree_of() {
    echo "build/$ci$1"
}

# in_caller PROGRAM [ARGUMENT...]: runs PROGRAM, a path from the top of the tree, in the folder that the script was
# called from, so that a relative path among the arguments is taken from there.
in_caller() {
    local program=$top/$1
    shift
    (cd "$caller" && exec "$program" "$@")
}

# The Debian packages that each script needs, by its name; build is the build's own, which build() asks for. Each
# script asks for its own with need_for, and .ci/run for those of every script at once, so that a machine where they
# cannot be installed is told all that are missing in one message. llvm brings llvm-symbolizer, without which a
# sanitizer's report shows addresses and no names or lines. The tests run the hardening check's rule of who may write
# with the system's Python and pyelftools, and uidmap lets a user who is not root build its cases that need a file of
# another user's, in a user namespace.
declare -A packages_of=(
    [build]="g++ cmake ninja-build pkgconf libfyaml-dev libgtest-dev libgmock-dev acl python3 python3-pyelftools uidmap"
    [bench]="libbenchmark-dev"
    [bench-pqgen]="python3"
    [fuzz]="clang libclang-rt-dev llvm"
    [hardening]="g++ python3 python3-pyelftools acl"
    [lint]="clang-format clang-tidy libbenchmark-dev"
    [portability]="clang libc++-dev libc++abi-dev g++-aarch64-linux-gnu qemu-user"
    [sanitize]="clang libclang-rt-dev llvm"
)

# need_for SCRIPT...: need, for the packages that packages_of gives those scripts.
need_for() {
    local script names packages=()
    for script; do
        read -ra names <<<"${packages_of[$script]}"
        packages+=("${names[@]}")
    done
    need "${packages[@]}"
}

# need PACKAGE...: installs those of the Debian packages that are missing, or stops and names them where it cannot.
# The package manager's output goes to build/packages.log, so that it does not bury what the script prints; where
# the install fails, the end of the log is shown.
need() {
    local package missing=() as_root=() log=build/packages.log
    for package; do
        [[ " ${missing[*]} " == *" $package "* ||
            $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    # The commands that install them by hand: as root, or through sudo for a user whom it gives the rights, and
    # for one whom it does not, as root again.
    local as_root_line="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    local install=$as_root_line
    if ((EUID != 0)); then
        command -v sudo >/dev/null ||
            { echo "Missing packages, which only root can install. As root, run: $install" >&2; exit 1; }
        install="sudo apt-get update && sudo apt-get install --no-install-recommends ${missing[*]}"
        install+="; or as root: $as_root_line"
        # sudo asks for a password on the terminal. Without one, as in a pipeline or a job, it cannot ask, unless
        # it needs none.
        if ! sudo -n true 2>/dev/null && ! { : </dev/tty; } 2>/dev/null; then
            echo "Missing packages: ${missing[*]}. sudo asks for a password, and there is no terminal to ask it" \
                "on. Run this where you can give it, and then this script again: $install" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing ${missing[*]}: the package manager writes to $log" >&2
    mkdir -p build
    # sudo asks for a password on the terminal, not on the output that goes to the log.
    if ! { "${as_root[@]}" apt-get update -qq &&
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >>"$log" 2>&1; then
        echo "Could not install ${missing[*]}. The end of $log:" >&2
        tail -n 20 "$log" >&2
        echo "Once what stopped it is mended, install them with: $install" >&2
        exit 1
    fi
}

# build PRESET [TARGET...]: builds into the preset's tree (tree_of). Progress goes to stderr as it comes, and is kept
# in the tree's build.log: if the build stops, the output of the commands that failed comes once more at the end,
# without ninja's lines around it, which name the command and its files, and the script stops. So a slip in the data
# ends with pqgen's message alone.
build() {
    local preset=$1 folder stopped
    shift
    folder=$(tree_of "$preset")
    need_for build
    # CMake would name a folder that it cannot make, but not why.
    if ! mkdir -p build 2>/dev/null || [[ ! -w build ]]; then
        echo "Cannot write to $top/build, where the scripts build: run them in a checkout that you may write to" >&2
        exit 1
    fi
    cmake --preset "$ci$preset" --log-level=WARNING >/dev/null
    # ninja's word that the tree is up to date says nothing to whoever runs a script, so it stays in the log.
    cmake --build "$folder" --target "${@:-all}" 2>&1 | tee "$folder/build.log" |
        { grep --line-buffered -vx 'ninja: no work to do\.' || true; } >&2 && return
    stopped=$(awk '/^FAILED: / { getline; inside = 1; print ""; next }
                   /^\[[0-9]+\/[0-9]+\] / || /^ninja: / { inside = 0 }
                   inside { print "  " $0 }' "$folder/build.log")
    [[ -z $stopped ]] || printf '\nWhat stopped the build:\n%s\n' "$stopped" >&2
    exit 1
}

# run_tests PRESET: runs the tests of the preset's tree, and names each test that skipped itself with its reason. If
# some fail, it ends with their messages once more, after ctest's summary, which names only the tests: without the
# lines of the test framework, nor the source's paths.
run_tests() {
    local tree results
    tree=$(tree_of "$1")
    results=$tree/Testing/Temporary
    # Reads ctest's list of the tests that failed ("12:Graph.Name"), then its log of every test's output, and
    # prints the output of each that failed, less what the test framework adds: its progress, and the path and
    # line in the source at each failure.
    local program='
        FNR == NR { sub(/^[0-9]+:/, ""); failed[$0] = 1; next }
        !inside && /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
        !inside && /^Output:$/ { inside = 1; getline; text = ""; blanks = 0; after_failure = 0; next }
        inside {
            line = $0
            ended = sub(/<end of output>$/, "", line)
            if (!ended || line != "") add(line)
            if (ended) { inside = 0; if (name in failed) show() }
        }
        function add(line) {
            sub(/^[^:]*\.(cpp|cc|h):[0-9]+: /, "", line)
            if (line == "Failure" || line == "unknown file: Failure") { after_failure = 1; return }
            if (after_failure && line == "Failed") { after_failure = 0; return }
            after_failure = 0
            if (line ~ /^\[(==========|----------| RUN      |       OK )\]/ ||
                line ~ /^\[(  FAILED  |  PASSED  |  SKIPPED | DISABLED )\]/ ||
                line ~ /^Running main\(\) from / || line ~ /^Note: Google Test filter = / ||
                line ~ /^ *[0-9]+ FAILED TESTS?$/ || line == "Google Test trace:") return
            if (line == "") { blanks += (text != ""); return }
            if (blanks) text = text "\n"
            blanks = 0
            text = text "  " line "\n"
        }
        function show() {
            print ""
            print name
            printf "%s", text == "" ? "  (no message: its output above says more)\n" : text
        }'
    rm -f "$results/LastTestsFailed.log"
    local status=0 skipped
    ctest --test-dir "$tree" --output-on-failure --no-tests=error --parallel "$jobs" || status=$?
    # ctest names the tests that skipped themselves, without the reason that each gives after "FILE:LINE: Skipped";
    # a test that runs a table of cases names each case that it skipped on a line of its own ("Skipped the case").
    skipped=$(awk '/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
                   /^Skipped the case / { sub(/^Skipped /, ""); print "  " name ", " $0 }
                   /:[0-9]+: Skipped$/ { inside = 1; reason = ""; next }
                   inside && /^\[  SKIPPED \]/ {
                       inside = 0
                       print "  " name ": " (reason == "" ? "no reason given" : reason)
                   }
                   inside { reason = reason (reason == "" ? "" : " ") $0 }' "$results/LastTest.log" 2>/dev/null || true)
    [[ -z $skipped ]] || printf '\nSkipped, and why:\n%s\n' "$skipped"
    ((status)) || return 0
    [[ -f $results/LastTestsFailed.log ]] || return 1
    echo
    echo "What failed:"
    awk "$program" "$results/LastTestsFailed.log" "$results/LastTest.log"
    return 1
}
