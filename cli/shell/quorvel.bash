# bash completion for quorvel: commands, options, notions and file names.
_quorvel() {
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=${COMP_WORDS[1]}
    if [[ $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "run region view --help --version" -- "$cur")
        return
    fi
    case $prev in
        --notion) mapfile -t COMPREPLY < <(compgen -W "zonoid ECH 'ECH*' geometrical general" -- "$cur"); return ;;
        --format) mapfile -t COMPREPLY < <(compgen -W "csv json" -- "$cur"); return ;;
        --na) mapfile -t COMPREPLY < <(compgen -W "refuse skip" -- "$cur"); return ;;
        --sep) mapfile -t COMPREPLY < <(compgen -W "',' ';' tab whitespace" -- "$cur"); return ;;
        --decimal) mapfile -t COMPREPLY < <(compgen -W ". ," -- "$cur"); return ;;
        --flag) mapfile -t COMPREPLY < <(compgen -W "1 -1 0" -- "$cur"); return ;;
        --out) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --alpha | --columns | --threads | --memory-limit) return ;;
        --weights | --contains | --plot | --html) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    esac
    local options="--help --json --quiet"
    case $command in
        run) options+=" --flag --plot" ;;
        region) options+=" --notion --alpha --weights --out --flag --plot --columns --na --sep --decimal --format
                          --threads --memory-limit --contains --html" ;;
        view) options+=" --html" ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ $command == view ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -o filenames -F _quorvel quorvel
