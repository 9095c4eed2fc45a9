#!/usr/bin/env python3
"""Lists, per folder of src/engine, the engine folders its files include, and
fails when core includes a service, when the engine includes the game or the
entry points, or when folders include each other in a cycle.

    scripts/include_graph.py [SOURCE_ROOT]
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"(engine|game|app)/([^/"]+)/', re.M)


def graph(engine_dir):
    arrows = {}
    for path in sorted(engine_dir.rglob('*')):
        if path.suffix not in ('.h', '.cpp') or not path.is_file():
            continue
        folder = path.relative_to(engine_dir).parts[0]
        targets = arrows.setdefault(folder, {})
        for layer, name in INCLUDE.findall(path.read_text(encoding='utf-8', errors='replace')):
            target = name if layer == 'engine' else layer
            if target != folder:
                targets.setdefault(target, path.relative_to(engine_dir.parent.parent).as_posix())
    return arrows


def cycle(arrows):
    """A list of folders that include each other round, or None."""
    state = {}

    def visit(node, trail):
        state[node] = 'open'
        for nxt in sorted(arrows.get(node, {})):
            if state.get(nxt) == 'open':
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = 'done'
        return None

    for node in sorted(arrows):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    engine_dir = root / 'src' / 'engine'
    arrows = graph(engine_dir)
    problems = []
    for folder in sorted(arrows):
        print(f"{folder} -> {', '.join(sorted(arrows[folder])) or '(nothing)'}")
    for target, where in sorted(arrows.get('core', {}).items()):
        problems.append(f"core includes {target} ({where}): core is the ground floor and includes nothing above it")
    for folder, targets in sorted(arrows.items()):
        for layer in ('game', 'app'):
            if layer in targets:
                problems.append(f"{folder} includes {layer} ({targets[layer]}): the engine never includes the game")
    found = cycle({f: {t for t in ts if t in arrows} for f, ts in arrows.items()})
    if found:
        problems.append("folders include each other round: " + " -> ".join(found))
    for p in problems:
        print("error: " + p)
    if problems:
        return 1
    print(f"ok: {len(arrows)} folders, core includes nothing above it, no cycle")
    return 0


if __name__ == '__main__':
    sys.exit(main())
