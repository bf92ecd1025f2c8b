# Sourced by the other scripts: stops at the first failure and works from the top of the tree.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# need PACKAGE...: installs those of the Debian packages that are missing, or stops and names them where it cannot.
# The package manager's output goes to build/packages.log, so that it does not bury what the script prints; where
# the install fails, the end of the log is shown.
need() {
    local package missing=() as_root=() log=build/packages.log
    for package; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    if ((EUID != 0)); then
        command -v sudo >/dev/null ||
            { echo "Missing packages, which only root can install: apt-get install ${missing[*]}" >&2; exit 1; }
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
        exit 1
    fi
}

# build PRESET [TARGET...]: builds into build/PRESET. Progress goes to stderr.
build() {
    local preset=$1
    shift
    need g++ cmake ninja-build libyaml-cpp-dev libgtest-dev libgmock-dev
    cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build "build/$preset" --target "${@:-all}" >&2
}

# run_tests PRESET
run_tests() {
    ctest --test-dir "build/$1" --output-on-failure --no-tests=error --parallel "$(nproc)"
}
