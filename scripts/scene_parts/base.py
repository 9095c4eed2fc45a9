"""The plain helpers every scene part is written with: scene objects and
their common components, and the one writer of content files (with --check
it writes nothing and notes the files that differ). No part of the scene is
built here, so every part module may import it."""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
W, H = 540, 960

CHECK_ONLY = "--check" in sys.argv[1:]
STALE = []  # with --check: the files that differ from what would be written
WRITTEN = set()  # every file written (or checked), content-relative


def obj(name, components=(), children=(), position=None, active=None, scale=None, rotation=None, tag=None,
        layer=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    if active is not None: o["active"] = active
    if position is not None: o["position"] = list(position)
    if rotation is not None: o["rotation"] = list(rotation)
    if scale is not None: o["scale"] = list(scale)
    if components: o["components"] = list(components)
    if children: o["children"] = list(children)
    return o


def image(size, color, sprite=None, radius=0):
    c = {"type": "Image", "size": list(size), "color": color}
    if sprite: c["sprite"] = sprite
    if radius: c["cornerRadius"] = radius
    return c


def text(s, size, font, color="#FFFFFF", bold=False, align="center", wrap=False):
    c = {"type": "Text", "text": s, "size": list(size), "fontSize": font, "color": color}
    if bold: c["bold"] = True
    if align != "center": c["alignment"] = align
    if wrap: c["wrap"] = True
    return c


def button(call, target):
    return {"type": "Button", "onClick": [{"target": target, "call": call}]}


def mesh(shape, size, material, offset=(0, 0, 0)):
    c = {"type": "MeshRenderer", "shape": shape, "size": list(size), "materials": [material]}
    if any(offset): c["offset"] = list(offset)
    return c


def part(name, shape, size, material, position=(0, 0, 0), rotation=None):
    return obj(name, [mesh(shape, size, material)], position=position, rotation=rotation)


def file_name(kind):
    return kind.replace(" ", "")


def part_file(objects, **data):
    """A shared part of the level scenes: its root objects, which a level's
    scene takes in whole, and the numbers the level composer places by."""
    return dict({"objects": list(objects)}, **data)


def write(path, doc):
    full = os.path.join(ROOT, path)
    text = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
    WRITTEN.add(path)
    if CHECK_ONLY:
        try:
            with open(full, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            STALE.append("content/" + path)
        return
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)
