#!/bin/bash
# -h and the graph title check at start-up: -h alone ends with status 0
# after the usage text; a bad title gives its message, the usage text and
# status 1. Nothing reaches stdout and the terminal is never touched.
set -u
build=$(cd "$1" && pwd)
fix=$(cd "$(dirname "$0")/../fixtures/config" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
ln -s "$build/glytab" glytab
unset GLYTAB
fail=0

check() {
    local name=$1 want_status=$2 want_err=$3
    shift 3
    ./glytab "$@" </dev/null >out.txt 2>err.txt
    local status=$?
    if [ "$status" != "$want_status" ]; then
        echo "$name: exit status $status, expected $want_status"; fail=1
    fi
    if ! cmp -s err.txt "$want_err"; then
        echo "$name: stderr differs:"; diff "$want_err" err.txt | cat -A | head -40; fail=1
    fi
    if [ -s out.txt ]; then
        echo "$name: wrote to stdout:"; cat -A out.txt | head; fail=1
    fi
}

sed 's/^GLYTAB\.EXE,/glytab,/' "$fix/usage.txt" > usage.txt

check "-h alone" 0 usage.txt -h
check "-h among flags" 0 usage.txt -cdw -h -L 60 -q

# An error in the file and -h: the usage text once, status 1.
printf 'warn=maybe\n' > glytab.cf
{ printf 'glytab: unknown display warning status: warn=maybe\n'; cat usage.txt; } > help_err.want
check "-h with a file error" 1 help_err.want -h
rm glytab.cf

# Title errors, from the options and from the file.
{ printf 'glytab: graph title error: unrecognized title macro, starting at "$x"\n'; cat usage.txt; } > t1.want
check "title macro" 1 t1.want -t 'Week $x'
{ printf 'glytab: graph title error: variable 3 undefined\n'; cat usage.txt; } > t2.want
printf 'graphtitle=Var $3 here\n' > glytab.cf
check "title variable" 1 t2.want
{ printf 'glytab: graph title error: unterminated environment variable, "HOME..."\n'; cat usage.txt; } > t3.want
check "title variable defined, bad env" 1 t3.want -v '3,ok' -t '$3 ${HOME'

exit $fail
