#!/usr/bin/env bash
# Builds the Debian package of the three programs, build-deb/quorvel_VERSION_ARCH.deb, for
# `sudo apt-get install ./build-deb/quorvel_*.deb`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/as_owner.sh" build-deb
cd "$root"
scripts/setup.sh
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
if ! cmake --build build-deb --parallel "${QUORVEL_JOBS:-$(nproc)}" >build-deb/build.log 2>&1; then
    cat build-deb/build.log
    exit 1
fi
rm -f build-deb/quorvel_*.deb
if ! (cd build-deb && cpack -G DEB) >build-deb/package.log 2>&1; then
    cat build-deb/package.log
    exit 1
fi
ls build-deb/quorvel_*.deb
