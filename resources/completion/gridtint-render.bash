# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for gridtint-render: its options, the field names --set
# and --edit take, and files. The options and the fields are asked of the
# program itself, so they follow the installed version.

_gridtint_render() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # The default word breaks split "--set=FIELD" at the '='.
    if [[ $cur == "=" ]]; then
        cur=
    elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local prog=${COMP_WORDS[0]/#\~/$HOME}
    if ! [[ $prog == */* && -x $prog ]]; then
        prog=gridtint-render
    fi

    COMPREPLY=()
    case $prev in
        --set | --edit)
            # "--set help" lists "NAME  WHAT IT TAKES" a line.
            local fields
            fields=$("$prog" "$prev" help 2>/dev/null | while read -r name _; do printf '%s=\n' "$name"; done)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$fields" -- "$cur"))
            compopt -o nospace 2>/dev/null
            return 0
            ;;
        --answer)
            COMPREPLY=($(compgen -W "yes no" -- "$cur"))
            return 0
            ;;
        --scale)
            COMPREPLY=($(compgen -W "1 2 3 4 5 6 7 8" -- "$cur"))
            return 0
            ;;
        --config | --palette | --shade-by | --output | --state | --grid | --map)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            return 0
            ;;
        --click | --canvas | --view | --profile)
            # Numbers: nothing to offer.
            return 0
            ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        options=$("$prog" --help 2>/dev/null | sed -n 's/^    \(--[a-z][a-z-]*\).*/\1/p')
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return 0
    fi
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
    return 0
}
complete -F _gridtint_render gridtint-render
