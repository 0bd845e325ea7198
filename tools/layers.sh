#!/usr/bin/env bash
# The include rule of src/: a folder may include its own floor and the
# floors below it, never one above; no folders, at any depth, include each
# other round a circle (a folder and its own sub-folders aside), and no
# files of different folders do. Fails (status 1) naming every include that runs
# upward and every circle. With --report it also counts the folder arrows
# that run upward and the circles across folders; with --table it prints
# the README's table of the floors instead.
# The floors come from src/floors.txt (the build links them in that order),
# or from LAYERS: one floor a line, lowest first, folders on one line share
# a floor.
# The companions in apps/ beside src/ are thin programs over the floors: an
# app's files include src/ and its own folder only, never another app's;
# the simulated meter (metersim) shares no code with the program and
# includes its own folder alone. The includes across apps still waiting to
# move to src/ are listed in tools/layers-apps-pending.txt (beside src/'s
# tools/), one a line as the check names it; --report counts them.
# Usage: bash tools/layers.sh [--report | --table] [src-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=check
case "${1:-}" in
--report) mode=report; shift ;;
--table) mode=table; shift ;;
esac
src="${1:-$root/src}"

exec python3 - "$src" "$mode" <<'PY'
import os, re, sys
src, mode = sys.argv[1], sys.argv[2]

floors = []  # (folders, text), lowest first
if "LAYERS" in os.environ:
    floors = [(line.split(), "") for line in os.environ["LAYERS"].split("\n") if line.split()]
else:
    with open(os.path.join(src, "floors.txt")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names, _, text = line.partition(":")
                floors.append((names.split(), text.strip()))
if mode == "table":
    print("| Floor | Holds |\n|---|---|")
    for names, text in floors:
        print(f"| {', '.join(f'`{n}/`' for n in names)} | {text} |")
    sys.exit(0)
rank = {name: i for i, (names, _) in enumerate(floors) for name in names}

# Every header and source under src/, as units: a file and its header are
# one (folder/stem); a folder is a file's directory, at any depth.
inc = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_/.]+)\.h"', re.M)
units = {}  # unit -> [files]
for d, dirs, files in os.walk(src):
    dirs.sort()
    rel = os.path.relpath(d, src)
    if rel == ".":
        continue
    for name in sorted(files):
        if name.endswith((".h", ".cpp")):
            units.setdefault(rel + "/" + name.rsplit(".", 1)[0], []).append(os.path.join(d, name))
folder = lambda u: u.rsplit("/", 1)[0]
floor = lambda u: u.split("/", 1)[0]

bad, edges, why = [], {}, {}
for top in sorted(os.listdir(src)):
    if os.path.isdir(os.path.join(src, top)) and top not in rank:
        bad.append(f"{top}/ is on no floor of the table")
for unit, paths in sorted(units.items()):
    for path in paths:
        with open(path, errors="replace") as f:
            text = f.read()
        for target in inc.findall(text):
            # a path from src/, or one beside the including file
            to = target if target in units else folder(unit) + "/" + target
            if to not in units or to == unit:
                continue
            edges.setdefault(unit, set()).add(to)
            why.setdefault((folder(unit), folder(to)), f"{os.path.relpath(path, src)} includes {to}.h")
            if rank.get(floor(to), -1) > rank.get(floor(unit), -1):
                bad.append(f"{os.path.relpath(path, src)} includes {to}.h, a floor above")

def circles(graph):
    """Strongly connected sets of more than one node (Tarjan, iterative)."""
    index, low, stack, on, comps = {}, {}, [], set(), []
    for root in sorted(set(graph) | {w for ws in graph.values() for w in ws}):
        if root in index:
            continue
        work = [(root, iter(sorted(graph.get(root, ()))))]
        index[root] = low[root] = len(index)
        stack.append(root); on.add(root)
        while work:
            v, it = work[-1]
            w = next(it, None)
            if w is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[v])
                if low[v] == index[v]:
                    comp = []
                    while True:
                        u = stack.pop(); on.discard(u); comp.append(u)
                        if u == v:
                            break
                    if len(comp) > 1:
                        comps.append(sorted(comp))
            elif w not in index:
                index[w] = low[w] = len(index)
                stack.append(w); on.add(w)
                work.append((w, iter(sorted(graph.get(w, ())))))
            elif w in on:
                low[v] = min(low[v], index[w])
    return sorted(comps)

# Folders that reach each other through includes: floors, and the rooms of
# a floor (platform's sub-folders) among themselves. A floor's own files
# are the hall its rooms open on: the PC's start and its idle call build
# and wait on the rooms, which stand on the hall's ports and clock, so a
# folder and the folders inside it are no circle; their files still are.
def nested(a, b):
    return a.startswith(b + "/") or b.startswith(a + "/")

folder_edges = {}
for a, bs in edges.items():
    for b in bs:
        if folder(a) != folder(b) and not nested(folder(a), folder(b)):
            folder_edges.setdefault(folder(a), set()).add(folder(b))
folder_circles = circles(folder_edges)
for c in folder_circles:
    links = [why[(a, b)] for a in c for b in sorted(folder_edges.get(a, ())) if b in c]
    bad.append(f"circle of {' '.join(f'{x}/' for x in c)}: " + "; ".join(links))
file_circles = [c for c in circles(edges) if len({folder(u) for u in c}) > 1]
for c in file_circles:
    bad.append(f"circle of files across folders: {' '.join(c)}")

# The apps: a quoted include is looked for beside the file, in the app's
# own folder, in apps/ and in src/, in that order.
ALONE = {"metersim"}
home = os.path.dirname(os.path.abspath(src))
apps = os.path.join(home, "apps")
pending, pending_seen = set(), set()
try:
    with open(os.path.join(home, "tools", "layers-apps-pending.txt")) as f:
        pending = {l.strip() for l in f if l.strip() and not l.lstrip().startswith("#")}
except FileNotFoundError:
    pass
anyinc = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
if os.path.isdir(apps):
    for d, dirs, files in os.walk(apps):
        dirs.sort()
        rel = os.path.relpath(d, apps)
        if rel == ".":
            continue
        app = rel.split("/", 1)[0]
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(d, name)
            shown = "apps/" + os.path.relpath(path, apps)
            with open(path, errors="replace") as f:
                text = f.read()
            for target in anyinc.findall(text):
                # the file it names, wherever the search finds it first
                found = next((os.path.normpath(p) for p in (
                    os.path.join(d, target), os.path.join(apps, app, target),
                    os.path.join(apps, target), os.path.join(src, target))
                    if os.path.isfile(p)), None)
                if found is None:
                    continue
                inapps = os.path.relpath(found, apps)
                if not inapps.startswith(".."):
                    if inapps.split(os.sep, 1)[0] == app:
                        continue
                    what = f"{shown} includes {target}"
                    if what in pending:
                        pending_seen.add(what)
                        continue
                    bad.append(f"{what}, another app's folder")
                elif os.path.relpath(found, src).startswith(".."):
                    bad.append(f"{shown} includes {target}, outside src/ and its own folder")
                elif app in ALONE:
                    bad.append(f"{shown} includes {target} of src/: {app}/ includes its own folder only")

for b in bad:
    print("layers: " + b)
if mode == "report":
    arrows = sorted({(floor(a), floor(b)) for a, bs in edges.items() for b in bs
                     if rank.get(floor(b), -1) > rank.get(floor(a), -1)})
    print(f"folder arrows upward: {len(arrows)}" + "".join(f"\n  {a} -> {b}" for a, b in arrows))
    print(f"circles across folders: {len(folder_circles)}" +
          "".join(f"\n  {' '.join(c)}" for c in folder_circles))
    print(f"circles of files across folders: {len(file_circles)}" +
          "".join(f"\n  {len(c)} files: {' '.join(c)}" for c in file_circles))
    print(f"app includes of other apps pending: {len(pending_seen)}" +
          "".join(f"\n  {w}" for w in sorted(pending_seen)) +
          "".join(f"\n  (no longer found: {w})" for w in sorted(pending - pending_seen)))
sys.exit(1 if bad else 0)
PY
