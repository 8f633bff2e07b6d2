#!/usr/bin/env bash
# Generates the locales the tests also run under (one test pass uses a German locale); skips those that
# exist. A locale that is missing falls back to C without a word, so that pass checks for it.
set -euo pipefail
have() { locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-' | grep -qx "$(echo "$1" | tr 'A-Z' 'a-z' | tr -d '-')"; }
missing=()
for l in "$@"; do
    have "$l" || missing+=("$l")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-locales: need root or sudo to generate: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
# Listed in /etc/locale.gen, the locale survives the locales package regenerating its archive.
for l in "${missing[@]}"; do
    if grep -q "^# *$l " /etc/locale.gen; then
        $sudo sed -i "s/^# *\($l .*\)/\1/" /etc/locale.gen
    elif ! grep -q "^$l " /etc/locale.gen; then
        echo "$l ${l#*.}" | $sudo tee -a /etc/locale.gen > /dev/null
    fi
done
echo "install-locales: generating ${missing[*]}"
$sudo locale-gen
