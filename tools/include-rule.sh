#!/usr/bin/env bash
# The include rule, platform <- shop <- app <- hosts, checked two ways:
#  1. over the include graph: every header a unit names in quotes lives in its
#     own room or a room under it, and no include reaches into another folder
#     by a path;
#  2. by the build: a unit of a lower room that includes a header of a higher
#     one does not compile (tests/include-rule/, built against each room's own
#     include path).
# usage: tools/include-rule.sh SOURCE_DIR [BUILD_DIR]
set -euo pipefail
root=$1
build=${2:-}
cd "$root"

declare -A room_of
for room in platform shop app; do
    for header in src/$room/*.h; do
        room_of[$(basename "$header")]=$room
    done
done
rank() {
    case $1 in
        platform) echo 0 ;;
        shop) echo 1 ;;
        app) echo 2 ;;
        *) echo 3 ;;  # the hosts
    esac
}

broken=0
while IFS= read -r file; do
    case $file in
        src/platform/*) own=platform ;;
        src/shop/*) own=shop ;;
        src/app/*) own=app ;;
        *) own=host ;;
    esac
    while IFS= read -r name; do
        if [[ $name == */* ]]; then
            echo "include-rule: $file includes \"$name\" by a path" >&2
            broken=1
            continue
        fi
        target=${room_of[$name]:-}
        [ -n "$target" ] || continue  # SDL's, a host's own or the system's
        if [ "$(rank "$target")" -gt "$(rank "$own")" ]; then
            echo "include-rule: $file ($own) includes $name ($target)" >&2
            broken=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(ls src/*.cpp src/*/*.cpp src/*/*.h web/*.cpp web/*.h 2>/dev/null)
[ "$broken" -eq 0 ] || exit 1
echo "include-rule: every include runs platform <- shop <- app <- hosts"

[ -n "$build" ] || exit 0
for target in include_rule_platform_sees_shop include_rule_shop_sees_app \
    include_rule_platform_sees_app; do
    header=$(sed -n 's/^#include "\(.*\)"/\1/p' "tests/include-rule/${target#include_rule_}.cpp")
    if output=$(cmake --build "$build" --target "$target" 2>&1); then
        echo "include-rule: $target compiled: the build lets a room see $header" >&2
        exit 1
    fi
    if ! grep -q "$header: No such file or directory" <<< "$output"; then
        echo "include-rule: $target failed, but not for want of $header:" >&2
        echo "$output" | tail -n 20 >&2
        exit 1
    fi
done
echo "include-rule: the build refuses a header from a higher room"
