#!/bin/bash
# Starts Dusklick on a handheld, from its port folder.
#
# The port manager (PortMaster) installs this script in the system's ports
# folder and the game's folder, dusklick/, beside it. When the manager's
# control script is there it tells where the ports live and which pad this
# is, brings gptokeyb for the hotkey that ends the game (usually select and
# start) and shows messages on the screen; without it the game folder is simply the
# one beside this script (a link to the script finds it too), so the port
# also runs when copied by hand.
#
# The game, its libraries and its saves stay inside dusklick/: nothing of the
# system's is touched. This script's standard output is exactly the game's;
# everything else it and the manager's tools have to say goes to standard
# error. Both, from the game folder's check on, are also in dusklick/log.txt.
# A SIGTERM, SIGINT, SIGHUP or SIGQUIT to this script reaches the game, the
# script ends with the game's status and never leaves the game running.
#
# DUSKLICK_WRAPPER, when set, is put in front of the game's command, split on
# spaces: "gdb --args", "strace -f -o /tmp/trace", "valgrind", or an emulator
# such as "qemu-aarch64 -L /some/arm64/root". A message on the screen stays
# there DUSKLICK_MESSAGE_SECONDS (5) before the script ends.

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

# Where the script itself lies, links followed: a link to it in a menu
# folder must not look for dusklick/ beside the link.
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")

game=
launching=
interrupted=0
pending=
pending_status=
# Before the game's start is under way there is nothing to pass a signal on
# to; once it is (gptokeyb running), the start is called off or the signal
# waits for the game's process id.
# shellcheck disable=SC2317  # run by the traps below
on_signal() {
    if [ -n "$game" ]; then
        interrupted=1
        kill -s "$1" "$game" 2>/dev/null
    elif [ -n "$launching" ]; then
        pending=$1
        pending_status=$((128 + $2))
    else
        exit $((128 + $2))
    fi
}
trap 'on_signal TERM 15' TERM
trap 'on_signal INT 2' INT
trap 'on_signal HUP 1' HUP
trap 'on_signal QUIT 3' QUIT

# The manager's functions print as they please: on standard error they stay
# out of the game's output. Until the game folder is known there is no log:
# what they say meanwhile waits in a file of its own (fd 4) and joins the
# log when it begins.
early=$(mktemp 2>/dev/null) || early=
trap 'rm -f "$early"' EXIT
if [ -n "$early" ]; then
    exec 4>>"$early"
else
    exec 4>&2
fi
said_early() {
    exec 4>&-
    if [ -n "$early" ]; then
        cat "$early" >&2
        rm -f "$early"
    fi
}
manager="no port manager"
if [ -f "$controlfolder/control.txt" ]; then
    manager="the port manager's control folder $controlfolder"
    # shellcheck source=/dev/null
    source "$controlfolder/control.txt" >&4 2>&4
    if [ -f "$controlfolder/mod_${CFW_NAME}.txt" ]; then
        # shellcheck source=/dev/null
        source "$controlfolder/mod_${CFW_NAME}.txt" >&4 2>&4
    fi
    get_controls >&4 2>&4
    # shellcheck disable=SC2154  # both set by the control script
    GAMEDIR="/$directory/ports/dusklick"
    # The manager knows this device's pad; SDL2 (under the SDL 1.2 layer the
    # game talks to) reads the mapping from here.
    # shellcheck disable=SC2154
    export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"
else
    GAMEDIR="$here/dusklick"
fi

finish() {
    if declare -F pm_finish >/dev/null; then
        pm_finish >&2
    fi
}

# Started from the menu, nobody reads standard error: the manager's message
# helper puts the words on the screen, long enough to be read.
say() {
    said_early
    echo "Dusklick.sh: $1" >&2
    if declare -F pm_message >/dev/null; then
        pm_message "Dusklick: $1" >&2
        sleep "${DUSKLICK_MESSAGE_SECONDS:-5}"
    fi
}

if [ ! -d "$GAMEDIR" ]; then
    say "no game folder at $GAMEDIR; install the port again."
    finish
    exit 1
fi
if [ ! -f "$GAMEDIR/dusklick" ] || [ ! -x "$GAMEDIR/dusklick" ] || [ ! -d "$GAMEDIR/assets" ]; then
    say "the game folder $GAMEDIR lacks the game or its assets; install the port again."
    finish
    exit 1
fi
cd "$GAMEDIR" || {
    say "cannot enter the game folder $GAMEDIR."
    finish
    exit 1
}

# The two streams stay apart on their way out and meet in the log. The tees
# ignore the stop signals a terminal sends the whole group, so that they
# carry the game's last words until it closes its end.
: >"$GAMEDIR/log.txt"
exec > >(trap '' INT QUIT TERM HUP; exec tee -a "$GAMEDIR/log.txt") \
    2> >(trap '' INT QUIT TERM HUP; exec tee -a "$GAMEDIR/log.txt" >&2)
said_early
echo "Dusklick.sh: the game folder is $GAMEDIR; $manager" >&2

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

# Without a udev daemon, SDL2 releases as old as bullseye's 2.0.14 crash as
# the game quits (their pads code lets go of a udev watch it never got),
# after the progress is saved but with a crash for an exit status. Looking
# for pads in /dev/input needs no daemon and works on all of them.
if [ ! -e /run/udev/control ]; then
    export SDL_JOYSTICK_DISABLE_UDEV="${SDL_JOYSTICK_DISABLE_UDEV:-1}"
fi

wrapper=()
if [ -n "${DUSKLICK_WRAPPER:-}" ]; then
    read -r -a wrapper <<<"$DUSKLICK_WRAPPER"
fi

launching=1
# The manager's gptokeyb ends the program of that name on the exit hotkey.
# Its command line comes from the control script as one string, options (and
# the manager's sudo, where the system needs it) included.
keys=
if [ -n "${GPTOKEYB:-}" ]; then
    # shellcheck disable=SC2086
    $GPTOKEYB "dusklick" >&2 &
    keys=$!
fi

if declare -F pm_platform_helper >/dev/null; then
    pm_platform_helper "$GAMEDIR/dusklick" >&2
fi

# gptokeyb may run as root, so it is ended the way it was started. Not
# waited for: should it outstay the signal, the manager's pm_finish ends
# every gptokeyb for good.
end_keys() {
    if [ -n "$keys" ]; then
        # shellcheck disable=SC2086
        $ESUDO kill -s TERM "$keys" 2>/dev/null
    fi
}

# Asked to stop already: no game to start. (A signal in the instant of the
# fork goes to the new process id below; it could meet the child before it
# is the game, so that instant is kept as short as can be.)
if [ -n "$pending" ]; then
    echo "Dusklick.sh: stopped (SIG$pending) before the game started" >&2
    end_keys
    finish
    exit "$pending_status"
fi

# In the background so that this shell can pass signals on: a shell waiting
# for a command in the foreground runs its traps only after the command ends.
# A plain background command would start with SIGINT and SIGQUIT ignored;
# in a subshell of its own the game gets them as a foreground one would.
(
    trap - INT QUIT
    exec "${wrapper[@]}" ./dusklick --fullscreen
) &
game=$!
if [ -n "$pending" ]; then
    interrupted=1
    kill -s "$pending" "$game" 2>/dev/null
fi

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
echo "Dusklick.sh: the game ended with status $status" >&2

end_keys
finish
exit "$status"
