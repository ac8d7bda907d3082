#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's picture of the item screen: the sample laid out, played
# headless to its first item, and the last frame of the transcript drawn
# in the 16 text colours by headless Chromium.
#   doc/screenshot.sh [BIN]    (BIN: where proctor is; default build-release/bin)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build-release/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/proctor" new "$work/t" >/dev/null 2>&1
printf '<wait 3> <Enter> 1 <Space> <Down> <wait 75>\n' >"$work/keys"
PROCTOR_KEYS="$work/keys" PROCTOR_TRANSCRIPT="$work/frames" "$bin/proctor" "$work/t" || true

# The last frame: its header, 25 rows of text, 25 rows of colour codes.
start=$(grep -n '^== ' "$work/frames" | tail -1 | cut -d: -f1)
# Bash counts characters in a UTF-8 locale, so a box-drawing character is one column.
export LC_ALL=C.UTF-8
rgb=(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
     555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff)
codes=0123456789abcdefghijklmnopqrstuv
mapfile -t frame < <(tail -n +"$((start + 1))" "$work/frames" | head -50)
{
    echo '<!doctype html><meta charset=utf-8><style>body{margin:0;background:#000}'
    echo 'pre{margin:12px;font:20px/1.2 "DejaVu Sans Mono",monospace}</style><pre>'
    for ((row = 0; row < 25; ++row)); do
        text=${frame[row]}
        colours=${frame[row + 25]}
        line="" open=""
        for ((col = 0; col < 80; ++col)); do
            c=${text:col:1}
            [ -z "$c" ] && c=" "
            prefix=${codes%%"${colours:col:1}"*}
            code=$(( ${#prefix} % 16 ))
            if [ "$code" != "$open" ]; then
                [ -n "$open" ] && line+="</span>"
                line+="<span style=\"color:#${rgb[code]}\">"
                open=$code
            fi
            case $c in
                "<") c="&lt;" ;; ">") c="&gt;" ;; "&") c="&amp;" ;;
            esac
            line+=$c
        done
        echo "$line</span>"
    done
    echo '</pre>'
} >"$work/screen.html"

flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --hide-scrollbars --user-data-dir="$work/profile")
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
chromium "${flags[@]}" --window-size=990,625 --screenshot="$root/doc/item-screen.png" \
    "file://$work/screen.html" >/dev/null 2>&1
echo "doc/item-screen.png"
