# Types WORDS and a Tab into an interactive zsh with the completion in COMPLETION_DIR, as a
# user at a terminal would, and prints what zsh offered ("offered: NAME -- DESCRIPTION", each
# as zsh shows it in its list) and the words of the command line after the Tab ("word: ...").
# Usage: zsh -f zsh_complete.zsh COMPLETION_DIR WORDS
setopt extended_glob
zmodload zsh/zpty
zpty shell zsh -f -i
zpty -w shell "stty columns 1000; PS1='> '; fpath=(${(q)1} \$fpath)"
zpty -w shell 'autoload -U compinit && compinit -u -D'
# Every candidate zsh is given, with the line it shows for it (compadd's -d array).
zpty -w shell 'compadd() {
    local i shown
    for ((i = 1; i < $#; i++)); do [[ ${@[i]} == -d ]] && shown=${@[i+1]}; done
    [[ -n $shown ]] && print -rl -- "${(@P)shown/#/offered: }"
    builtin compadd "$@"
}'
zpty -w shell 'words() { print -rl -- "${@/#/word: }" }'
zpty -w shell 'print ready'
# Lines up to "ready" are the set-up's echo; wait for them before typing.
while zpty -r shell line && [[ $line != ready* ]]; do :; done
zpty -n -w shell "$2"$'\t'
sleep 0.5
# The line as the Tab left it, handed to words(); then a last line to wait for.
zpty -w shell $'\C-awords \C-e'
zpty -w shell 'print done'
while zpty -r shell line; do
    line=${${line//$'\r'/}%$'\n'}
    [[ $line == done* ]] && break
    # What zsh offered, and the words, each after what the terminal echoed before it.
    [[ $line == (#b)*((offered|word): *) ]] && print -r -- $match[1]
done
zpty -d shell
