#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; cross-builds the three programs
# for Windows (with the Qt that scripts/qt-mingw.sh builds once), runs their tests under Wine
# and tries the Windows installer there (QUORVEL_WINDOWS=0 skips this stage); then builds and
# runs the tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the core's tests
# under ThreadSanitizer, and each fuzz target for QUORVEL_FUZZ_SECONDS (30; 0 skips).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/as_owner.sh" build build-win build-asan build-tsan build-fuzz
cd "$root"
scripts/setup.sh

jobs=${QUORVEL_JOBS:-$(nproc)} # fewer where several builds share the machine
fuzz_seconds=${QUORVEL_FUZZ_SECONDS:-30}
# A second run of the test command builds only what changed, in every folder.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

build() { # folder, extra cmake arguments...
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON "${launcher[@]}" "$@" >/dev/null
    if ! cmake --build "$dir" --parallel "$jobs" >"$dir/build.log" 2>&1; then
        cat "$dir/build.log"
        return 1
    fi
}

echo "== build"
build build
echo "== tests"
ctest --test-dir build --parallel "$jobs" --timeout 300

if [[ ${QUORVEL_WINDOWS:-1} != 0 ]]; then
    windows_started=$SECONDS
    # Qt for Windows, built once into a cache outside the checkout (about 40 CPU-minutes the
    # first time; no time at all after). Not in setup: starting Quorvel needs none of it.
    qt_mingw=$(scripts/qt-mingw.sh)
    echo "== build for Windows (mingw-w64, Qt in $qt_mingw)"
    build build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQUORVEL_QT_MINGW="$qt_mingw"
    echo "== tests for Windows under Wine"
    if ! ctest --test-dir build-win --parallel "$jobs" --timeout 120; then
        # Now and then Wine ends a program at its start, with no output, in under a second (about
        # one run in four here, each time another test). The tests that failed run once more, on
        # their own: one that fails again fails the stage, and the log above keeps the first.
        echo "== the Windows tests that failed, once more"
        ctest --test-dir build-win --rerun-failed --timeout 120
    fi
    echo "== Windows stage: $((SECONDS - windows_started)) s"
fi

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
build build-asan -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF
echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
# The install checks look at files and packages, not at memory: the first stage has run them.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --parallel "$jobs" --timeout 600 -LE 'screenshots|install'

echo "== build the core with ThreadSanitizer"
build build-tsan -DQUORVEL_TSAN=ON -DQUORVEL_GUI=OFF -DQUORVEL_BENCH=OFF
echo "== the core's tests with ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan --parallel "$jobs" --timeout 600

# The fuzz targets need clang's libFuzzer; setup installs it, but a machine without it still tests
# everything else.
if [[ $fuzz_seconds -gt 0 ]] && command -v clang++-14 >/dev/null; then
    echo "== fuzz targets, $fuzz_seconds seconds each"
    build build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVEL_FUZZ=ON -DQUORVEL_GUI=OFF -DQUORVEL_TESTS=OFF \
        -DQUORVEL_BENCH=OFF
    for target in read write; do
        corpus=$(mktemp -d) # new finds stay out of the project's seeds
        cp fuzz/corpus/"$target"/* "$corpus"/
        (cd build-fuzz && fuzz/"$target"_fuzzer -max_total_time="$fuzz_seconds" -dict=../fuzz/smf.dict -print_final_stats=1 \
            "$corpus" >"$target"_fuzzer.log 2>&1) || { tail -60 build-fuzz/"$target"_fuzzer.log; exit 1; }
        grep -E "^Done|stat::number_of_executed_units" build-fuzz/"$target"_fuzzer.log
        rm -rf "$corpus"
    done
fi
