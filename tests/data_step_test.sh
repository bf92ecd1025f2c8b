#!/bin/bash
# The build runs pqgen again whenever the data's content changes, whatever the times of its files say, and only
# then. The data step alone builds the fixture's data in a scratch folder, which each row of the table below changes
# before the next build.
#
# usage: data_step_test.sh SOURCE_DIR PQGEN CMAKE GENERATOR SCRATCH_FOLDER
set -euo pipefail
source_dir=$1 pqgen=$2 cmake=$3 generator=$4 scratch=$5

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
cp -r "$source_dir/tests/fixture" data
# Every file is older than every build, as after a checkout of an older commit.
find data -exec touch -d '2 days ago' {} +
cp -rp data pristine
cat >CMakeLists.txt <<EOF
cmake_minimum_required(VERSION 3.24)
project(data_step LANGUAGES NONE)
add_executable(pqgen IMPORTED)
set_target_properties(pqgen PROPERTIES IMPORTED_LOCATION "$pqgen")
include("$source_dir/cmake/TuningLibrary.cmake")
pq_add_tuning_data(fixture_data
    DATA "\${CMAKE_SOURCE_DIR}/data" OUTPUT "\${CMAKE_BINARY_DIR}/out" COMMENT "the fixture")
EOF
"$cmake" -S . -B build -G "$generator" >/dev/null

old='2 days ago'
first=data/blocks/blk01/first.yaml
more=data/graph/more.yaml
# Whether pqgen runs | what the tuner does | how
cases=(
    "runs|the first build|true"
    "stays|nothing|true"
    "stays|a file touched, its content unchanged|touch $first"
    "runs|a number changed, its file dated back|sed -i 's/u8: 10/u8: 11/' $first && touch -d '$old' $first"
    "runs|the old file put back with its time, as cp -p, tar x or rsync -t do|cp -p pristine/${first#data/} $first"
    "runs|a node added in a new file, dated back|echo 'outer/extra:' >$more && touch -d '$old' $more"
    "runs|that file removed|rm $more"
    "runs|a file named otherwise added, dated back|cp -p $first data/blocks/blk01/first.YAML"
    "runs|that file removed|rm data/blocks/blk01/first.YAML"
    "runs|a folder added to values/|mkdir data/values/old && touch -d '$old' data/values/old"
    "runs|that folder removed|rmdir data/values/old"
)

failures=0
fail() {
    echo "After $1: $2"
    failures=$((failures + 1))
}

for case in "${cases[@]}"; do
    IFS='|' read -r expected what how <<<"$case"
    eval "$how"
    built=yes
    "$cmake" --build build --target fixture_data >build.log 2>&1 || built=no
    ran=stays
    grep -q 'Compiling the fixture' build.log && ran=runs
    if [[ $ran != "$expected" && $expected == runs ]]; then fail "$what" "the build did not run pqgen again"; fi
    if [[ $ran != "$expected" && $expected == stays ]]; then
        fail "$what" "the build ran pqgen again, though the data's content had not changed"
    fi

    # Whatever pqgen makes of the data, the build makes the same of it.
    rm -rf fresh
    fresh=yes
    "$pqgen" data fresh >/dev/null 2>&1 || fresh=no
    if [[ $built != "$fresh" ]]; then
        fail "$what" "the build's success is '$built', but pqgen's on the data is '$fresh'"
    elif [[ $built == yes ]] && ! diff -r fresh build/out >/dev/null; then
        fail "$what" "the build kept an output that pqgen no longer writes from the data: $(diff -rq fresh build/out)"
    fi
done
((failures == 0))
