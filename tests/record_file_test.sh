#!/bin/bash
# examples/resolve writes its record to a file whole or not at all, and never through what lies at its path. Each
# row of the table below builds a state in a folder of its own, lets resolve write the record to its file "record",
# and tells whether resolve succeeds and what the folder then holds.
#
# usage: record_file_test.sh RESOLVE
set -euo pipefail
resolve=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
umask 027 # the record's mode is that of a new file, whatever the umask of whoever runs the test

# held: what the folder holds, a line for each entry: its name, its kind and its size or text.
held() {
    local entry
    for entry in * .*; do
        [[ $entry == . || $entry == .. || ! -e $entry && ! -L $entry ]] && continue
        if [[ -L $entry ]]; then
            echo "$entry: a link to $(readlink "$entry")"
        elif [[ -d $entry ]]; then
            echo "$entry: a folder"
        elif (($(stat -c %s "$entry") > 100)); then
            echo "$entry: $(stat -c %s "$entry") bytes, mode $(stat -c %a "$entry")"
        else
            echo "$entry: '$(cat "$entry")'"
        fi
    done
}

# NAME | what builds the state | the status of resolve | what the folder holds then, its lines split by ';'
cases=(
    "a new record|:|0|record: 3744760 bytes, mode 640"
    "an old record|echo old >record|0|record: 3744760 bytes, mode 640"
    "an old record on a full disk|echo old >record; ulimit -f 1024|1|record: 'old'"
    "a link to a file|echo theirs >target; ln -s target record|0|record: 3744760 bytes, mode 640;target: 'theirs'"
    "a link to nothing|ln -s nowhere record|0|record: 3744760 bytes, mode 640"
    "a folder|mkdir record|1|record: a folder"
)
failed=0
for row in "${cases[@]}"; do
    IFS='|' read -r name build status expected <<<"$row"
    mkdir "$scratch/case"
    got=$(
        cd "$scratch/case"
        eval "$build"
        # Past the limit of a file's size, a write fails, as on a full disk, where the signal is ignored.
        trap '' XFSZ
        result=0
        "$resolve" m030 capture_flash record >/dev/null 2>../stderr || result=$?
        echo "status $result"
        held
    )
    if [[ $got != "status $status"$'\n'"${expected//;/$'\n'}" ]]; then
        printf '%s: expected status %s and\n  %s\ngot\n  %s\n' "$name" "$status" "${expected//;/$'\n'  }" \
            "${got//$'\n'/$'\n'  }" >&2
        failed=1
    fi
    if ((status)) && ! grep -q '^cannot write record: ' "$scratch/stderr"; then
        echo "$name: resolve failed without naming the file and why: $(cat "$scratch/stderr")" >&2
        failed=1
    fi
    rm -rf "$scratch/case"
done
exit "$failed"
