#!/bin/bash
# Starts Dusklick on a handheld, from its port folder.
#
# The port manager (PortMaster) installs this script in the system's ports
# folder and the game's folder, dusklick/, beside it. When the manager's
# control script is there it tells where the ports live and which pad this
# is; without it the game folder is simply the one beside this script, so the
# port also runs when copied by hand.
#
# The game, its libraries and its saves stay inside dusklick/: nothing of the
# system's is touched. The game's standard output passes through unchanged,
# its error messages also go to dusklick/log.txt. A SIGTERM or SIGINT to this
# script reaches the game, and the script ends with the game's status.
#
# DUSKLICK_WRAPPER, when set, is put in front of the game's command, split on
# spaces: "gdb --args", "strace -f -o /tmp/trace", "valgrind", or an emulator
# such as "qemu-aarch64 -L /some/arm64/root".

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}

if [ -d "/opt/system/Tools/PortMaster/" ]; then
    controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
    controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
    controlfolder="$XDG_DATA_HOME/PortMaster"
else
    controlfolder="/roms/ports/PortMaster"
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ -f "$controlfolder/control.txt" ]; then
    # shellcheck source=/dev/null
    source "$controlfolder/control.txt"
    if [ -f "$controlfolder/mod_${CFW_NAME}.txt" ]; then
        # shellcheck source=/dev/null
        source "$controlfolder/mod_${CFW_NAME}.txt"
    fi
    get_controls
    GAMEDIR="/$directory/ports/dusklick"
    # The manager knows this device's pad; SDL2 (under the SDL 1.2 layer the
    # game talks to) reads the mapping from here.
    export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"
else
    GAMEDIR="$here/dusklick"
fi

cd "$GAMEDIR" || {
    echo "Dusklick.sh: no game folder at $GAMEDIR" >&2
    exit 1
}

# Only the libraries a handheld may lack come with the port; glibc, the C++
# runtime and SDL2 are the system's. No empty entry when the variable was
# unset: that would make the loader search the current folder too.
export LD_LIBRARY_PATH="$GAMEDIR/libs.aarch64${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# Progress and settings live inside the port, so they go with it when it is
# copied or removed, whatever HOME is on this system (often read-only).
mkdir -p "$GAMEDIR/saves"
export XDG_DATA_HOME="$GAMEDIR/saves"
export XDG_CONFIG_HOME="$GAMEDIR/saves"

# The pad appears as an SDL2 game controller, so its buttons arrive in SDL2's
# order (A 0, B 1, Back 4, Start 6, shoulders 9 and 10, d-pad 11 to 14) on
# every device SDL2 knows; the game then needs no per-device numbers. For a
# pad SDL2 does not know, start with 0 and set the numbers in
# saves/dusklick/settings.txt.
export SDL12COMPAT_USE_GAME_CONTROLLERS="${SDL12COMPAT_USE_GAME_CONTROLLERS:-1}"

wrapper=()
if [ -n "${DUSKLICK_WRAPPER:-}" ]; then
    read -r -a wrapper <<<"$DUSKLICK_WRAPPER"
fi

if declare -F pm_platform_helper >/dev/null; then
    pm_platform_helper "$GAMEDIR/dusklick"
fi

game=
interrupted=0
# Asked to stop before the game is up: nothing to pass the signal on to.
forward() {
    [ -n "$game" ] || exit $((128 + $2))
    interrupted=1
    kill -s "$1" "$game" 2>/dev/null
}
trap 'forward TERM 15' TERM
trap 'forward INT 2' INT

# In the background so that this shell can pass signals on: a shell waiting
# for a command in the foreground runs its traps only after the command ends.
"${wrapper[@]}" ./dusklick --fullscreen 2> >(tee "$GAMEDIR/log.txt" >&2) &
game=$!

wait "$game"
status=$?
# A trapped signal cuts the wait short while the game still runs; the next
# wait has the game's own status. Should the game have been reaped already,
# that wait answers 127, which is not the game's.
while [ "$interrupted" = 1 ]; do
    interrupted=0
    wait "$game"
    got=$?
    [ "$got" = 127 ] || status=$got
done

if declare -F pm_finish >/dev/null; then
    pm_finish
fi
exit "$status"
