#!/usr/bin/env bash
# Makes the arm64 sysroot that the cross build and the arm64 package use:
#
#   tools/arm64-sysroot.sh BUILD_DIR
#
# Debian's own arm64 packages of the libraries the game builds against are
# downloaded through this machine's package sources with a private apt state
# (BUILD_DIR/arm64-apt) and extracted into BUILD_DIR/arm64-sysroot. Nothing is
# installed, and the machine's dpkg is never told about arm64.
#
# Beside it, BUILD_DIR/arm64-apt/dpkg is a dpkg database that describes the
# extracted packages as if they were installed at their sysroot paths: with it
# as DPKG_ADMINDIR, dpkg-shlibdeps finds which package owns each arm64 library
# and reads that package's symbols file, so the package's dependencies come
# from the binary exactly as in a native build.
#
# Done once; later calls return at once. Two callers at the same time wait for
# each other rather than extract over each other.
set -euo pipefail
build=$(cd "$1" && pwd)
apt=$build/arm64-apt
sysroot=$build/arm64-sysroot
admindir=$apt/dpkg

packages=(libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev
    libgtest-dev libgmock-dev libstdc++-12-dev)

exec 9>"$build/arm64-sysroot.lock"
flock 9
[ -f "$sysroot/.complete" ] && exit 0

rm -rf "$sysroot"
mkdir -p "$sysroot"
# shellcheck source=tools/private-apt.sh
source "$(dirname "$0")/private-apt.sh"
private_apt "$apt" arm64
apt-get install -qq --download-only -y "${packages[@]}" >/dev/null

mkdir -p "$admindir/info" "$admindir/updates"
# The database format that names files of multiarch packages name:arch.
echo 1 >"$admindir/info/format"
: >"$admindir/status"
# arm64 is a foreign architecture of this database, as on a multiarch system.
printf 'amd64\narm64\n' >"$admindir/arch"
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
for deb in "$apt"/cache/archives/*.deb; do
    dpkg-deb -x "$deb" "$sysroot"
    name=$(dpkg-deb -f "$deb" Package)
    # Packages that may be co-installed for several architectures keep their
    # database files under name:arch.
    if [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ]; then
        name=$name:$(dpkg-deb -f "$deb" Architecture)
    fi
    {
        dpkg-deb -f "$deb" | sed '/^Status:/d'
        echo "Status: install ok installed"
        echo
    } >>"$admindir/status"
    # The files as this database's owner sees them: at their sysroot paths.
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' \
        -e "s|^|$sysroot|" >"$admindir/info/$name.list"
    rm -rf "${control:?}"/*
    dpkg-deb -e "$deb" "$control"
    for part in shlibs symbols; do
        if [ -f "$control/$part" ]; then
            cp "$control/$part" "$admindir/info/$name.$part"
        fi
    done
done
# Links that point to /usr/lib/... must point into the sysroot.
while IFS= read -r link; do
    ln -sfn "$sysroot$(readlink "$link")" "$link"
done < <(find "$sysroot" -type l -lname '/*')
echo "arm64-sysroot: $(ls "$apt"/cache/archives/*.deb | wc -l) packages," \
    "$(du -sm "$sysroot" | cut -f1) MiB"
touch "$sysroot/.complete"
