#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-tools-dev qt6-l10n-tools
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libtag1-dev zlib1g-dev
    libicu-dev
    clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev
    e2fsprogs bindfs fuse3 util-linux valgrind rename exfatprogs exfat-fuse dosfstools fusefat
    ntfs-3g sshfs openssh-server openssh-client samba smbnetfs strace
    id3v2 vorbis-tools flac sox
    xvfb xauth fonts-dejavu-core qt6-translations-l10n
    dpkg-dev fakeroot file lintian desktop-file-utils appstream xdg-utils
)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
