#!/bin/bash
# -h and the graph title check at start-up: -h alone ends with status 0
# after the usage text; a bad title gives its message, the usage text and
# status 1. Nothing reaches stdout and the terminal is never touched.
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

exit $fail
