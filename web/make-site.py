#!/usr/bin/env python3
"""Writes the static site of the browser build: index.html, a gallery of the demos,
and NAME.html for each, beside the demos' NAME.js and NAME.wasm, the page's script and
style, and each demo's picture.

make-site.py BUILD_FOLDER PICTURE_FOLDER SITE_FOLDER
  BUILD_FOLDER    the browser build: demos.txt and bin/NAME.js, bin/NAME.wasm
  PICTURE_FOLDER  the demos' pictures (the README's screenshots)
  SITE_FOLDER     made if missing; its files are written anew
"""

import html
import json
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

CONTROLS = """\
<li>Click the picture to give it the keys. They reach the demo as the PC's keyboard gives
them; the arrows, Home, End, PgUp, PgDn, Ins, Del, F1 to F12 and the keypad's Enter are
two-code keys.</li>
<li>Joystick A is the first gamepad and joystick B the second (left stick; the South and
East buttons are buttons 1 and 2), plugged in at any time. Without a gamepad the pointer
on the picture is joystick A, its left and right buttons are buttons 1 and 2; on a touch
screen, a finger on the picture and the two buttons below.</li>
<li>Alt+Enter switches to full screen and back; Ctrl+F5 saves a screenshot.</li>"""

DEMO_PAGE = """\
<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{name}</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="style.css">
</head>
<body data-demo="{name}">
<p><a href="index.html">All demos</a></p>
<h1><code>{name}</code></h1>
<p class="lead">{shows}</p>
<div class="demo">
<div id="stage">
<canvas id="screen" width="640" height="200" tabindex="0" aria-label="the screen of {name}"></canvas>
</div>
<aside>
<p id="touch-buttons" hidden><button id="button1">1</button><button id="button2">2</button></p>
<h2>Keys and joysticks</h2>
<p>{keys}</p>
<h2>What you see</h2>
<p>{sees}</p>
{arguments}<h2>Controls</h2>
<ul>
{controls}
</ul>
<p><button id="fullscreen">Full screen</button><button id="screenshot">Screenshot</button></p>
<p id="arguments"></p>
<div id="ended" hidden>Ended with exit status <strong id="exit-status"></strong>.
<button id="restart">Start again</button></div>
<pre id="messages" hidden></pre>
</aside>
</div>
<script src="page.js"></script>
</body>
</html>
"""

ARGUMENTS = """\
<h2>Arguments</h2>
<p>Add them to the address: <a href="{name}.html?args={args}">{name}.html?args={args}</a> runs
<code>{name} {args}</code>.</p>
"""

GALLERY = """\
<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>PC game-programming demos</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="style.css">
</head>
<body>
<h1>PC game-programming demos</h1>
<p class="lead">Eleven small programs, each showing one classic technique of PC game programming
on the VGA's 320x200, 256-colour mode 13h and the analogue game port, running on an emulated
PC in the browser. Choose one to run it.</p>
<ul class="gallery">
{cards}
</ul>
</body>
</html>
"""

CARD = """\
<li><a href="{name}.html"><img src="pictures/{name}.png" alt="{name}">
<h2>{name}</h2><p>{shows}</p></a></li>"""


def fail(message):
    sys.exit(f"make-site.py: {message}")


def main():
    if len(sys.argv) != 4:
        fail("usage: make-site.py BUILD_FOLDER PICTURE_FOLDER SITE_FOLDER")
    build, pictures, site = (Path(argument) for argument in sys.argv[1:])
    built = (build / "demos.txt").read_text().split()
    descriptions = json.loads((HERE / "demos.json").read_text())
    unbuilt = [name for name in descriptions if name not in built]
    if unbuilt:
        fail(f"web/demos.json describes demos that the build has not made: {' '.join(unbuilt)}")
    # A demo of the user's own runs in the browser as soon as it is built; until it has
    # an entry its page and card carry only its name and no picture.
    missing = [name for name in built if name not in descriptions]
    for name in missing:
        print(f"make-site.py: {name} has no entry in web/demos.json: its page shows only its name",
              file=sys.stderr)
        descriptions[name] = {"shows": f"{name}, a demo of your own.",
                              "keys": f"As its main.cpp says (programs/{name}/).", "sees": ""}
    names = list(descriptions)  # in the README's order, then the demos without an entry

    (site / "pictures").mkdir(parents=True, exist_ok=True)
    for asset in ("page.js", "style.css"):
        shutil.copyfile(HERE / asset, site / asset)
    cards = []
    for name in names:
        demo = descriptions[name]
        for suffix in (".js", ".wasm"):
            shutil.copyfile(build / "bin" / (name + suffix), site / (name + suffix))
        if "picture" in demo:
            shutil.copyfile(pictures / demo["picture"], site / "pictures" / (name + ".png"))
        text = {key: html.escape(value) for key, value in demo.items()}
        arguments = ARGUMENTS.format(name=name, args=text["args"]) if "args" in demo else ""
        page = DEMO_PAGE.format(name=name, shows=text["shows"], keys=text["keys"], sees=text["sees"],
                                arguments=arguments, controls=CONTROLS)
        (site / (name + ".html")).write_text(page)
        card = CARD.format(name=name, shows=text["shows"])
        if "picture" not in demo:
            card = card.replace(f'<img src="pictures/{name}.png" alt="{name}">', "")
        cards.append(card)
    (site / "index.html").write_text(GALLERY.format(cards="\n".join(cards)))


if __name__ == "__main__":
    main()
