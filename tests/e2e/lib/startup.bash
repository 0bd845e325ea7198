# Shared by the start-up scripts: a temporary folder holding a link to the
# program, the usage text it must print, and check, which runs the program
# and compares its exit status, stderr and (empty) stdout. Source it with
# the build folder as $1; failures set fail=1.
build=$(cd "$1" && pwd)
fix=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../fixtures/config" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/home.bash"
own_home "$tmp/own"
cd "$tmp"
ln -s "$build/glytab" glytab
fail=0

# check NAME STATUS EXPECTED-STDERR-FILE ARGS...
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
