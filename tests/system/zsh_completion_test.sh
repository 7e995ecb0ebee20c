#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The zsh completion of gridtint-render typed into an interactive zsh on a
# pseudo-terminal: a Tab after the start of a field, a box or an option
# must complete it. Each read waits for the completed text (the test's
# timeout ends a run that never shows it). Skips (77) without zsh.
# Usage: zsh_completion_test.sh SOURCE_DIR GRIDTINT_RENDER
set -euo pipefail
src=$1
prog=$2
command -v zsh > /dev/null || { echo "zsh completion test: zsh not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/functions"
cp "$src/resources/completion/_gridtint-render" "$work/functions/"

cat > "$work/type.zsh" <<'ZSH'
# type.zsh FUNCTIONS BIN_DIR TYPED EXPECTED: types TYPED and a Tab, then
# Ctrl+X, bound to show the whole edited line as "line<...>" (the terminal
# itself only gets what changed, with the colours around it).
zmodload zsh/zpty
zpty -b z zsh -f -i
# The marks are computed, so that the echo of the command line cannot match.
zpty -w z "PS1='ready> '; fpath=($1 \$fpath); PATH=$2:\$PATH; autoload -U compinit; compinit -u -D; \
show-line() { zle -M \"line\$((6*7))<\$BUFFER>\" }; zle -N show-line; bindkey '^X' show-line; print -- mark\$((6*7))"
zpty -r z out '*mark42*ready> *' || { print -u2 "no prompt"; exit 1 }
zpty -n -w z "$3"$'\t'
zpty -n -w z $'\C-x'
zpty -r z out '*line42<*>*' || { print -u2 "no line shown"; exit 1 }
line=${${out##*line42<}%%>*}
zpty -d z
[[ $line == "$4" ]] || { print -u2 "typed '$3' + Tab: the line is '$line', not '$4'"; exit 1 }
ZSH

fail() { echo "zsh completion test: $*" >&2; exit 1; }
bin_dir=$(dirname "$prog")
[ "$(basename "$prog")" = gridtint-render ] || fail "the program must be named gridtint-render"
# The typed start | the completed word.
while IFS='|' read -r typed expected; do
    HOME=$work zsh -f "$work/type.zsh" "$work/functions" "$bin_dir" "$typed" "$expected" ||
        fail "'$typed' + Tab did not give '$expected'"
done <<'CASES'
gridtint-render --set columnC|gridtint-render --set columnCount=
gridtint-render --output m.png --edit repairM|gridtint-render --output m.png --edit repairMode=
gridtint-render --ans|gridtint-render --answer=
gridtint-render --fig|gridtint-render --figure 
CASES
echo "zsh completion test: fields, boxes and options completed"
