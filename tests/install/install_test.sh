#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the installed tree has its files
# where they belong, runs a section from elsewhere, and writes nothing
# into the prefix.
#   install_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "install_test: $*" >&2; exit 1; }
for f in bin/proctor bin/itembank share/man/man1/proctor.1 share/man/man1/itembank.1 share/man/man1/proctor-results.1 \
         share/man/man5/proctor.5 share/doc/proctor/README.md share/doc/proctor/FORMAT.md \
         share/proctor/sample/PARMS.TXT share/proctor/sample/SECTDAT.1; do
    [[ -e $prefix/$f ]] || fail "$f is not installed"
done
for p in SPLASH CHOOSER EXAMRUN OUTCOMES TALLY BARCHART ERRATA BANKRSET; do
    [[ -x $prefix/libexec/proctor/$p ]] || fail "libexec/proctor/$p is not installed"
done
[[ ! -e $prefix/share/proctor/sample/.built ]] || fail "the build's stamp was installed"

listing() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort); }
before=$(listing)
chmod -R a-w "$prefix"
"$here/play_one_section.sh" "$prefix/bin/proctor"
chmod -R u+w "$prefix"
[[ $(listing) == "$before" ]] || fail "the run changed the prefix"
