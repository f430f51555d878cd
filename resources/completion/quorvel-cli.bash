# Bash completion of quorvel-cli: its commands, its options, the values of the options that
# take one of a few, folders for --out-dir and files everywhere else. SMF files are known by
# their content, not their name, so every file is offered.

_quorvel_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="info format rip strip animate merge fix render import export help"
    local options="--help --version --smf-version --verbose --quiet --no-clobber --base --bump
        --no-bump --face-type --out-dir --frame --part --all --names --output --size --all-frames
        --wireframe --yaw --pitch --fps --scale"
    COMPREPLY=()

    case $prev in
    -s | --smf-version)
        COMPREPLY=($(compgen -W "2 3 4 4a" -- "$cur"))
        return
        ;;
    --face-type)
        COMPREPLY=($(compgen -W "normalized unchanged" -- "$cur"))
        return
        ;;
    --names)
        COMPREPLY=($(compgen -W "part base" -- "$cur"))
        return
        ;;
    --out-dir)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    -o | --output)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    --base | --frame | --part | --size | --yaw | --pitch | --fps | --scale)
        return # a value of the user's own
        ;;
    esac

    # The first word that is neither an option nor an option's value is the command.
    local i word command= after_options=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -- ]]; then
            after_options=1
        elif [[ -z $after_options && $word == -* ]]; then
            case $word in
    --base | --frame | --part | --size | --yaw | --pitch | --fps | --scale)
            esac
        elif [[ -z $command ]]; then
            command=$word
        fi
    done

    if [[ -z $after_options && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    else
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _quorvel_cli quorvel-cli
