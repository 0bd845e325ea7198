#!/usr/bin/env bash
# The include rule of src/: a folder may include its own floor and the
# floors below it, never one above. Fails (status 1) naming every include
# that runs upward. With --report it also counts the folder arrows that run
# upward and the circles of files across folders (a file and its header
# count as one), for any order given in LAYERS.
# Usage: bash tools/layers.sh [--report] [src-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
report=0
if [ "${1:-}" = "--report" ]; then report=1; shift; fi
src="${1:-$root/src}"

# The floors, lowest first; folders on one line share a floor.
: "${LAYERS:=platform
base
ui
serial
meter
dump
select
graph
menus
shell}"

export LAYERS
exec python3 - "$src" "$report" <<'PY'
import os, re, sys
src, report = sys.argv[1], sys.argv[2] == "1"
rank = {}
for i, line in enumerate(os.environ["LAYERS"].split("\n")):
    for folder in line.split():
        rank[folder] = i
inc = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/([A-Za-z0-9_]+)\.h"', re.M)
edges, bad = {}, []
for folder in sorted(os.listdir(src)):
    d = os.path.join(src, folder)
    if not os.path.isdir(d):
        continue
    if folder not in rank:
        bad.append(f"{folder}/ is on no floor of the table")
        continue
    for name in sorted(os.listdir(d)):
        if not name.endswith((".h", ".cpp")):
            continue
        unit = folder + "/" + name.rsplit(".", 1)[0]
        with open(os.path.join(d, name), errors="replace") as f:
            for to_folder, to_name in inc.findall(f.read()):
                to = to_folder + "/" + to_name
                if to != unit:
                    edges.setdefault(unit, set()).add(to)
                if rank.get(to_folder, -1) > rank[folder]:
                    bad.append(f"{folder}/{name} includes {to_folder}/{to_name}.h, a floor above")
for b in bad:
    print("layers: " + b)
if report:
    arrows = sorted({(a.split("/")[0], b.split("/")[0]) for a, bs in edges.items() for b in bs
                     if rank.get(b.split("/")[0], -1) > rank.get(a.split("/")[0], -1)})
    print(f"folder arrows upward: {len(arrows)}" + "".join(f"\n  {a} -> {b}" for a, b in arrows))
    # Circles: strongly connected units (Tarjan) that span more than one folder.
    index, low, stack, on, comps = {}, {}, [], set(), []
    sys.setrecursionlimit(10000)
    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v); on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w); low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop(); on.discard(w); comp.append(w)
                if w == v:
                    break
            comps.append(comp)
    for v in sorted(set(edges) | {w for ws in edges.values() for w in ws}):
        if v not in index:
            visit(v)
    circles = [sorted(c) for c in comps if len({u.split("/")[0] for u in c}) > 1]
    print(f"circles across folders: {len(circles)}" +
          "".join(f"\n  {len(c)} files: {' '.join(c)}" for c in circles))
sys.exit(1 if bad and not report else 0)
PY
