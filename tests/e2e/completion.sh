#!/usr/bin/env bash
# The bash completion of glytab and its companions: what a few typed lines
# complete to (commands, options, an option's values, dump files, the
# history's serial numbers), and that every option a program's --help names
# is offered somewhere in its completion, so that a new option without one
# fails here.
# Usage: bash completion.sh BUILDDIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib/home.bash"
build="$(cd "$1" && pwd)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
own_home "$root"
export PATH="$build:$PATH"
fail() {
    echo "FAIL: $*"
    exit 1
}

source "$here/../../packaging/completion/glytab"

# comp LINE: runs the completion of LINE's program with the cursor at the
# end of LINE; the replies, sorted, one a line, in $got.
comp() {
    local line=$1 fn
    local -a words
    read -r -a words <<< "$line"
    fn=$(complete -p "${words[0]}" 2> /dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    [ -n "$fn" ] || fail "no completion for ${words[0]}"
    COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=("${words[@]}") COMP_CWORD=${#words[@]}
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$fn" "${words[0]}" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]:-}" || true
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
}

# expect LINE WANT...: LINE completes to exactly the words WANT.
expect() {
    local line=$1
    shift
    comp "$line"
    local want
    want=$(printf '%s\n' "$@" | sort)
    [ "$got" = "$want" ] || fail "'$line' completes to [$(echo $got)], not [$(echo $want)]"
}

# offers LINE WORD...: LINE's completion includes each WORD.
offers() {
    local line=$1 w
    shift
    comp "$line"
    for w in "$@"; do
        grep -qxF -- "$w" <<< "$got" || fail "'$line' does not offer $w: [$(echo $got)]"
    done
}

mkdir "$root/w"
cd "$root/w"
mkdir sub
touch a.dmp B.DMP notes.txt
cp "$here/../fixtures/export/pr_mdy_ampm_mgdl.dmp" "$here/../fixtures/export/ot_dmy_24_mmol.dmp" .
glytab-history --db h.db import pr_mdy_ampm_mgdl.dmp ot_dmy_24_mmol.dmp > /dev/null
dumps=(B.DMP a.dmp ot_dmy_24_mmol.dmp pr_mdy_ampm_mgdl.dmp sub)

# Commands, their options and the values options take.
expect "glytab-history " a1c assign check downloads dump export flag import meters person status unflag upload
expect "glytab-station " catch-up run
expect "glytab-station run " --port
expect "glytab-history a1c " add list remove
expect "glytab-history person " add list rename
expect "glytab-history --db h.db assign " OT99887766 PR00000042
expect "glytab-history flag OT1 --from 1996-03-01 --why " control-solution error not-this-person test
expect "glytab-history --db h.db ex" export
expect "glytab-history --" --db --help --version
expect "glytab-history export --meter-t" --meter-time
expect "glytab-history dump --" --meter --since --until
expect "glytab-meter " clock dump set status zero
expect "glytab-meter --port COM1 --timeout 5 clock --" --set --equivalent-year
expect "glytab-meter dump --format " raw csv json
expect "glytab-meter set units=m" mg/dl mmol/l
expect "glytab-meter set beeper=nobeep time_format=2" 24:00
expect "glytab-meter --port CO" COM1 COM2 COM3 COM4
expect "glytab-report --meter-t" --meter-time
expect "glytab-report --units " mg/dL mmol/L
expect "glytab-report --paper l" letter
expect "glytab-report --since 1996-03-01 --pr" --print --printer
expect "glytab -m " onetouch2 profile
expect "glytab -p P" PCL4 PPDS
expect "glytab-metersim --model " onetouch profile
expect "glytab-metersim --fault un" unplug=
offers "glytab-report -" --db --from --days --title -o -h --help

# Files: dump files (and folders) where a dump is read, any file elsewhere.
expect "glytab-export " "${dumps[@]}"
expect "glytab-export --tz UTC --csv " "${dumps[@]}"
expect "glytab-history import --tz UTC a.dmp " "${dumps[@]}"
expect "glytab-report --from a.dmp " "${dumps[@]}"
expect "glytab-report --from a.dmp --" --born --date-order --db --days --from --help --id --long-period --meter \
    --meter-time --paper --patient --print --printer --since --targets --tests-per-day --title --tz --units --until \
    --version
expect "glytab-report --targets p" pregnancy
expect "glytab-history export --xlsx n" notes.txt
expect "glytab-report -o s" sub
expect "glytab-metersim --readings o" ot_dmy_24_mmol.dmp

# The history's meters, from the history named or the one GLYTAB_HISTORY names;
# none from a history that is not there (and none is made).
expect "glytab-history --db h.db downloads --meter " OT99887766 PR00000042
expect "glytab-history --db h.db export --meter P" PR00000042
GLYTAB_HISTORY="$root/w/h.db" expect "glytab-report --meter O" OT99887766
expect "glytab-history --db nothere.db downloads --meter "
[ ! -e nothere.db ] || fail "the completion made a history"
GLYTAB_HISTORY=off expect "glytab-report --meter "

# Zones from the zone database.
if [ -f /usr/share/zoneinfo/Europe/Berlin ]; then
    expect "glytab-export --tz Europe/Berl" Europe/Berlin
    offers "glytab-history import --tz Eur" Europe/
fi

# Every option of each program's --help is offered: after the program, and
# after each of its commands.
for prog in glytab glytab-export glytab-history glytab-meter glytab-report glytab-station \
    glytab-metersim; do
    help=$("$prog" --help) || fail "$prog --help"
    # -x and --long-name as words, and the letters of a bundle such as [-cdDhw]
    opts=$( (grep -oE '(^|[^[:alnum:]-])--?[A-Za-z][A-Za-z-]*' <<< "$help" |
        sed -E 's/^[^-]*//; /^-[A-Za-z][A-Za-z]/d'
        grep -oE '\[-[A-Za-z]{2,}\]' <<< "$help" | tr -d '[]-' | grep -o . | sed 's/^/-/' ||
        true) |
        sort -u)
    [ -n "$opts" ] || fail "no options in $prog --help"
    offered=""
    comp "$prog -"
    offered+="$got"$'\n'
    comp "$prog "
    for cmd in $got; do
        [[ $cmd == -* ]] && continue
        comp "$prog $cmd -"
        offered+="$got"$'\n'
    done
    for o in $opts; do
        grep -qxF -- "$o" <<< "$offered" || fail "$prog --help names $o, which its completion does not offer"
    done
done

echo PASS
