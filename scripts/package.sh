#!/usr/bin/env bash
# Builds the packages of the three programs: the Debian package,
# build-deb/quorvel_VERSION_ARCH.deb, for `sudo apt-get install ./build-deb/quorvel_*.deb`; and,
# unless QUORVEL_WINDOWS=0, the Windows programs as a folder that runs as it is, zipped,
# build-winpkg/package/quorvel-VERSION-win64.zip, and their installer,
# build-winpkg/package/quorvel-VERSION-win64-setup.exe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/as_owner.sh" build-deb build-winpkg
cd "$root"
scripts/setup.sh
jobs=${QUORVEL_JOBS:-$(nproc)}

build() { # folder, extra cmake arguments...
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF "$@" >/dev/null
    if ! cmake --build "$dir" --parallel "$jobs" >"$dir/build.log" 2>&1; then
        cat "$dir/build.log"
        return 1
    fi
}

build build-deb
rm -f build-deb/quorvel_*.deb
if ! (cd build-deb && cpack -G DEB) >build-deb/package.log 2>&1; then
    cat build-deb/package.log
    exit 1
fi
ls build-deb/quorvel_*.deb

if [[ ${QUORVEL_WINDOWS:-1} != 0 ]]; then
    build build-winpkg -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQUORVEL_QT_MINGW="$(scripts/qt-mingw.sh)"
    ls build-winpkg/package/quorvel-*-win64.zip build-winpkg/package/quorvel-*-win64-setup.exe
fi
