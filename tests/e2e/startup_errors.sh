#!/bin/bash
# A start-up with errors in the configuration file and in the options:
# every message in order (file lines, then options), the usage text once,
# exit status 1, nothing on stdout, the terminal never touched.
set -u
source "$(dirname "$0")/lib/startup.bash" "$1"

# The file comes from the GLYTAB variable; DOS line ends, a 200-character
# line, a NUL and bytes 128-255 among the lines.
{
    printf '# start-up errors\r\n'
    printf 'BAUD=2400\r\n'
    printf 'b=2400\n'
    printf 'baudrates=2400\n'
    printf ' text = yellow\n'
    printf 'text = yellow\n'
    printf '\n'
    printf 'port=1,irq6\n'
    printf 'event=3,Lunch\n'
    printf 'event=3,Dinner\n'
    printf 'lpp=10\n'
    printf 'aftergraph=\\q\n'
    printf 'range=7:00 10:00\n'
    printf 'graphtitle=%0189d\n' 0
    printf 'text=red\0junk\n'
    printf 'bk=\xc4\xcd\n'
    printf 'gmin=120\n'
    printf 'gmax=100'
} > errors.cf
{
    printf 'glytab: Ambiguous keyword in configuraton line: b=2400\n'
    printf 'glytab: Unknown keyword in configuraton line: baudrates=2400\n'
    printf 'glytab: Unknown keyword in configuraton line:  text = yellow\n'
    printf 'glytab: IRQ not 3, 4, 5, or 7: port=1,irq6\n'
    printf 'glytab: duplicate event title; previous: Lunch\n'
    printf 'glytab: duplicate event title; proposed: ,Dinner\n'
    printf 'glytab: lines per page too small (minimum = 11)\n'
    printf 'glytab: can'"'"'t convert "\\q" to after graph printer control string string.'
    printf 'glytab: The starting hour has a bad minute value.: range=7:00 10:00\n'
    printf 'glytab: graph title line too long: graphtitle=%0116d\n' 0
    printf 'glytab: configuration line lacks `='"'"': %073d\n' 0
    printf 'glytab: unknown background color: bk=\xc4\xcd\n'
    printf 'glytab: graph minimum level (120) >= maximum (100)\n'
    printf './glytab: illegal option -- x\n'
    printf 'glytab: the Profile meter requires 9600 baud\n'
    printf 'glytab: bad bar character definition: ab\n'
    printf './glytab: option requires an argument -- L\n'
    printf 'glytab: graph minimum level (120) >= maximum (100)\n'
    cat usage.txt
} > errors.want
GLYTAB=$tmp/errors.cf check "file and option errors" 1 errors.want -c -x -m profile -bab -h -L

# A missing file named by GLYTAB is an error; options are still scanned.
{
    printf 'glytab: can'"'"'t open configuration file "%s"\n' "$tmp/none.cf"
    printf './glytab: illegal option -- y\n'
    cat usage.txt
} > missing.want
GLYTAB=$tmp/none.cf check "missing GLYTAB file" 1 missing.want -y

# The default "glytab.cf" in the current folder, with its own conflict
# reported after the file and again after the options.
printf 'gmin=120\r\ngmax=100\r\n' > glytab.cf
{
    printf 'glytab: graph minimum level (120) >= maximum (100)\n'
    printf 'glytab: graph minimum level (120) >= maximum (100)\n'
    cat usage.txt
} > levels.want
check "default file" 1 levels.want

exit $fail
