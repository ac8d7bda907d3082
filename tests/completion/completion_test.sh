#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of proctor, proctor results and itembank, run by
# bash-completion itself against the built tools: each line of the table
# is a command line typed so far and the words that must be offered.
#   completion_test.sh COMPLETION_FILE BIN_DIR
# Not -u: bash-completion's own functions read unset variables.
set -o pipefail
completion=$1
export PATH=$(cd "$2" && pwd):$PATH
source /usr/share/bash-completion/bash_completion || { echo "no bash-completion" >&2; exit 1; }
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir -p sources/in && touch bank.gift

# complete LINE: the words offered for the last word of LINE; a last word
# "_" stands for an empty one (the cursor after a space).
complete_line() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    if [[ ${COMP_WORDS[-1]} == _ ]]; then
        COMP_WORDS[-1]=""
        line=${line%_}
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.*-F ([^ ]+).*/\1/')"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
# LINE | WORDS (every one must be offered) | WORDS that must not be
while IFS='|' read -r line want unwanted; do
    [[ -z $line || $line == \#* ]] && continue
    line=${line%"${line##*[! ]}"}
    got=" $(complete_line "$line") "
    for w in $want; do
        [[ $got == *" $w "* ]] || { echo "\"$line\": $w not offered (got:$got)" >&2; failures=$((failures + 1)); }
    done
    for w in $unwanted; do
        [[ $got != *" $w "* ]] || { echo "\"$line\": $w offered (got:$got)" >&2; failures=$((failures + 1)); }
    done
done <<'TABLE'
itembank _| pack unpack check text import export | itembank
itembank ex| export | pack
itembank --v| --version |
itembank --| --help --version | --test --format
itembank pack --p| --parms | --format --per-section
itembank pack x.items -| -o --parms --data |
itembank export x.items --format _| gift qti |
itembank import b| bank.gift |
itembank unpack -o _| sources |
proctor _| new results sources | proctor
proctor re| results |
proctor new d --f| --force --from |
proctor new so| sources | bank.gift
proctor new d --from b| bank.gift |
proctor results --fo| --format |
proctor results --format _| text csv json html | gift
proctor results --name x s| sources |
proctor sources --h| --help |
TABLE
[[ $failures -eq 0 ]] || exit 1
echo "completion: every line offers what it should"
