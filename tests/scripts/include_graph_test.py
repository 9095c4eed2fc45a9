#!/usr/bin/env python3
"""The architecture check passes on the source as it is and fails, naming
the fault, on a copy of src/ with one bad arrow added. Each row adds one
line to one file (or a new file) and names a piece of the message."""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / 'scripts' / 'include_graph.py'

# (what, file under src/, line added, a piece of the message)
BAD_ARROWS = [
    ("core declares a service above it", 'engine/core/World.h',
     'namespace engine { class TweenService; }', 'declares class TweenService'),
    ("core declares the camera", 'engine/core/Object.h', 'namespace engine { class Camera; }',
     'declares class Camera'),
    ("core includes render", 'engine/core/World.cpp', '#include "engine/render/Camera.h"',
     'makes core include engine/render'),
    ("render and the kits include each other", 'engine/render/MeshRenderer.cpp',
     '#include "engine/kits/Fracture.h"', 'include each other round'),
    ("the engine includes the game", 'engine/kits/Fracture.cpp', '#include "game/cooking/CookingManager.h"',
     'the engine never includes the game'),
    ("the game includes the frame", 'game/GameComponents.cpp', '#include "engine/frame/EngineComponents.h"',
     "the game uses the engine's public headers only"),
    ("the game builds scenes itself", 'game/ui/FoodButtonController.cpp', '#include "engine/core/SceneBuilder.h"',
     "the game uses the engine's public headers only"),
    ("the game includes the app", 'game/eater/StreamerVariant.cpp', '#include "app/Bots.h"',
     "the game uses the engine's public headers only"),
    ("the game registers the engine's components", 'game/GameComponents.cpp',
     'void Again() { engine::RegisterPhysicsComponents(); }', "the app registers the engine's components"),
    ("the web backend includes the desktop's", 'engine/backend/web/WebCanvas.h',
     '#include "engine/backend/desktop/DesktopWindow.h"', 'shared window interface'),
    ("the shared pointer edges include a backend", 'engine/backend/PointerEdges.h',
     '#include "engine/backend/web/WebCanvas.h"', 'the shared backend files include no backend'),
    ("the painter tells what is pickable from the physics", 'engine/render/gl/ScenePainter.cpp',
     '#include "engine/physics/Collider.h"', 'the painter asks the picking'),
]


def run(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    failures = []
    as_is = run(ROOT)
    if as_is.returncode != 0:
        failures.append("the source as it is fails the check:\n" + as_is.stdout)
    with tempfile.TemporaryDirectory() as tmp:
        copy = Path(tmp)
        shutil.copytree(ROOT / 'src', copy / 'src')
        for what, file, line, expected in BAD_ARROWS:
            target = copy / 'src' / file
            before = target.read_text(encoding='utf-8')
            target.write_text(before + '\n' + line + '\n', encoding='utf-8')
            result = run(copy)
            target.write_text(before, encoding='utf-8')
            if result.returncode == 0:
                failures.append(f"{what}: the check passed")
            elif expected not in result.stdout:
                failures.append(f"{what}: the check failed without saying \"{expected}\":\n{result.stdout}")
    for f in failures:
        print("FAIL: " + f)
    if failures:
        return 1
    print(f"ok: the source passes; {len(BAD_ARROWS)} bad arrows each fail the check with their reason")
    return 0


if __name__ == '__main__':
    sys.exit(main())
