#!/usr/bin/env bash
# glytab-history when its database cannot be used: a file that is not
# SQLite, another program holding the history locked, a full disk, a kill
# in the middle of an import, a read-only history and a schema newer than
# the program's. Each gives status 3 (the kill aside) and leaves the
# history as it was: whole files only, and `check` passes afterwards. The
# cases that need root (mounts, another user) are skipped without it.
set -uo pipefail
build="$(cd "$1" && pwd)"
hist="$build/glytab-history"
[ -x "$hist" ] || { echo "FAIL: no $hist"; exit 1; }
dir="$(mktemp -d)"
mounts=()
lockpid=
cleanup() {
    [ -n "$lockpid" ] && kill "$lockpid" 2> /dev/null
    for m in "${mounts[@]}"; do umount "$m" 2> /dev/null; done
    chattr -i "$dir"/*/* 2> /dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
source "$(dirname "$0")/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; }
root=0
[ "$(id -u)" = 0 ] && root=1

# dumps DIR N RECORDS SERIAL: N raw dump files of RECORDS readings each, no
# reading in two files.
dumps() {
    python3 - "$@" <<'PY'
import sys, datetime
out, n, recs, serial = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
def summed(text, start):
    return "%s %04x" % (text, (start + sum(text.encode())) & 0xFFFF)
t0 = datetime.datetime(1996, 1, 1)
k = 0
for f in range(n):
    lines = [summed(' %03d,"%s","ENGL.  "," M.D.Y.  ","24:00 ","MG/DL ","000","0000"' % (recs, serial), ord("P"))]
    for r in range(recs):
        t = t0 + datetime.timedelta(minutes=7 * k)
        k += 1
        lines.append(summed('"MON","%s","%s","  %3d ", 00' % (t.strftime("%m/%d/%y"), t.strftime("%H:%M:00   "), 40 + k % 300), ord("P") + 32))
    with open("%s/d%03d.dmp" % (out, f), "w", newline="") as fh:
        fh.write("".join(l + "\r\n" for l in lines))
PY
}

# The history's contents as text.
contents() { sqlite3 "$1" 'SELECT * FROM meters; SELECT * FROM downloads; SELECT * FROM records;
                           SELECT * FROM download_records; PRAGMA user_version;'; }

# Runs glytab-history, its status in $st, its messages in $dir/err.
run() { "$hist" "$@" > "$dir/out" 2> "$dir/err"; st=$?; }

expect3() {
    [ "$st" = 3 ] || { cat "$dir/err"; fail "$1: status $st, not 3"; }
    grep -q "glytab-history: .*$2" "$dir/err" || { cat "$dir/err"; fail "$1: the message does not say \"$2\""; }
}

mkdir "$dir/in" && dumps "$dir/in" 3 20 OT00000001 || fail "making the dumps"
files=("$dir"/in/*.dmp)

# A file that is not SQLite is left byte for byte.
mkdir "$dir/notdb"
printf 'my notes\nnot a database\n' > "$dir/notdb/notes"
cp "$dir/notdb/notes" "$dir/notes.orig"
for cmd in "import ${files[0]}" check meters downloads; do
    run --db "$dir/notdb/notes" $cmd
    expect3 "not SQLite, $cmd" "notes: not a history database"
done
cmp -s "$dir/notdb/notes" "$dir/notes.orig" || fail "the file that is not SQLite changed"
[ "$(ls "$dir/notdb")" = notes ] || fail "files made beside the file that is not SQLite: $(ls "$dir/notdb")"
echo "not SQLite: status 3, left as it was"

# Another program holds the history locked: status 3 within 15 s.
mkdir "$dir/lock"
db="$dir/lock/h.sqlite"
run --db "$db" import "${files[0]}"
[ "$st" = 0 ] || { cat "$dir/err"; fail "first import: status $st"; }
before="$(contents "$db")"
mkfifo "$dir/lock.in"
sqlite3 "$db" < "$dir/lock.in" > "$dir/lock.out" 2>&1 &
lockpid=$!
exec 3> "$dir/lock.in"
echo "BEGIN EXCLUSIVE; INSERT INTO meters(serial, model, units, date_fmt, time_fmt) VALUES ('X', 'x', 'x', 'x', 'x'); SELECT 'held';" >&3
for _ in $(seq 1000); do grep -q held "$dir/lock.out" && break; sleep 0.01; done
grep -q held "$dir/lock.out" || { cat "$dir/lock.out"; fail "sqlite3 did not take the lock"; }
start=$(date +%s%N)
run --db "$db" import "${files[1]}"
ms=$((($(date +%s%N) - start) / 1000000))
expect3 "locked" "the history is locked by another program"
[ "$ms" -lt 15000 ] || fail "locked: $ms ms"
grep -q 'd001.dmp not imported' "$dir/err" || { cat "$dir/err"; fail "locked: the file not named"; }
echo "ROLLBACK;" >&3
exec 3>&-
wait "$lockpid"
lockpid=
[ "$(contents "$db")" = "$before" ] || fail "locked: the history changed"
echo "locked: status 3 after $ms ms, nothing changed"

# A schema newer than the program's: refused, the file unchanged.
cp "$db" "$dir/newer.sqlite"
sqlite3 "$dir/newer.sqlite" 'PRAGMA user_version=99' || fail "sqlite3 user_version"
cp "$dir/newer.sqlite" "$dir/newer.orig"
for cmd in "import ${files[1]}" check; do
    run --db "$dir/newer.sqlite" $cmd
    expect3 "newer schema, $cmd" "schema version 99 is newer than this program's (4)"
done
cmp -s "$dir/newer.sqlite" "$dir/newer.orig" || fail "the newer history changed"
echo "newer schema: status 3, unchanged"

# SIGKILL in the middle of an import of 120 files: whole files only.
mkdir "$dir/many" "$dir/kill"
dumps "$dir/many" 120 250 OT00000002 || fail "making the 120 dumps"
db="$dir/kill/h.sqlite"
"$hist" --db "$db" import "$dir"/many/*.dmp > "$dir/kill.out" 2> "$dir/kill.err" &
pid=$!
for _ in $(seq 5000); do [ -s "$dir/kill.out" ] && break; sleep 0.002; done
kill -9 "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
printed=$(wc -l < "$dir/kill.out")
[ "$printed" -ge 1 ] || fail "killed: nothing was imported before the kill"
run --db "$db" check
[ "$st" = 0 ] && grep -qx 'ok, schema version 4' "$dir/out" || { cat "$dir/out" "$dir/err"; fail "killed: check"; }
rows=$(sqlite3 "$db" 'SELECT count(*) FROM downloads')
torn=$(sqlite3 "$db" 'SELECT count(*) FROM downloads d WHERE record_count <> 250 OR record_count <>
    (SELECT coalesce(sum(times), 0) FROM download_records WHERE download_id = d.id)')
[ "$torn" = 0 ] || fail "killed: $torn imports hold other than their records"
[ "$rows" -ge "$printed" ] && [ "$rows" -le $((printed + 1)) ] || fail "killed: $rows imports, $printed printed"
[ "$rows" -lt 120 ] || echo "note: the import had finished before the kill"
echo "killed after $printed of 120 files: $rows whole imports, check passes"

# A full disk: the import's transaction rolled back, check passes.
if [ "$root" = 1 ]; then
    mkdir "$dir/full"
    mount -t tmpfs -o size=300k tmpfs "$dir/full" || fail "mount tmpfs"
    mounts+=("$dir/full")
    db="$dir/full/h.sqlite"
    run --db "$db" import "${files[0]}"
    [ "$st" = 0 ] || { cat "$dir/err"; fail "full disk: first import status $st"; }
    before="$(contents "$db")"
    # room left for opening the history and a little more, not for the
    # readings of a big file
    free=$(df --output=avail -B1 "$dir/full" | tail -1)
    head -c $((free - 48 * 1024)) /dev/zero > "$dir/full/filler"
    run --db "$db" import "$dir/many/d000.dmp"
    expect3 "full disk" "the disk is full; .*d000.dmp not imported"
    rm -f "$dir/full/filler"
    [ "$(contents "$db")" = "$before" ] || fail "full disk: the history changed"
    run --db "$db" check
    [ "$st" = 0 ] || { cat "$dir/out" "$dir/err"; fail "full disk: check"; }
    umount "$dir/full" && mounts=()
    echo "full disk: status 3, rolled back, check passes"
else
    skip "full disk: mounting a tmpfs needs root"
fi

# A read-only history: by its mode (for a user other than root), by a
# read-only mount and by the immutable attribute.
mkdir -p "$dir/ro/m"
chmod 755 "$dir" "$dir/ro"
db="$dir/ro/h.sqlite"
run --db "$db" import "${files[0]}"
[ "$st" = 0 ] || fail "read-only: first import"
chmod 444 "$db"
chmod 755 "$dir/in"
chmod 644 "${files[1]}"
cp "$db" "$dir/ro.orig"
if [ "$root" = 1 ]; then
    if setpriv --reuid=65534 --regid=65534 --clear-groups true 2> /dev/null; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$hist" --db "$db" import "${files[1]}" \
            > "$dir/out" 2> "$dir/err"
        st=$?
        expect3 "mode 444" "the history is read-only"
    else
        skip "read-only by mode: cannot run as another user"
    fi
else
    run --db "$db" import "${files[1]}"
    expect3 "mode 444" "the history is read-only"
fi
cmp -s "$db" "$dir/ro.orig" || fail "read-only by mode: the history changed"
chmod 644 "$db"
if [ "$root" = 1 ]; then
    mount --bind "$dir/ro" "$dir/ro/m" && mounts+=("$dir/ro/m") && mount -o remount,ro,bind "$dir/ro/m" \
        || fail "read-only bind mount"
    run --db "$dir/ro/m/h.sqlite" import "${files[1]}"
    expect3 "read-only mount" "read-only"
    umount "$dir/ro/m" && mounts=()
    if chattr +i "$db" 2> /dev/null; then
        run --db "$db" import "${files[1]}"
        chattr -i "$db"
        expect3 "immutable" "read-only"
    else
        skip "immutable: chattr +i is not supported here"
    fi
    cmp -s "$db" "$dir/ro.orig" || fail "read-only: the history changed"
    echo "read-only: mode, mount and immutable give status 3, unchanged"
else
    skip "read-only mount and immutable attribute: need root"
fi
echo PASS
