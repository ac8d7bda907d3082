#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a prefix that holds a file of its own already: the
# installed tree has its files where they belong, runs a section from
# elsewhere, and writes nothing into the prefix; scripts/uninstall then
# leaves the prefix as it was before the install.
#   install_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'chmod -R u+w "$prefix"; rm -rf "$prefix"' EXIT
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
echo "someone else's" >"$prefix/bin/other"
# Every path, its type and mode, and a file's size and time: an install
# and an uninstall change only the times of directories.
contents() {
    (cd "$prefix" && find . \( -type f -printf '%p f %m %s %T@\n' \) -o -printf '%p %y %m\n' | sort)
}
before_install=$(contents)
find "$prefix" -type d >"$prefix.dirs"
trap 'chmod -R u+w "$prefix"; rm -rf "$prefix" "$prefix.dirs"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "install_test: $*" >&2; exit 1; }
for f in bin/proctor bin/itembank share/man/man1/proctor.1.gz share/man/man1/itembank.1.gz \
         share/man/man1/proctor-results.1.gz share/man/man1/proctor-serve.1.gz \
         share/man/man5/proctor.5.gz share/doc/proctor/README.md share/doc/proctor/FORMAT.md \
         share/doc/proctor/copyright share/doc/proctor/changelog.gz \
         share/bash-completion/completions/proctor share/bash-completion/completions/itembank \
         share/proctor/sample/PARMS.TXT share/proctor/sample/SECTDAT.1; do
    [[ -e $prefix/$f ]] || fail "$f is not installed"
done
for page in "$prefix"/share/man/man*/*.gz; do
    gzip -t "$page" || fail "${page#"$prefix"/} is not a whole gzip file"
done
for p in SPLASH CHOOSER EXAMRUN OUTCOMES TALLY BARCHART ERRATA BANKRSET \
         proctor-results proctor-serve; do
    [[ -x $prefix/libexec/proctor/$p ]] || fail "libexec/proctor/$p is not installed"
done
[[ ! -e $prefix/share/proctor/sample/.built ]] || fail "the build's stamp was installed"

listing() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort); }

before=$(listing)
chmod -R a-w "$prefix"
"$here/../support/permission_bits_honoured.sh" "$here/play_one_section.sh" "$prefix/bin/proctor"
chmod -R u+w "$prefix"
[[ $(listing) == "$before" ]] || fail "the run changed the prefix"

"$here/../../scripts/uninstall" "$1/install_manifest.txt" "$prefix" "$prefix.dirs" >/dev/null
after_uninstall=$(contents)
[[ $after_uninstall == "$before_install" ]] ||
    fail "uninstall did not leave the prefix as it was:
$(diff <(echo "$before_install") <(echo "$after_uninstall"))"
