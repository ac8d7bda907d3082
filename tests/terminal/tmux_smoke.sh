#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package in a real terminal: SPLASH of the sample test in tmux at
# 80 x 25, keys sent as a person would, the screen read with capture-pane,
# and the shell left usable at the end.
#   tmux_smoke.sh BIN_DIR SAMPLE_DATA_DIR
set -u
bin=$1
sample=$2
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d)
socket="proctor-smoke-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; sleep 0.2; rm -rf "$work"; }
trap cleanup EXIT
cp -r "$sample"/. "$work"/

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s smoke \
    "env -i HOME=$work TERM=tmux-256color LANG=C.UTF-8 PS1='prompt> ' PROCTOR_SOUND=off bash --norc --noprofile"
tmux -L "$socket" set-option -g status off

screen() { tmux -L "$socket" capture-pane -p -t smoke; }
keys() { tmux -L "$socket" send-keys -t smoke "$@"; }
failed=0
# Waits up to 10 s for TEXT on the screen.
expect() {
    local text=$1 what=$2
    for _ in $(seq 1 100); do
        screen | grep -qF -- "$text" && { echo "ok: $what"; return 0; }
        sleep 0.1
    done
    echo "FAILED: $what: \"$text\" not on the screen:"
    screen | sed 's/^/  | /'
    failed=1
    return 1
}
# The row (1-based) on which TEXT first appears.
row_of() { screen | grep -nF -- "$1" | head -1 | cut -d: -f1; }

keys "cd $work && $bin/SPLASH" Enter
expect "-►" "the menu shows its marker" || exit 1
expect "◄┘ to confirm." "the Enter glyph on the status line"
marker_row=$(row_of "-►")
[ "$marker_row" = 7 ] && echo "ok: marker on row 7" || { echo "FAILED: marker on row $marker_row"; failed=1; }
keys Down
sleep 0.5
marker_row=$(row_of "-►")
[ "$marker_row" = 8 ] && echo "ok: Down moves the marker to row 8" || { echo "FAILED: marker on row $marker_row after Down"; failed=1; }
keys Up Enter
expect "in which mode?" "entry 1 starts the test engine"
keys 1
expect "any other key to continue" "the section notice after loading"
keys Space
expect "CLOCK" "the item screen with its panel"
expect "SOUND" "the sound label"
expect "Arrows +" "the key-help line"
keys Escape
expect "Do you wish to exit?" "Esc opens the quit dialog"
keys y
expect "is incomplete" "the incomplete-section warning"
keys y
expect "SUMMARY" "the section summary"
keys Escape
expect "-►" "back on the main menu"
keys Escape
expect "exited." "the exit message"
expect "prompt>" "the shell prompt is back"
[ "$(row_of "exited.")" = 1 ] && echo "ok: the exit message stays on row 1" || { echo "FAILED: exit message not on row 1"; failed=1; }
keys "clear; stty -a | tr ' ' '\n' | grep -x -e echo -e icanon | sort | tr '\n' ' '; echo END" Enter
expect "echo icanon END" "echo and canonical input restored"
cursor=$(tmux -L "$socket" display-message -p -t smoke '#{cursor_flag}')
[ "$cursor" = 1 ] && echo "ok: cursor visible" || { echo "FAILED: cursor hidden after the package ended"; failed=1; }
# The site's own menu beside CHOOSER, outside the package, starts with
# none of the signals the package keeps blocked (the shell here blocks none).
mkdir "$work/site" && cp "$bin/CHOOSER" "$work/site/"
printf '#!/usr/bin/env -S grep -h SigBlk /proc/self/status\n' >"$work/site/TOPSHELF"
chmod +x "$work/site/TOPSHELF"
keys "clear; $work/site/CHOOSER" Enter
expect "-►" "CHOOSER beside a TOPSHELF" || exit 1
keys Escape
expect "SigBlk:" "Esc starts TOPSHELF"
# It writes where the package's screen left the cursor: join the lines it wraps.
blocked=$(tmux -L "$socket" capture-pane -p -J -t smoke | grep -o 'SigBlk:.*' | head -1 | awk '{print $2}')
[ "$blocked" = 0000000000000000 ] && echo "ok: TOPSHELF has no signal blocked" ||
    { echo "FAILED: TOPSHELF starts with signals blocked: $blocked"; failed=1; }
exit $failed
