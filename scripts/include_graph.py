#!/usr/bin/env python3
"""The architecture check: which folder of src/ reaches which, and the rules
the arrows keep. It prints, per folder of src/engine, src/game and src/app,
the folders its files include, and fails on:

- core including anything above it, or declaring a class of a service above
  it (`class TweenService;`): core knows services only through its own slots;
- the engine including the game or the app;
- folders of the engine that include each other round;
- the game including what is not the engine's public surface (the frame,
  the backends, the GL painter, core's scene builder) or the app, or
  registering the engine's own components (the app does that);
- a backend including another backend: the desktop window and the web
  canvas share the window interface in src/engine/backend/;
- the GL painter including physics: it draws what the scene shows, and
  what a finger can pick (a highlight's extent) is the picking's rule, in
  src/engine/render/Picking.h.

    scripts/include_graph.py [SOURCE_ROOT]
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:engine|game|app)/[^"]+)"', re.M)
FORWARD = re.compile(r'(?<!enum )\b(?:class|struct)\s+(\w+)\s*;')
DEFINES = re.compile(r'^\s*(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{', re.M)
# Registering the engine's own component classes: the app's job.
ENGINE_REGISTRATION = re.compile(
    r'\b(?:engine::)?(Register(?:Engine|Physics|Render|Ui|Anim|Kit)Components|RegisterAudio)\s*\(')

# Folders that are nodes of their own below their parent: the GL painter is
# built only with a window and sits above everything it draws.
SUBFOLDERS = ('engine/render/gl', 'engine/backend/desktop', 'engine/backend/web')
# What the game may not include from the engine.
NOT_PUBLIC = ('engine/frame/', 'engine/backend/', 'engine/render/gl/', 'engine/core/SceneBuilder.h')


def node_of(path):
    """The folder a file under src/ belongs to: engine/<service>, a listed
    subfolder, game/<subsystem> (or game for its top files) or app."""
    for sub in SUBFOLDERS:
        if path.startswith(sub + '/'):
            return sub
    parts = path.split('/')
    if parts[0] == 'app':
        return 'app'
    if parts[0] == 'game':
        return 'game/' + parts[1] if len(parts) > 2 else 'game'
    return 'engine/' + parts[1] if len(parts) > 2 else 'engine'


def sources(src):
    for path in sorted(src.rglob('*')):
        if path.suffix in ('.h', '.cpp') and path.is_file():
            yield path.relative_to(src).as_posix(), path.read_text(encoding='utf-8', errors='replace')


def check(src):
    """The arrows between folders and the problems found."""
    files = list(sources(src))
    arrows = {}
    problems = []
    upper_classes = {}
    for rel, text in files:
        node = node_of(rel)
        if node.startswith('engine/') and node != 'engine/core':
            for name in DEFINES.findall(text):
                upper_classes.setdefault(name, rel)
    for rel, text in files:
        node = node_of(rel)
        targets = arrows.setdefault(node, {})
        for inc in INCLUDE.findall(text):
            target = node_of(inc)
            if target != node:
                targets.setdefault(target, rel)
            if node.startswith('game') and (inc.startswith(NOT_PUBLIC) or target == 'app'):
                problems.append(f"src/{rel} includes {inc}: the game uses the engine's public headers only "
                                "(the app wires the frame, the backends and the painter)")
            if node.startswith('engine/backend/') and target.startswith('engine/backend/') and target != node:
                problems.append(f"src/{rel} includes {inc}: a backend reaches another only through the shared "
                                "window interface in src/engine/backend/")
            if node == 'engine/backend' and target.startswith('engine/backend/'):
                problems.append(f"src/{rel} includes {inc}: the shared backend files include no backend")
            if node == 'engine/render/gl' and target == 'engine/physics':
                problems.append(f"src/{rel} includes {inc}: the painter asks the picking (engine/render/Picking.h) "
                                "what a finger picks, not the physics")
        if node == 'engine/core':
            for name in FORWARD.findall(text):
                if name in upper_classes:
                    problems.append(f"src/{rel} declares class {name} (src/{upper_classes[name]}): core knows the "
                                    "services above it only through its typed slots")
        if node.startswith('game'):
            for call in ENGINE_REGISTRATION.findall(text):
                problems.append(f"src/{rel} calls {call}: the app registers the engine's components")
    for target, where in sorted(arrows.get('engine/core', {}).items()):
        problems.append(f"src/{where} makes core include {target}: core is the ground floor and includes "
                        "nothing above it")
    for node, targets in sorted(arrows.items()):
        if node.startswith('engine'):
            for target, where in sorted(targets.items()):
                if target.startswith('game') or target == 'app':
                    problems.append(f"src/{where} makes {node} include {target}: the engine never includes the "
                                    "game or the app")
    engine = {n: {t for t in ts if t.startswith('engine') and t in arrows} for n, ts in arrows.items()
              if n.startswith('engine')}
    found = cycle(engine)
    if found:
        problems.append("folders include each other round: " + " -> ".join(found))
    return arrows, problems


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
    arrows, problems = check(root / 'src')
    for node in sorted(arrows):
        shown = sorted(t for t in arrows[node])
        print(f"{node} -> {', '.join(shown) or '(nothing)'}")
    for p in problems:
        print("error: " + p)
    if problems:
        return 1
    print(f"ok: {len(arrows)} folders; core includes and declares nothing above it; the engine includes neither "
          "the game nor the app; no cycle; the game stays on the engine's public headers; backends share one "
          "window interface; the painter leaves physics to the picking")
    return 0


if __name__ == '__main__':
    sys.exit(main())
