#!/usr/bin/env bash
# Runs inside the booted clean Debian 12 (see run.sh), as root: installs the package the way a user does,
# without recommendations, tries what it ships, and purges it.
set -euo pipefail
package=$1
export DEBIAN_FRONTEND=noninteractive
step() { printf '\n== %s\n' "$*"; }
fail() { echo "package-e2e: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

step "apt install --no-install-recommends $(basename "$package")"
apt-get update -q
apt-get install -y -q --no-install-recommends "$package"
dpkg-query -L disk-sorvik >/tmp/package-files
for dependency in libqt6svg6 polkitd pkexec; do
    installed "$dependency" || fail "$dependency was not installed with the package"
done
for recommended in fonts-inter plocate udisks2; do
    ! installed "$recommended" || fail "$recommended came in although recommendations were left out"
done

step "sorvik on the command path"
[ "$(command -v sorvik)" = /usr/bin/sorvik ] || fail "sorvik is not a command after the install"
sorvik version

step "the helper's socket"
[ "$(systemctl is-enabled disk-sorvik-helper.socket)" = enabled ] || fail "the socket is not enabled"
[ "$(systemctl is-active disk-sorvik-helper.socket)" = active ] || fail "the socket is not listening"
[ -S /run/disk-sorvik/helper.sock ] || fail "no socket at /run/disk-sorvik/helper.sock"

step "systemd-analyze security disk-sorvik-helper.service"
systemd-analyze security --no-pager disk-sorvik-helper.service | tail -n 1
# The threshold is the exposure times ten: 5.0 at most.
systemd-analyze security --no-pager --threshold=50 disk-sorvik-helper.service >/dev/null ||
    fail "the helper's exposure is above 5.0"

# What the checks below need; none of it brings Qt's SVG plugins or the package's recommendations.
step "the tools of the checks"
apt-get install -y -q --no-install-recommends man-db appstream xvfb xauth at-spi2-core python3-pyatspi \
    >/dev/null

step "man sorvik, man disk-sorvik"
for page in sorvik disk-sorvik; do
    text=$(MANWIDTH=80 man -P cat "$page" 2>&1) || fail "man $page: $text"
    head -n 4 <<<"$text"
    grep -q "^NAME" <<<"$text" || fail "man $page shows no page"
done

step "appstreamcli validate"
appstreamcli validate --pedantic --no-net /usr/share/metainfo/com.qetra.DiskSorvik.metainfo.xml
appstreamcli get com.qetra.DiskSorvik >/dev/null 2>&1 || appstreamcli refresh-cache --force >/dev/null 2>&1 || true

# The administrator tasks' tools, the DNS resolver last: it takes over name resolution, after which
# this run needs no more downloads.
step "the administrator tasks' tools"
apt-get install -y -q --no-install-recommends plocate gtk-update-icon-cache hicolor-icon-theme \
    desktop-file-utils >/dev/null
apt-get install -y -q --no-install-recommends systemd-resolved >/dev/null
# The bus learns of the resolver's name only once it reads its new configuration.
systemctl reload dbus
systemctl restart systemd-resolved
[ "$(systemctl is-active systemd-resolved)" = active ] || fail "systemd-resolved does not run"

# A user whom polkit lets run the tasks: this local rule stands in for the administrator who types the
# password in the desktop's authentication dialog.
step "the app, as a user"
useradd --create-home ann
cat >/etc/polkit-1/rules.d/49-sorvik-e2e.rules <<'RULES'
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("com.qetra.DiskSorvik.") == 0 && subject.user == "ann")
        return polkit.Result.YES;
});
RULES
systemctl restart polkit
said=$(runuser -u ann -- env -i PATH=/usr/bin:/bin HOME=/home/ann SHELL=/bin/bash LANG=C.UTF-8 sorvik install --cli)
echo "$said"
grep -q "already available: /usr/bin/sorvik" <<<"$said" || fail "sorvik install --cli did not find /usr/bin/sorvik"
[ ! -e /home/ann/.local/bin/sorvik ] || fail "sorvik install --cli linked although the command was there"
if ! runuser -u ann -- env -i PATH=/usr/bin:/bin HOME=/home/ann LANG=C.UTF-8 \
    dbus-run-session -- python3 /opt/sorvik-e2e/app_check.py; then
    echo "---- the helper's and polkit's journal ----"
    journalctl -b --no-pager -u disk-sorvik-helper.socket -u disk-sorvik-helper.service -u polkit | tail -n 60
    fail "the app, as a user, failed"
fi
echo "the record of runs:"
cat /var/lib/disk-sorvik/maintenance-runs.json
echo
systemctl show disk-sorvik-helper.service -p NoNewPrivileges -p ProtectSystem -p ProtectHome -p PrivateTmp \
    -p RestrictAddressFamilies

step "apt purge disk-sorvik"
[ -d /var/lib/disk-sorvik ] || fail "the helper kept no record in /var/lib/disk-sorvik"
apt-get purge -y -q disk-sorvik
left=""
while IFS= read -r path; do
    # Folders the package shares with others (/usr, /usr/share/…) stay; its files and own folders go.
    if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == *disk-sorvik* ]]; }; then
        left+="$path"$'\n'
    fi
done </tmp/package-files
[ -z "$left" ] || fail "purge left: $left"
[ ! -e /var/lib/disk-sorvik ] || fail "purge left /var/lib/disk-sorvik"
[ ! -e /run/disk-sorvik ] || fail "purge left /run/disk-sorvik"
echo "nothing of the package is left"
