# Sourced by run.sh and test.sh with the build folders they write. Run through sudo, a build
# would leave files in build/ that the checkout's owner can no longer replace, and the next
# plain run would fail; the scripts call sudo themselves when packages are missing.
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} && $SUDO_USER != root && $(stat -c %u "$root") -ne 0 ]]; then
    echo "$(basename "$0"): run this as $SUDO_USER, without sudo: it calls sudo itself when packages are missing, and a build as root would leave files in build/ that $SUDO_USER cannot replace" >&2
    exit 1
fi
for dir in "$@"; do
    if [[ -e $root/$dir && ! -w $root/$dir ]]; then
        echo "$(basename "$0"): $root/$dir belongs to another user (left by a run through sudo?); remove it with: sudo rm -rf '$root/$dir'" >&2
        exit 1
    fi
done
