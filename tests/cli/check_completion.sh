#!/usr/bin/env bash
# The terminal tool's completion in each shell it is made for, as a user at a terminal gets
# it: bash (its completion function, as bash calls it), zsh (an interactive zsh on a pseudo
# terminal, typing a Tab) and fish (its own `complete -C`). In each: a file name with spaces
# (bsnes names its slots "Slot 1.bst") completes whole, an option's description reads as the
# tool's --help has it, quotes, colons and brackets kept, and --statues offers its choices.
# Usage: check_completion.sh KELVANE_SSE_CLI ZSH_COMPLETE_SCRIPT
set -euo pipefail
cli=$1 zsh_complete=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
touch "Slot 1.bst" "Slot 2.bst" other.srm
# The descriptions as --help prints them.
hb='"HB.": the hyper beam'
entry='Of a bsnes archive of states (.bsz), the state inside it, by its name in the archive ("Quick/Slot 2.bst"); by default its first quick-save slot'
set_help='Change what the options name in each file, and save it; each file is all or nothing'
"$cli" set --help | grep -F -- "$hb" >/dev/null || fail "set --help no longer says $hb"
"$cli" show --help | grep -F -- "$entry" >/dev/null || fail "show --help no longer says $entry"

# bash: what its completion function leaves in COMPREPLY, one line each.
"$cli" --completion bash >completion.bash
bash_offers() {
    bash -c 'source completion.bash; COMP_WORDS=('"$1"'); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
             _kelvane_sse_cli; printf "%s\n" "${COMPREPLY[@]}" | sort'
}
[[ $(bash_offers 'kelvane-sse-cli show Slot\ 2') == "Slot 2.bst" ]] ||
    fail "bash: Slot 2: $(bash_offers 'kelvane-sse-cli show Slot\ 2')"
[[ $(bash_offers 'kelvane-sse-cli set a.srm --statues n') == "no-access" ]] || fail "bash: --statues"
echo "bash: file names whole, the statues' choices"

# zsh: the list it shows, and the command line after the Tab.
mkdir zsh
"$cli" --completion zsh >zsh/_kelvane-sse-cli
zsh_says() { timeout 60 zsh -f "$zsh_complete" "$work/zsh" "$1"; }
said=$(zsh_says 'kelvane-sse-cli show Slot\ 2')
grep -Fx 'word: Slot 2.bst' <<<"$said" >/dev/null || fail "zsh: Slot 2: $said"
said=$(zsh_says 'kelvane-sse-cli set --h')
grep -E -x -- 'offered: --hb +-- '"$(sed 's/[.[\*^$]/\\&/g' <<<"$hb")" <<<"$said" >/dev/null ||
    fail "zsh: --hb: $said"
said=$(zsh_says 'kelvane-sse-cli show --')
grep -F -x -- "offered: --entry  -- $entry" <<<"$said" >/dev/null || fail "zsh: --entry: $said"
said=$(zsh_says 'kelvane-sse-cli s')
grep -F -x -- "offered: set   -- $set_help" <<<"$said" >/dev/null || fail "zsh: set: $said"
said=$(zsh_says 'kelvane-sse-cli set a.srm --statues n')
grep -Fx 'word: no-access' <<<"$said" >/dev/null || fail "zsh: --statues: $said"
echo "zsh: file names whole, descriptions whole, the statues' choices"

# fish: each candidate, a tab, its description.
"$cli" --completion fish >completion.fish
fish_offers() { fish --no-config -c "source completion.fish; complete -C $(printf '%q' "$1")"; }
[[ $(fish_offers 'kelvane-sse-cli show Slot 2') == "Slot 2.bst" ]] ||
    fail "fish: Slot 2: $(fish_offers 'kelvane-sse-cli show Slot 2')"
grep -F -x -- "--hb	$hb" <<<"$(fish_offers 'kelvane-sse-cli set --h')" >/dev/null ||
    fail "fish: --hb: $(fish_offers 'kelvane-sse-cli set --h')"
grep -F -x -- "--entry	$entry" <<<"$(fish_offers 'kelvane-sse-cli show --e')" >/dev/null ||
    fail "fish: --entry: $(fish_offers 'kelvane-sse-cli show --e')"
grep -F -x -- "set	$set_help" <<<"$(fish_offers 'kelvane-sse-cli s')" >/dev/null ||
    fail "fish: set: $(fish_offers 'kelvane-sse-cli s')"
grep -F -x -- "no-access	What a save does to the statues of Tourian" \
    <<<"$(fish_offers 'kelvane-sse-cli set a.srm --statues n')" >/dev/null ||
    fail "fish: --statues: $(fish_offers 'kelvane-sse-cli set a.srm --statues n')"
echo "fish: file names whole, descriptions whole, the statues' choices"
