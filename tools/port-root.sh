#!/usr/bin/env bash
# Makes the smallest arm64 system a handheld's port can count on:
#
#   tools/port-root.sh BUILD_DIR
#
# Handheld systems differ in almost everything, but each has the C library,
# the C++ runtime and SDL2 with whatever SDL2 itself needs. This root is
# exactly that, as the oldest systems the port manager serves have it:
# Debian 11's (bullseye's) arm64 packages libc6 (glibc 2.31), libstdc++6
# (GCC 10), libgcc-s1 and libsdl2-2.0-0 with their whole dependency closure
# (downloaded with a private apt state whose status is empty, so nothing
# counts as already there), extracted into BUILD_DIR/port-root and never
# installed.
#
# tools/make-port.sh bundles every library the game needs that this root
# lacks; tests/port_e2e.py runs the port under qemu-aarch64 with this root as
# its whole system, so a library missing from the bundle shows there.
#
# Done once; later calls return at once. Two callers at the same time wait for
# each other rather than extract over each other.
set -euo pipefail
build=$(cd "$1" && pwd)
apt=$build/port-root-apt
root=$build/port-root

packages=(libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0)

exec 9>"$build/port-root.lock"
flock 9
[ -f "$root/.complete" ] && exit 0

rm -rf "$root"
mkdir -p "$root"
# shellcheck source=tools/private-apt.sh
source "$(dirname "$0")/private-apt.sh"
private_apt "$apt" arm64 bullseye
apt-get install -qq --download-only -y "${packages[@]}" >/dev/null

# Which package brought each file: make-port.sh says where a library the
# root provides comes from.
: >"$root.packages"
for deb in "$apt"/cache/archives/*.deb; do
    dpkg-deb -x "$deb" "$root"
    name=$(dpkg-deb -f "$deb" Package)
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e '/\/$/d' -e '/^$/d' \
        -e "s|^|$name\t|" >>"$root.packages"
done
# Links that point to /usr/lib/... must point into the root: qemu-aarch64 -L
# looks a guest path up under the root, and the host would follow an absolute
# link out of it.
while IFS= read -r link; do
    ln -sfn "$root$(readlink "$link")" "$link"
done < <(find "$root" -type l -lname '/*')
echo "port-root: $(ls "$apt"/cache/archives/*.deb | wc -l) packages," \
    "$(du -sm "$root" | cut -f1) MiB"
touch "$root/.complete"
