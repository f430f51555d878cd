#!/usr/bin/env bash
# Builds Qt's base modules for Windows once, from Debian's own qt6-base source package with
# Debian's mingw-w64 compiler, and then its image format plugins (TIFF, which v4a models name
# their textures in, TGA and WebP) from qt6-imageformats, into a cache outside the checkout, and
# prints the prefix:
#   ${XDG_CACHE_HOME:-~/.cache}/quorvel/qt-VERSION-mingw-HASH
# VERSION is the host's Qt (6.4.2 on Debian 12); HASH covers its package version, the configure options, the toolchain and the compiler's version, so
# a change of any of them builds a new prefix beside the old one. A prefix counts only once its
# marker file is there: a build stopped half way is built again, never used. A second run finds
# the marker and returns at once. Everything but the prefix goes to stderr.
# QUORVEL_JOBS bounds the build's jobs (the number of cores by default).
set -euo pipefail

# The same Qt as the host's, whose moc, rcc and uic the cross build runs.
debian_version=$(dpkg-query -W -f='${Version}' libqt6core6)
qt_version=${debian_version%%+*}
mingw=x86_64-w64-mingw32
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorvel
jobs=${QUORVEL_JOBS:-$(nproc)}

# Debian's tarball is +dfsg: it lacks src/3rdparty/wintab, hence no tablet events. Direct2D's
# paint engine is left out, and with it DirectWrite 3, which qwindows.dll cannot link without.
# Everything the programs do not use stays out, to keep the build short.
options=(
    -xplatform win32-g++ -qt-host-path /usr
    -release -shared -opengl desktop
    -nomake tests -nomake examples
    -no-dbus -no-feature-sql -no-feature-network -no-feature-printsupport
    -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
)

toolchain_text=$(cat <<EOF
# Debian's mingw-w64 with posix threads (std::thread needs them). Written by scripts/qt-mingw.sh
# beside the Qt it built, whose qt.toolchain.cmake loads it by this path.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $mingw-gcc-posix)
set(CMAKE_CXX_COMPILER $mingw-g++-posix)
set(CMAKE_RC_COMPILER $mingw-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/$mingw)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
)

compiler_version=$("$mingw-g++-posix" --version | head -n1)
hash=$(printf '%s\n' "$debian_version" "${options[*]}" "$toolchain_text" "$compiler_version" | sha256sum | cut -c1-12)
prefix=$cache/qt-$qt_version-mingw-$hash
marker=$prefix/.quorvel-complete

# The plugins have a marker of their own: a prefix built before them gains them without a
# second build of the base.
formats_options=(-no-feature-jasper -no-feature-mng -qt-tiff -qt-webp)
formats_marker=$prefix/.quorvel-imageformats-complete
if [[ -f $marker && -f $formats_marker ]]; then
    echo "$prefix"
    exit 0
fi

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# The source comes from the same archive and suite as the system's binary packages.
sources_file=/etc/apt/sources.list.d/quorvel-qt-source.sources
if [[ ! -f $sources_file ]]; then
    system_sources=/etc/apt/sources.list.d/debian.sources
    if [[ -f $system_sources ]]; then
        entry=$(awk '
            BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Types:[^\n]*deb/ && !/security/ {
                sub(/Types:[^\n]*/, "Types: deb-src"); print; exit }' "$system_sources")
    else
        entry=$(awk '$1 == "deb" && $0 !~ /security/ { $1 = "deb-src"; print; exit }' /etc/apt/sources.list)
    fi
    if [[ -z $entry ]]; then
        echo "qt-mingw: found no Debian archive in the apt sources to take Qt's source from" >&2
        exit 1
    fi
    [[ -f $system_sources ]] || sources_file=${sources_file%.sources}.list
    printf '%s\n' "$entry" | "${sudo[@]}" tee "$sources_file" >/dev/null
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

if [[ ! -f $marker ]]; then
    started=$SECONDS
    work=$cache/qt-$qt_version-mingw-$hash.build
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix"
    echo "qt-mingw: building Qt $qt_version for Windows into $prefix with $jobs jobs (about 40 CPU-minutes; once)" >&2
    (cd "$work" && apt-get source --download-only -qq "qt6-base=$debian_version") >&2
    tarball=$(ls "$work"/qt6-base_"$qt_version"*.orig.tar.* 2>/dev/null | head -n1)
    if [[ -z $tarball ]]; then
        echo "qt-mingw: apt-get source gave no qt6-base $qt_version tarball in $work" >&2
        exit 1
    fi
    mkdir "$work/src"
    tar -xf "$tarball" -C "$work/src" --strip-components=1

    printf '%s\n' "$toolchain_text" >"$prefix/mingw-toolchain.cmake"
    mkdir "$work/build"
    log=$work/build.log
    if ! (cd "$work/build" &&
        "$work/src/configure" -prefix "$prefix" "${options[@]}" -- \
            -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake &&
        cmake --build . --parallel "$jobs" &&
        cmake --install .) >"$log" 2>&1; then
        tail -n 80 "$log" >&2
        echo "qt-mingw: the Qt build failed; the whole log is $log" >&2
        exit 1
    fi
    printf 'Qt %s for %s, built in %d s with %s jobs\n' "$qt_version" "$mingw" $((SECONDS - started)) "$jobs" >"$marker"
    rm -rf "$work"
    echo "qt-mingw: $(cat "$marker")" >&2
fi

# The image format plugins, with the Qt just found or built: a few seconds.
if [[ ! -f $formats_marker ]]; then
    started=$SECONDS
    work=$prefix.imageformats
    rm -rf "$work"
    mkdir -p "$work/src" "$work/build"
    (cd "$work" && apt-get source --download-only -qq qt6-imageformats) >&2
    tarball=$(ls "$work"/qt6-imageformats_"$qt_version"*.orig.tar.* 2>/dev/null | head -n1)
    if [[ -z $tarball ]]; then
        echo "qt-mingw: apt-get source gave no qt6-imageformats $qt_version tarball in $work" >&2
        exit 1
    fi
    tar -xf "$tarball" -C "$work/src" --strip-components=1
    log=$work/build.log
    if ! (cd "$work/build" &&
        "$prefix/bin/qt-configure-module" "$work/src" "${formats_options[@]}" &&
        cmake --build . --parallel "$jobs" &&
        cmake --install .) >"$log" 2>&1; then
        tail -n 80 "$log" >&2
        echo "qt-mingw: the image format plugins' build failed; the whole log is $log" >&2
        exit 1
    fi
    printf 'Qt %s image format plugins (%s), built in %d s\n' "$qt_version" "${formats_options[*]}" $((SECONDS - started)) >"$formats_marker"
    rm -rf "$work"
    echo "qt-mingw: $(cat "$formats_marker")" >&2
fi
echo "$prefix"
