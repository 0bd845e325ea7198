#!/usr/bin/env bash
# The demo installs only what building and running the programs need, and
# builds without the tests on all cores; the test command installs the
# tests' packages as well. tools/demo.sh and tools/test.sh run from a copy
# of the tools folder whose deps.sh, cmake and ctest only write down how
# they were called; the packages are then those the real tools/deps.sh
# lists for the same arguments.
set -uo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$src/tests/e2e/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$dir/root/tools" "$dir/bin"
cp "$src/tools/demo.sh" "$src/tools/test.sh" "$dir/root/tools/"
for tool in deps.sh:deps cmake:cmake ctest:ctest; do
    name="${tool%%:*}" tag="${tool##*:}"
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tag" "$dir" > "$dir/bin/$name"
    chmod +x "$dir/bin/$name"
done
mv "$dir/bin/deps.sh" "$dir/root/tools/deps.sh"

calls() { # script -> the calls it made, one a line
    : > "$dir/calls"
    (cd "$dir" && PATH="$dir/bin:$PATH" bash "$dir/root/tools/$1" > /dev/null 2>&1)
    cat "$dir/calls"
}
pkgs() { # deps arguments -> the packages the real script names for them
    # shellcheck disable=SC2086
    bash "$src/tools/deps.sh" $1 --list || fail "tools/deps.sh $1 --list: status $?"
}

# Packages only the tests, benchmarks and fuzzing need (the heavy ones),
# and packages no build can do without.
test_only=(clang-14 libclang-rt-14-dev valgrind linux-perf strace xvfb x11-apps gnumeric npm
           libgtest-dev libgmock-dev libbenchmark-dev libsixel-dev tmux lintian)
build_needs=(g++ cmake make pkg-config libncurses-dev libpng-dev zlib1g-dev libsdl2-dev)

demo="$(calls demo.sh)"
deps_args="$(sed -n 's/^deps *//p' <<< "$demo")"
grep -q '^deps' <<< "$demo" || { echo "$demo"; fail "the demo does not run tools/deps.sh"; }
demo_pkgs="$(pkgs "$deps_args")"
for p in "${test_only[@]}"; do
    grep -qxF "$p" <<< "$demo_pkgs" && fail "the demo installs $p, which only the tests need"
done
for p in "${build_needs[@]}"; do
    grep -qxF "$p" <<< "$demo_pkgs" || fail "the demo does not install $p"
done
# a new build folder: configured without the tests, built on every core
grep -q '^cmake -S .* -DGLYTAB_TESTS=OFF' <<< "$demo" || { echo "$demo"; fail "the demo's build has the tests"; }
grep -qE "^cmake --build .* -j$(nproc)( |$)" <<< "$demo" || { echo "$demo"; fail "the demo's build is not on $(nproc) cores"; }

test="$(calls test.sh)"
test_pkgs="$(pkgs "$(sed -n 's/^deps *//p' <<< "$test")")"
for p in "${test_only[@]}" "${build_needs[@]}"; do
    grep -qxF "$p" <<< "$test_pkgs" || fail "the test command does not install $p"
done
grep -q '^cmake -S .* -DGLYTAB_TESTS=ON' <<< "$test" || { echo "$test"; fail "the test build lacks the tests"; }

echo "demo: $(wc -l <<< "$demo_pkgs") packages; tests: $(wc -l <<< "$test_pkgs")"
echo PASS
