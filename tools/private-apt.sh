# Sourced by the scripts that fetch Debian packages without installing them
# (arm64-sysroot.sh, port-root.sh, sdl12-compat.sh, handheld-toolchain.sh):
#
#   private_apt DIR ARCHS [SUITE]
#
# makes DIR an apt state of its own for ARCHS (one architecture, or several
# separated by commas, the first being the native one), with package lists,
# cache and an empty status, so that nothing counts as already installed;
# points apt at it through APT_CONFIG and reads the package lists into it.
# The machine's own package lists and database are neither needed nor
# changed.
#
# Without SUITE apt reads the machine's own package sources. With SUITE
# (another Debian release, such as bullseye) it reads a sources list of its
# own, DIR/sources.list: the machine's Debian sources with their release name
# replaced by SUITE, binary and source packages both. The archive is the one
# this machine is set up to use, so no address is written down here.
private_apt() {
    local dir=$1 archs=$2 suite=${3:-} arch list=
    arch=${archs%%,*}
    rm -rf "$dir"
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    : >"$dir/status"
    if [ -n "$suite" ]; then
        private_apt_sources "$suite" >"$dir/sources.list"
        [ -s "$dir/sources.list" ] || {
            echo "private-apt: the machine's package sources name no Debian release" >&2
            return 1
        }
        list="Dir::Etc::SourceList \"$dir/sources.list\";
Dir::Etc::SourceParts \"/dev/null\";"
    fi
    cat >"$dir/apt.conf" <<CONF
APT::Architecture "$arch";
APT::Architectures { "${archs//,/\"; \"}"; };
APT::Install-Recommends "false";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
$list
CONF
    export APT_CONFIG=$dir/apt.conf
    apt-get update -qq
}

# The machine's Debian sources (one-line and deb822 files alike, as apt
# itself reports them) moved to another release: "bookworm-updates" becomes
# "bullseye-updates", and so on. Third-party sources are left out, and so is
# the security archive of an older release: the archive this machine reaches
# lists bullseye's security updates but serves none of their files, so apt
# would choose versions it cannot download. A release's point updates carry
# the security fixes of their time.
private_apt_sources() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 0
    python3 - "$codename" "$1" <<'PY'
import glob, re, sys
old, new = sys.argv[1], sys.argv[2]
entries = []
def add(uri, suite, components, signed):
    if new != old and suite.endswith("-security"):
        return
    if suite == old or suite.startswith(old + "-"):
        entries.append((uri, new + suite[len(old):], components, signed))
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        words = line.split("#", 1)[0].split()
        if len(words) < 3 or words[0] != "deb":
            continue
        words = words[1:]
        options = ""
        if words[0].startswith("["):
            while not words[0].endswith("]"):
                options += words.pop(0) + " "
            options += words.pop(0)
        signed = re.search(r"signed-by=(\S+?)\]?(\s|$)", options)
        add(words[0], words[1], " ".join(words[2:]), signed.group(1) if signed else "")
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line:
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled") == "no":
            continue
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                add(uri, suite, fields.get("components", "main"), fields.get("signed-by", ""))
for uri, suite, components, signed in entries:
    option = f"[signed-by={signed}] " if signed else ""
    for kind in ("deb", "deb-src"):
        print(f"{kind} {option}{uri} {suite} {components}")
PY
}
