#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages the build made: every option the program's --help names
# is in its page as man shows it, and groff sets the page without a warning.
# Usage: man_test.sh MAN_DIR PROGRAM...
set -euo pipefail
man_dir=$1
shift
fail() { echo "man test: $*" >&2; exit 1; }
for tool in man groff; do
    command -v "$tool" > /dev/null || fail "$tool not found (packages man-db, groff-base)"
done

for prog in "$@"; do
    name=$(basename "$prog")
    page=$man_dir/$name.1
    [ -f "$page" ] || fail "$page was not made"
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff failed on $name.1: $warnings"
    [ -z "$warnings" ] || fail "groff warns on $name.1: $warnings"
    shown=$(MANWIDTH=80 man -l "$page" 2> /dev/null | col -bx)
    grep -q "^NAME" <<< "$shown" || fail "man -l shows no NAME section for $name.1"
    grep -Eq "^ +$name +- " <<< "$shown" || fail "the NAME line of $name.1 does not name $name"
    # The options of the help: the words starting with '-' at the start of
    # an option line (a few spaces in), "-h, --help" giving both.
    options=$("$prog" --help | sed -n 's/^ \{2,6\}\(-[^ ].*\)/\1/p' | sed 's/  .*//' |
        grep -oE '(^|, )--?[a-zA-Z][a-zA-Z-]*|^--$' | sed 's/^, //')
    [ -n "$options" ] || fail "found no options in $name --help"
    while read -r opt; do
        grep -Eq -- "(^|[ ,])$opt([ ,=]|\$)" <<< "$shown" || fail "$name.1 lacks the option $opt of --help"
    done <<< "$options"
    echo "man test: $name.1 names all $(wc -l <<< "$options") options of its --help"
done
