#!/usr/bin/env bash
# Makes the Debian package of the build and checks what it holds and what it asks for.
#   check_package.sh BUILD_DIR WORK_DIR VERSION
set -uo pipefail
build=$1 work=$2 version=$3

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
# The package's version is the program's and a Debian revision: 1.2.2-1.
debs=("$work"/quorvel_"$version"-*_*.deb)
[[ -f ${debs[0]} ]] || { echo "FAIL: no quorvel_${version}-*_*.deb in $work"; exit 1; }
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == quorvel ]] || fail "package name is not quorvel"
[[ $(dpkg-deb -f "$deb" Version) =~ ^"$version"-[0-9]+$ ]] || fail "package version is not $version-N"
# dpkg-shlibdeps names the libraries the programs link; the window system plugins come by name.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins libegl1 libegl-mesa0 \
    libgl1-mesa-dri libpng16-16; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/Quorvel ./usr/bin/Dottrin ./usr/bin/quorvel-cli ./usr/bin/quorvel-thumbnailer \
    ./usr/share/thumbnailers/quorvel.thumbnailer \
    ./usr/share/applications/org.quorvel.Quorvel.desktop ./usr/share/mime/packages/quorvel.xml \
    ./usr/share/quorvel/help/00overview.html ./usr/share/doc/quorvel/copyright \
    ./usr/share/doc/quorvel/changelog.Debian.gz ./usr/share/man/man1/Quorvel.1.gz; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$contents")
[[ -z $outside ]] || fail "the package installs outside /usr: $outside"

grep -qF qt6-image-formats-plugins <<<"$(dpkg-deb -f "$deb" Recommends)" ||
    fail "Recommends lacks qt6-image-formats-plugins (TIFF textures)"

# What Debian's own checker finds: no error at all. Its warnings are printed for a look.
if command -v lintian >/dev/null; then
    lintian_out=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)
    lintian_rc=$?
    grep -v 'running with root privileges' <<<"$lintian_out"
    ((lintian_rc == 0)) || fail "lintian reports errors"
else
    fail "lintian is not installed (scripts/setup.sh installs it)"
fi

if ((failures > 0)); then
    echo "$failures package checks failed"
    exit 1
fi
echo "package checks passed: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
