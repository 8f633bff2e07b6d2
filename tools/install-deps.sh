#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and generates the locales named in $LOCALES
# (one test pass runs under a German locale; a missing locale falls back to C without a word). Skips
# what is there already.
set -euo pipefail
packages=("$@")
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
canonical() { tr 'A-Z' 'a-z' | tr -d '-'; }
missingLocales=()
for l in ${LOCALES:-}; do
    if ! locale -a 2>/dev/null | canonical | grep -qx "$(echo "$l" | canonical)"; then
        missingLocales+=("$l")
    fi
done
[ ${#missing[@]} -eq 0 ] && [ ${#missingLocales[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: need root or sudo for: ${missing[*]} ${missingLocales[*]}" >&2; exit 1; }
    sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e '^lock$' -e '^partial$' || true)" ]; then
        $sudo apt-get update
    fi
    echo "install-deps: installing ${missing[*]}"
    if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
        # A stale package list is the usual cause: refresh once and try again.
        $sudo apt-get update
        $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
fi
if [ ${#missingLocales[@]} -gt 0 ]; then
    # Listed in /etc/locale.gen, a locale survives the locales package regenerating its archive.
    for l in "${missingLocales[@]}"; do
        if grep -q "^# *$l " /etc/locale.gen; then
            $sudo sed -i "s/^# *\($l .*\)/\1/" /etc/locale.gen
        elif ! grep -q "^$l " /etc/locale.gen; then
            echo "$l ${l#*.}" | $sudo tee -a /etc/locale.gen > /dev/null
        fi
    done
    echo "install-deps: generating ${missingLocales[*]}"
    $sudo locale-gen
fi
