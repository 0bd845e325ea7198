#!/bin/bash
# -h and the graph title check at start-up: -h alone ends with status 0
# after the usage text; a bad title gives its message, the usage text and
# status 1. Nothing reaches stdout and the terminal is never touched.
# --help and --version write to stdout instead, status 0.
set -u
source "$(dirname "$0")/lib/startup.bash" "$1"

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

# --help and --version: stdout, nothing on stderr, status 0, whatever the
# configuration holds (the file with an error is not even read).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
printf 'glytab %s\n' "$version" > version.txt
printf 'warn=maybe\n' > glytab.cf
for args in "--help" "-c --help" "--version" "-L 60 --version"; do
    want=usage.txt
    [ "${args%--version}" = "$args" ] || want=version.txt
    ./glytab $args </dev/null >out.txt 2>err.txt
    status=$?
    [ "$status" = 0 ] || { echo "$args: exit status $status"; fail=1; }
    cmp -s out.txt "$want" || { echo "$args: stdout differs:"; diff "$want" out.txt | head; fail=1; }
    [ -s err.txt ] && { echo "$args: wrote to stderr:"; head err.txt; fail=1; }
done
rm glytab.cf

exit $fail
