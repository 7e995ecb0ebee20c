#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of gridtint-render, called as bash calls it: the
# words typed so far in COMP_WORDS, the one being completed at COMP_CWORD.
# The zsh completion is checked to name every option of --help.
# Usage: completion_test.sh SOURCE_DIR GRIDTINT_RENDER
set -uo pipefail
src=$1
prog=$2
fail() { echo "completion test: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=/dev/null
source "$src/resources/completion/gridtint-render.bash" || fail "the bash completion does not load"
complete -p gridtint-render | grep -q -- "-F _gridtint_render" || fail "no completion registered for gridtint-render"

complete_words() {  # complete_words WORD...: COMPREPLY for the last word, one a line, sorted
    COMP_WORDS=("$prog" "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _gridtint_render gridtint-render "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

fields=$("$prog" --set help | sed 's/  .*/=/' | sort)
[ -n "$fields" ] || fail "gridtint-render --set help lists nothing"
boxes=$("$prog" --edit help | sed 's/  .*/=/' | sort)

# Each case: the words typed (the last being completed) | what is offered.
check() {
    local expected=$1
    shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$expected" ] || fail "completing '$*': expected [$(tr '\n' ' ' <<< "$expected")], got [$(tr '\n' ' ' <<< "$got")]"
}
check "$fields" --set ""
check "$(grep '^color' <<< "$fields")" --output m.png --set color
check "$fields" --set = ""                 # --set=FIELD, split at the '='
check "$boxes" --edit ""
check "$(printf 'repairLoops=\nrepairMode=')" --edit repair
check "--answer" --ans
check "$(printf -- '--canvas\n--click\n--config')" --c
check "$(printf 'no\nyes')" --answer ""
check "yes" --answer y
grep -qx 'columnCount=' <<< "$fields" || fail "--set help does not list columnCount"

# Files after an option that takes one, and for the data file.
mkdir "$work/d"
touch "$work/d/survey.dat" "$work/d/survey.gcnf" "$work/d/other.txt"
cd "$work/d"
check "$(printf 'survey.dat\nsurvey.gcnf')" --config surv
check "$(printf 'survey.dat\nsurvey.gcnf')" --output m.png surv
check "" --canvas ""

# Every option of --help, in the zsh completion too.
zsh_file=$src/resources/completion/_gridtint-render
for opt in $("$prog" --help | sed -n 's/^    \(--[a-z][a-z-]*\).*/\1/p'); do
    grep -qE -- "$opt(=?\[|\})" "$zsh_file" || fail "the zsh completion lacks $opt"
    # The bash completion asks the program, so every option is offered.
    complete_words "$opt" | grep -qx -- "$opt" || fail "the bash completion does not offer $opt"
done
echo "completion test: fields, boxes, answers, files and options completed"
