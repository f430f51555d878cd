#!/usr/bin/env bash
# The Windows installer on a machine of its own (a new Wine prefix): installed silently, the
# files, Start-menu entries and the .smf file type checked, a model opened through that file
# type in the installed Quorvel, and everything gone again after a silent uninstall.
#   check_windows_installer.sh INSTALLER WINE_RUN MODEL WORK_DIR
set -euo pipefail
installer=$1 run=$2 model=$3 work=$4
fail() { echo "check_windows_installer: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
export QUORVEL_WINEPREFIX=$work/prefix
export QUORVEL_WINEPATH= # the installed programs find their DLLs beside them, or fail
wineserver=/usr/lib/wine/wineserver64
# Every program of the prefix has ended, the uninstaller's copy of itself included.
settle() { WINEPREFIX=$QUORVEL_WINEPREFIX timeout 120 "$wineserver" -w; }
trap 'WINEPREFIX=$QUORVEL_WINEPREFIX "$wineserver" -k 2>/dev/null || true' EXIT
"$run" wineboot --init >/dev/null 2>&1 || fail "wineboot could not make a prefix in $work"

"$run" "$installer" /S || fail "the installer failed"
settle
folder="$QUORVEL_WINEPREFIX/drive_c/Program Files/Quorvel"
menu="$QUORVEL_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvel"
for file in Quorvel.exe Dottrin.exe quorvel-cli.exe Uninstall.exe Qt6Core.dll libstdc++-6.dll \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qtiff.dll help/00overview.html help/images/format.png; do
    [[ -f $folder/$file ]] || fail "not installed: $file"
done
for entry in Quorvel.lnk Dottrin.lnk; do
    [[ -f $menu/$entry ]] || fail "no Start-menu entry $entry"
done
query() { "$run" reg query "$1" /ve 2>/dev/null | tr -d '\r'; }
query 'HKCR\.smf' | grep -q 'Quorvel\.SmfModel' || fail ".smf is not Quorvel's file type: $(query 'HKCR\.smf')"
query 'HKCR\Quorvel.SmfModel\shell\open\command' | grep -qF 'Program Files\Quorvel\Quorvel.exe" "%1"' ||
    fail "the file type does not open with the installed Quorvel: $(query 'HKCR\Quorvel.SmfModel\shell\open\command')"
query 'HKCR\Quorvel.SmfModel\DefaultIcon' | grep -qF 'Quorvel.exe,0' || fail "the file type has not Quorvel's icon"

# Opened as Explorer would open it: through the file type. Quorvel lists what it opened among
# its recent files, in its settings file, once the model is read.
cp "$model" "$work/opened by type.smf"
"$run" start /unix "$work/opened by type.smf" || fail "start could not open the model"
opened=false
for _ in $(seq 1 240); do # until Quorvel has told it, at most two minutes
    if cat "$QUORVEL_WINEPREFIX"/drive_c/users/*/AppData/Roaming/Quorvel/Quorvel.ini 2>/dev/null |
        grep -q 'opened by type.smf'; then
        opened=true
        break
    fi
    sleep 0.5
done
$opened || fail "the installed Quorvel did not open the model"
"$run" taskkill /f /im Quorvel.exe >/dev/null 2>&1 || true
settle

"$run" "$folder/Uninstall.exe" /S || fail "the uninstaller failed"
settle
[[ ! -e $folder ]] || fail "left after uninstalling: $(cd "$folder" && find . | head)"
[[ ! -e $menu ]] || fail "Start-menu entries left after uninstalling"
"$run" reg query 'HKCR\Quorvel.SmfModel' >/dev/null 2>&1 && fail "the file type is left after uninstalling"
if query 'HKCR\.smf' | grep -q 'Quorvel'; then fail ".smf still names Quorvel after uninstalling"; fi
echo "installed, opened a model through .smf, uninstalled: $(basename "$installer")"
