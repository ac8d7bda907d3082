#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An installed proctor as a user runs it: `proctor new` into a temporary
# directory, then section 1 in Test mode headless through `proctor`, from
# another directory; checks the files the section wrote.
#   play_one_section.sh PATH/TO/proctor
set -euo pipefail
proctor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$proctor" --version
"$proctor" new t
cp t/SECTRES.1 sectres1.before

# The mode prompt, fourteen answers, the summary; then section 2's mode
# prompt finds the script used up (status 3).
{ echo '<Enter> 1 <Space>'; for _ in $(seq 14); do echo 'A <Enter>'; done; echo '<Enter>'; } >keys
mkdir elsewhere && cd elsewhere
status=0
PROCTOR_KEYS=../keys PROCTOR_TRANSCRIPT=../transcript PROCTOR_PROGRAM_LOG=../programs \
    "$proctor" ../t || status=$?
cd ..

fail() { echo "play_one_section: $*" >&2; exit 1; }
[[ $status -eq 3 ]] || fail "proctor ended with status $status, not 3 (out of keys)"
[[ $(tr '\n' ' ' <programs) == "SPLASH CHOOSER EXAMRUN EXAMRUN " ]] || fail "programs: $(cat programs)"
grep -q 'Take test section # 2 in which mode?' transcript || fail "section 2 was not offered"
[[ $(head -c 3 t/SECT.NUM) == " 2 " ]] || fail "SECT.NUM: $(od -c t/SECT.NUM)"
! cmp -s t/SECTRES.1 sectres1.before || fail "SECTRES.1 was not written"
grep -q 'SECTION # 1 SUMMARY' transcript || fail "no section summary"
echo "play_one_section: section 1 played and saved through $proctor"
