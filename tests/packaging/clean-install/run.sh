#!/usr/bin/env bash
# The package as a user gets it: lintian on the .deb, then a clean Debian 12 booted in a container of
# its own (systemd as its first process, the system bus, logind, polkitd), where apt installs the
# package without its recommendations, the app, the manual pages, the metainfo and the helper are
# tried, and apt purges it again (inside.sh). Needs root, mmdebstrap, systemd-nspawn and the network to
# Debian's mirror; the base system is downloaded once into build/clean-debian/base.tar.
#   run.sh build/release/disk-sorvik_<version>_<arch>.deb
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
package=$(realpath "${1:?the .deb to install}")
work=${SORVIK_CLEAN_DEBIAN:-$source_dir/build/clean-debian}
limit=${SORVIK_BOOT_LIMIT:-120}

step() { printf '\n== %s\n' "$*"; }
fail() { echo "package-e2e: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (a container of its own)"

step "lintian -I --pedantic"
report=$(lintian -I --pedantic --tag-display-limit 0 "$package" 2>&1 || true)
echo "${report:-no tags}"
if grep -E '^(E|W): ' <<<"$report"; then fail "lintian reports errors or warnings"; fi
# A package made from a test build (not `make package`) has no hardening flags: SORVIK_TEST_BUILD_PACKAGE=1
# lets such a package through this one check, to try the rest.
if grep -E 'hardening' <<<"$report"; then
    [ "${SORVIK_TEST_BUILD_PACKAGE:-0}" = 1 ] || fail "lintian reports missing hardening"
    echo "package-e2e: a test build's package, so its hardening tags are not held against it"
fi

mkdir -p "$work"
if [ ! -f "$work/base.tar" ]; then
    step "a clean Debian 12 (downloaded once)"
    # The format is named: from the file name alone (".part") mmdebstrap would make a directory.
    rm -rf "$work/base.tar.part"
    mmdebstrap --variant=minbase --format=tar --include=systemd-sysv,dbus,ca-certificates bookworm \
        "$work/base.tar.part"
    mv "$work/base.tar.part" "$work/base.tar"
fi

root=$(mktemp -d "$work/root-XXXXXX")
nspawn=""
cleanup() {
    if [ -n "$nspawn" ] && kill -0 "$nspawn" 2>/dev/null; then
        kill -TERM "$nspawn" 2>/dev/null || true # the container powers off
        for _ in $(seq 1 60); do kill -0 "$nspawn" 2>/dev/null || break; sleep 0.5; done
        kill -KILL "$nspawn" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$work/base.tar"
mkdir -p "$root/opt/sorvik-e2e"
cp "$package" "$root/opt/sorvik-e2e/"
cp "$here/inside.sh" "$here/app_check.py" "$source_dir/tests/support/xdisplay.py" \
    "$source_dir/tests/support/accessible.py" "$source_dir/tests/support/fixture_home.py" "$root/opt/sorvik-e2e/"
chmod -R a+rX "$root/opt/sorvik-e2e"

step "booting the container"
# Downloaded packages are kept between runs; the system they are installed into is new each time.
mkdir -p "$work/apt-archives/partial"
systemd-nspawn --quiet --directory="$root" --boot --machine="sorvik-e2e-$$" --register=no --keep-unit \
    --bind="$work/apt-archives:/var/cache/apt/archives" --console=pipe >"$work/boot.log" 2>&1 </dev/null &
nspawn=$!
leader=""
for _ in $(seq 1 $((limit * 2))); do
    leader=$(pgrep -P "$nspawn" | head -n 1 || true)
    [ -n "$leader" ] && break
    kill -0 "$nspawn" 2>/dev/null || { cat "$work/boot.log" >&2; fail "the container did not start"; }
    sleep 0.5
done
[ -n "$leader" ] || fail "the container's systemd did not appear"
# env starts in the container's root folder: nsenter changes to it before it changes the root, so a
# shell would start in a folder it cannot name.
inside() { nsenter --target "$leader" --mount --uts --ipc --net --pid --root -- env -C / "$@"; }
# Until the container's systemd has opened its bus, systemctl fails at once, printing nothing or
# "offline"; on a busy machine that takes a while.
state=""
deadline=$((SECONDS + limit))
while { [ -z "$state" ] || [ "$state" = offline ]; } && [ "$SECONDS" -lt "$deadline" ]; do
    state=$(timeout "$limit" nsenter --target "$leader" --mount --uts --ipc --net --pid --root -- \
        systemctl is-system-running --wait 2>/dev/null || true)
    case $state in "" | offline) sleep 1 ;; esac
done
echo "the container's system is ${state:-not answering}"
[ "$state" = running ] || { inside systemctl --failed --no-pager || true; fail "the container's system is $state"; }

inside env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash /opt/sorvik-e2e/inside.sh \
    "/opt/sorvik-e2e/$(basename "$package")"
echo "package-e2e: passed"
