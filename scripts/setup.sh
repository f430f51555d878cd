#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; silent when all
# are there already. Runs as root, or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev libfast-float-dev libtinyobjloader-dev
    clang-14 libclang-rt-14-dev
    qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6 libgl-dev
    libqt6opengl6-dev libgl1-mesa-dri qt6-image-formats-plugins
    # pictures drawn without a window: EGL and Mesa's EGL, OSMesa where EGL fails, PNG and JPEG
    # textures, and the sandbox that GNOME runs thumbnailers in
    libegl-dev libegl-mesa0 libgbm-dev libosmesa6 libpng-dev libjpeg-dev bubblewrap
    xvfb xauth fonts-dejavu-core locales
    g++-mingw-w64-x86-64-posix wine64
    # the Windows programs' installer, and what scripts/qt-mingw.sh unpacks Qt's source with
    nsis xz-utils
    # the checks of the installed tree, and the Debian package (CPack asks `file` what the programs are)
    # JSON documents parsed in the tests of quorvel-cli --json
    nlohmann-json3-dev
    desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl groff-base dpkg-dev file
    lintian
    # window managers that the focus tests run under Xvfb; xfwm4 reads its settings over D-Bus,
    # and xprop tells when one is up
    openbox xfwm4 dbus-daemon x11-utils
    # import and export of other formats; Khronos' glTF validator for the tests of the export
    libassimp-dev nlohmann-json3-dev libstb-dev nodejs
    # the Unicode Character Database that scripts/make_upper_case_table.py reads
    unicode-data
)
# A Node.js from elsewhere brings its own npm, which Debian's npm package would conflict with.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Khronos' glTF validator, one pinned version, into the build folder where the export tests
# look for it (build/gltf-validator); npm fetches it from its registry once.
validator_version=2.0.0-dev.3.10
validator_dir="$(cd "$(dirname "$0")/.." && pwd)/build/gltf-validator"
if ! grep -qs "\"version\": \"$validator_version\"" "$validator_dir/node_modules/gltf-validator/package.json"; then
    echo "Installing gltf-validator $validator_version into $validator_dir"
    mkdir -p "$validator_dir"
    # A registry that cannot be reached (no network, or a proxy whose certificate npm does not
    # trust) leaves the build without it: the export tests then say that they leave the glTF
    # validation out, and everything else is tested as usual. The timeouts keep a network that
    # swallows requests from holding setup for npm's default of minutes per try.
    if command -v npm >/dev/null && npm install --prefix "$validator_dir" --no-audit --no-fund --loglevel=error \
        --fetch-retries=1 --fetch-timeout=60000 "gltf-validator@$validator_version" >"$validator_dir/npm.log" 2>&1; then
        :
    else
        reason=$(grep -s -m1 -o 'reason: .*' "$validator_dir/npm.log" ||
            grep -s -m1 -v -e '^npm error code' "$validator_dir/npm.log" || echo "npm is not installed")
        echo "setup: gltf-validator $validator_version could not be installed (${reason#npm error }); the glTF export tests will not validate their files" >&2
    fi
fi
