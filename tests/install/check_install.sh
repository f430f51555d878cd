#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks it as a desktop would see it: every file
# in its place, the desktop entries, metainfo and man pages valid, the file type found by
# content, and the three programs answering --version without a display.
#   check_install.sh BUILD_DIR WORK_DIR VERSION QUORVEL_ID DOTTRIN_ID HELP_FROM_PROGRAM SAMPLE.smf
set -uo pipefail
build=$1 work=$2 version=$3 quorvel_id=$4 dottrin_id=$5 help_from_program=$6 sample=$7

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Runs a validator; its output is shown only when it fails.
validates() {
    local output
    if ! output=$("$@" 2>&1); then
        fail "$*"
        echo "$output"
    fi
}

for tool in desktop-file-validate appstreamcli update-mime-database xdg-mime mimetype groff; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi
share=$prefix/share

# Everything a desktop looks for.
expected=(
    bin/Quorvel bin/Dottrin bin/quorvel-cli bin/quorvel-thumbnailer share/thumbnailers/quorvel.thumbnailer
    share/man/man1/quorvel-thumbnailer.1
    "share/applications/$quorvel_id.desktop" "share/applications/$dottrin_id.desktop"
    "share/metainfo/$quorvel_id.metainfo.xml" "share/metainfo/$dottrin_id.metainfo.xml"
    share/mime/packages/quorvel.xml
    share/man/man1/Quorvel.1 share/man/man1/Dottrin.1 share/man/man1/quorvel-cli.1
    share/bash-completion/completions/quorvel-cli share/doc/quorvel/copyright
    share/quorvel/help/00overview.html share/quorvel/help/help.css share/quorvel/help/images/quorvel.svg
)
for id in "$quorvel_id" "$dottrin_id"; do
    expected+=("share/icons/hicolor/scalable/apps/$id.svg")
    for size in 16 32 48 256; do
        expected+=("share/icons/hicolor/${size}x$size/apps/$id.png")
    done
done
for file in "${expected[@]}"; do
    [[ -s $prefix/$file ]] || fail "not installed: $file"
done

# A PNG's width and height stand as two big-endian 32-bit numbers from byte 16.
for id in "$quorvel_id" "$dottrin_id"; do
    for size in 16 32 48 256; do
        png=$share/icons/hicolor/${size}x$size/apps/$id.png
        [[ -s $png ]] || continue
        read -r -a bytes < <(od -An -tu1 -j16 -N8 "$png")
        width=$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))
        height=$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))
        [[ $width == "$size" && $height == "$size" ]] || fail "$png is $width x $height, not $size x $size"
    done
done

# The installed program finds its help pages where it looks for them.
[[ -f $prefix/bin/$help_from_program/00overview.html ]] ||
    fail "the help pages are not at bin/$help_from_program, where the installed Quorvel looks"

validates desktop-file-validate "$share/applications/$quorvel_id.desktop" "$share/applications/$dottrin_id.desktop"
validates appstreamcli validate --no-net --strict "$share/metainfo/$quorvel_id.metainfo.xml" \
    "$share/metainfo/$dottrin_id.metainfo.xml"
# What software centres show beside the description: the terms, the home page, a picture.
for tag in '<project_license>' '<url type="homepage">' '<screenshot type="default">'; do
    grep -qF "$tag" "$share/metainfo/$quorvel_id.metainfo.xml" || fail "the Quorvel metainfo lacks $tag"
done
# The metainfo against the tree: its launchable desktop entry and icon are there.
validates appstreamcli validate-tree --no-net "$prefix"
for page in "$share"/man/man1/*.1; do
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "man page $page: $warnings"
done
grep -q "^MimeType=model/x-quorvel-smf;$" "$share/applications/$quorvel_id.desktop" ||
    fail "the Quorvel entry does not declare the SMF type"
grep -q "<release version=\"$version\"" "$share/metainfo/$quorvel_id.metainfo.xml" ||
    fail "the Quorvel metainfo has no release $version"
grep -q "<release version=\"$version\"" "$share/metainfo/$dottrin_id.metainfo.xml" ||
    fail "the Dottrin metainfo has no release $version"

# The file type as the desktop's own query reports it, with the shared database beside ours.
# The generic query of xdg-mime asks the `mimetype` tool, which reads the compiled database
# from XDG_DATA_DIRS; no session desktop is set, so no desktop's own tool is asked instead.
validates update-mime-database "$share/mime"
files=$work/files
mkdir -p "$files"
cp "$sample" "$files/model.smf"
cp "$sample" "$files/model.txt"
{ printf '  c3dmodel\r\n'; tail -c +11 "$sample"; } >"$files/blanks-lower.mdl"
printf 'Not a model\r\nC3DMODEL\r\n' >"$files/x.smf"
filetype() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        XDG_DATA_HOME="$work/home-data" XDG_DATA_DIRS="$share:/usr/local/share:/usr/share" \
        xdg-mime query filetype "$1"
}
for case in model.smf:yes model.txt:yes blanks-lower.mdl:yes x.smf:no; do
    name=${case%%:*} ours=${case##*:}
    type=$(filetype "$files/$name")
    if [[ $ours == yes && $type != model/x-quorvel-smf ]]; then
        fail "xdg-mime says $name is '$type', not model/x-quorvel-smf"
    elif [[ $ours == no && $type == model/x-quorvel-smf ]]; then
        fail "xdg-mime says $name, which does not start with C3DMODEL, is model/x-quorvel-smf"
    fi
done

# The thumbnailer entry as file managers read it, and the thumbnail it makes with no display.
thumbnailer=$share/thumbnailers/quorvel.thumbnailer
for line in "TryExec=quorvel-thumbnailer" "Exec=quorvel-thumbnailer -s %s %i %o" "MimeType=model/x-quorvel-smf;"; do
    grep -qxF "$line" "$thumbnailer" || fail "$thumbnailer lacks the line $line"
done
thumbnail=$work/thumbnail.png
if env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quorvel-thumbnailer" -s 64 "$files/model.smf" "$thumbnail"; then
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$thumbnail")
    width=$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))
    height=$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))
    [[ $width == 64 && $height == 64 ]] || fail "the installed thumbnailer made $width x $height, not 64 x 64"
else
    fail "the installed thumbnailer made no thumbnail of $sample"
fi

# No display: the version and the usage are told before any window system is asked for.
for program in Quorvel Dottrin quorvel-cli quorvel-thumbnailer; do
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version 2>&1)
    [[ $said == "$program $version" ]] || fail "$program --version said '$said', not '$program $version'"
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" -h 2>&1)
    [[ $said == *"usage: $program "* ]] || fail "$program -h said '$said'"
done

# The completion as bash runs it: the words so far, and what it offers for the last one.
completion=$share/bash-completion/completions/quorvel-cli
offers() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quorvel_cli; echo "${COMPREPLY[*]}"' \
        _ "$completion" "$@"
}
mkdir -p "$files/sub"
for case in "quorvel-cli f|format fix" "quorvel-cli format x.smf -s |2 3 4 4a" \
    "quorvel-cli --smf|--smf-version" "quorvel-cli strip x.smf --all --names |part base" \
    "quorvel-cli format --out-dir $files/s|$files/sub" "quorvel-cli -v fix $files/x.s|$files/x.smf"; do
    words=${case%%|*} expected=${case##*|}
    read -r -a argv <<<"$words"
    [[ $words == *" " ]] && argv+=("")
    said=$(offers "${argv[@]}")
    [[ $said == "$expected" ]] || fail "completing '$words' offers '$said', not '$expected'"
done

if ((failures > 0)); then
    echo "$failures install checks failed"
    exit 1
fi
echo "install checks passed"
