# Sourced by the scripts that fetch Debian packages without installing them
# (arm64-sysroot.sh, port-root.sh, sdl12-compat.sh):
#
#   private_apt DIR ARCH
#
# makes DIR an apt state of its own for ARCH (package lists, cache and an
# empty status, so that nothing counts as already installed), points apt at
# it through APT_CONFIG and reads the package lists into it. The machine's
# own package lists and database are neither needed nor changed.
private_apt() {
    local dir=$1 arch=$2
    rm -rf "$dir"
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    : >"$dir/status"
    cat >"$dir/apt.conf" <<CONF
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
CONF
    export APT_CONFIG=$dir/apt.conf
    apt-get update -qq
}
