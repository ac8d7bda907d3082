#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian changelog made from a Keep a Changelog file: the unreleased
# entry as the coming version, dated by SOURCE_DATE_EPOCH; a dated release
# for unstable at noon of its day; list items and their continuation lines
# kept, headings and prose left out; a file without a release refused.
# The project's own CHANGELOG.md gives lines that fit Debian's 80 columns.
#   changelog_test.sh GENERATOR CHANGELOG.md
set -euo pipefail
generator=$1
project_changelog=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "changelog_test: $*" >&2; exit 1; }

cat >"$work/CHANGELOG.md" <<'MD'
# Changelog

Prose about the file.

## [Unreleased]

### Added

- A new report; with a semicolon
  and a second line.

## [0.9.0] - 2026-12-22

### Fixed

- The clock.
MD
cat >"$work/want" <<'TXT'
proctor (1.0.0) UNRELEASED; urgency=medium

  * A new report; with a semicolon
    and a second line.

 -- A Maintainer <a@example.org>  Thu, 24 Dec 2026 10:00:00 +0000

proctor (0.9.0) unstable; urgency=medium

  * The clock.

 -- A Maintainer <a@example.org>  Tue, 22 Dec 2026 12:00:00 +0000
TXT
run() {
    SOURCE_DATE_EPOCH=1798106400 cmake -DIN="$1" -DOUT="$work/got" -DVERSION=1.0.0 \
        "-DMAINTAINER=A Maintainer <a@example.org>" -P "$generator"
}
run "$work/CHANGELOG.md" || fail "the generator failed"
diff -u "$work/want" "$work/got" || fail "the changelog differs"

printf '# Changelog\n\nNothing released.\n' >"$work/none.md"
if run "$work/none.md" 2>"$work/err"; then fail "a file without a release was taken"; fi
grep -q "no release heading" "$work/err" || fail "no reason given: $(cat "$work/err")"
run "$project_changelog" || fail "$project_changelog: the generator failed"
long=$(awk 'length > 80 { print FNR ": " $0 }' "$work/got")
[[ -z $long ]] || fail "lines past 80 columns from $project_changelog:
$long"
echo "changelog: both kinds of entry, the refusal, and the project's own"
