#!/usr/bin/env python3
"""Writes the static site of the browser build: index.html, a gallery of the demos,
and NAME.html for each, with the demo's code (programs/NAME/, highlighted) and its
lesson (docs/lessons/NAME.md), a page of code for each folder of the library modules
that the demos use (code-video.html, ...), the pages' scripts and style, each demo's picture, the web manifest with its icons, and the
service worker that keeps the whole site for offline use after one visit. Every page
runs its demo from the site's one runtime of all the demos, pcsim.js and pcsim.wasm. It
needs Debian's python3-pygments and python3-markdown.

make-site.py BUILD_FOLDER PICTURE_FOLDER SITE_FOLDER
  BUILD_FOLDER    the browser build: demos.txt and bin/pcsim.js, bin/pcsim.wasm
  PICTURE_FOLDER  the demos' pictures (the README's screenshots)
  SITE_FOLDER     made if missing; its files are written anew
"""

import hashlib
import html
import json
import shutil
import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
# The checkout whose demos, modules and lessons the pages show.
ROOT = HERE.parent

try:
    from lesson_page import lesson_html, lesson_targets
    from source_pane import code_block, code_page_of, module_files, style_sheet
except ModuleNotFoundError as missing:
    package = (missing.name or "").split(".")[0]
    sys.exit(f"make-site.py: this Python ({sys.executable}) has no module {package}: "
             f"install Debian's python3-{package} (bash tools/install-packages.sh web)")

# Each page runs only the site's own scripts and WebAssembly: no inline script, no
# eval, nothing from elsewhere.
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
          "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
          "object-src 'none'; base-uri 'none'; form-action 'none'")

HEAD = """\
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">
<meta http-equiv="Content-Security-Policy" content="{policy}">
<meta name="description" content="{description}">
<meta name="color-scheme" content="dark">
<meta name="theme-color" content="#1b1d22">
<link rel="icon" href="icon-192.png">
<link rel="manifest" href="manifest.webmanifest">
<link rel="stylesheet" href="style.css">"""

CONTROLS = """\
<li>Click the picture to give it the keys. They reach the demo as the PC's keyboard gives
them; the arrows, Home, End, PgUp, PgDn, Ins, Del, F1 to F10 and the keypad's Enter are
two-code keys, and Ctrl with a letter gives its control code (so Ctrl+L goes to the demo,
not to the address bar). Tab and Shift+Tab move on from the picture, and the browser keeps
its own keys, which never reach the demo: Ctrl+Shift with a letter, Ctrl+W, Ctrl+T, Ctrl+N,
Ctrl with a digit or a sign (the zoom), Cmd with a key, Alt with a key, F11, F12,
Ctrl+Tab.</li>
<li>On a touch screen (and until a keyboard is used), the Key button types a key (Enter),
and Button 1 and Button 2 are joystick A's buttons.</li>
<li>Joystick A is the first gamepad and joystick B the second (left stick; the South and
East buttons are buttons 1 and 2), plugged in at any time. Without a gamepad the pointer
on the picture is joystick A, its left and right buttons are buttons 1 and 2; on a touch
screen, a finger on the picture.</li>
<li>Pause (the button or the Pause key) stops the demo's clock until it is pressed again;
a hidden page pauses too. Restart starts the demo again at any time.</li>
<li>Alt+Enter switches to full screen and back; Ctrl+F5 saves a screenshot. Record GIF
(or Ctrl+Shift+F5) records what the picture shows until it is pressed again, then
downloads the GIF; a run saved meanwhile replays natively to the same GIF.</li>
<li>Slower and Faster (Ctrl+F7, Ctrl+F8) change the speed, from full down to one change of the
screen a second (a write to video memory or the DAC), to watch a picture being drawn;
<code>?speed=1/s</code> (or <code>full</code>, <code>1/4</code>, <code>1/16</code>, <code>1/64</code>,
<code>60/s</code>, <code>10/s</code>, <code>paused</code>) in the address starts at a speed. While
paused, Step (Ctrl+F9) makes the next single change and Step to next call (Ctrl+Shift+F9) runs
to the demo's next poll, delay or key read. A replay can also go at max. The demo's own clock
keeps its pace, so a saved run replays the same at full speed.</li>
<li>Inspector (Ctrl+F3) shows the machine as it stands: the DAC, the pixel under the pointer
with its offset worked out, the last change and the counts, the game port's bits, the
heaps.</li>
<li>Save run downloads what you did as a script, which replays the same run here (drop
the file on the picture) or natively; Copy link puts the run into a link that replays
it.</li>"""

GLOSSARY = """\
<dl class="glossary">
<dt>Mode 13h</dt><dd>The VGA's graphics mode: 320 by 200 pixels, each one byte that picks
one of 256 colours. The PC's monitor showed it at 4:3, so each pixel is a little taller
than wide.</dd>
<dt>Text mode</dt><dd>80 columns by 25 rows of characters, the PC's screen at start.</dd>
<dt>DAC</dt><dd>The VGA's colour table: for each of the 256 colour numbers, the red, green
and blue it shows. Changing an entry changes every pixel of that number at once.</dd>
<dt>BIOS</dt><dd>The PC's built-in services that programs call by interrupt, here for the
video mode and the joysticks.</dd>
<dt>Game port</dt><dd>The PC's joystick socket, read at port 201h: four bits for the
buttons, four for the axes, each axis a timer whose length follows the stick.</dd>
<dt>Two-code key</dt><dd>A key with no character of its own (an arrow, F1, ...): the
keyboard gives a program 0 first, then the key's number.</dd>
<dt>South and East buttons</dt><dd>The lowest and the rightmost of a gamepad's four face
buttons (A and B on most pads).</dd>
<dt>Exit status</dt><dd>The number a program ends with: 0 when all went well.</dd>
</dl>"""

DEMO_PAGE = """\
<!doctype html>
<html lang="en">
<head>
{head}
<title>{name}</title>
{preload}
</head>
<body class="demo-page" data-demo="{name}">
<main class="demo">
<header><nav aria-label="Site"><a href="index.html">All demos</a></nav><h1><code>{name}</code></h1>
<nav class="parts" aria-label="On this page"><a href="#source">Code</a><a href="#lesson">Lesson</a></nav></header>
<div id="stage">
<canvas id="screen" width="320" height="200" tabindex="0" aria-label="The screen of {name}"
aria-describedby="sees"></canvas>
<p id="notice">Loading {name}&hellip;</p>
</div>
<section id="controls" aria-label="Controls">
<p id="status" role="status" aria-live="polite">Loading&hellip;</p>
<p id="touch-buttons"><button id="key" type="button">Key</button><button id="button1"
type="button">Button 1</button><button id="button2" type="button">Button 2</button></p>
<p id="page-buttons"><button id="pause" type="button" aria-pressed="false">Pause</button><button
id="restart" type="button">Restart</button><button id="fullscreen" type="button">Full
screen</button><button id="screenshot" type="button" disabled>Screenshot</button><button
id="record-gif" type="button" aria-pressed="false" disabled>Record GIF</button><button
id="save-run" type="button">Save run</button><button id="copy-link" type="button">Copy link</button></p>
<p id="watch-buttons"><button id="slower" type="button" disabled>Slower</button><button id="faster" type="button"
disabled>Faster</button><button id="step" type="button" disabled>Step</button><button id="step-call" type="button"
disabled>Step to next call</button><button id="show-inspector" type="button" aria-pressed="false"
aria-controls="inspector">Inspector</button><span id="speed" role="status">Speed: full</span></p>
<p id="speed-note" role="status"></p>
<section id="inspector" aria-label="Inspector" hidden></section>
<p id="run-note" role="status"></p>
<p id="arguments"></p>
<p id="hint">{keys}<span class="touch-hint"> The Key button is a key.</span></p>
</section>
</main>
{lesson}
{source}
<section class="about" aria-label="About {name}">
<p class="lead">{shows}</p>
<h2>What you see</h2>
<p id="sees">{sees}</p>
<h2>Keys and joysticks</h2>
<p>{keys}</p>
{arguments}<h2>Controls</h2>
<ul>
{controls}
</ul>
<h2>Words</h2>
{glossary}
<pre id="messages" hidden></pre>
</section>
<script src="offline.js"></script>
<script src="runs.js"></script>
<script src="inspector.js"></script>
<script src="page.js"></script>
<script src="recording.js"></script>
</body>
</html>
"""

# The demo's code pane: its own files, whole, and links to the library code it calls.
SOURCE = """\
<section id="source" aria-labelledby="source-title">
<h2 id="source-title">The code</h2>
<p class="files"><code>programs/{name}/</code>: {files}</p>
{modules}{blocks}
</section>"""

MODULES = """<p class="modules">The library code it calls: {links}</p>
"""

FILE = """\
<section class="file" id="{path}">
<h3><code>{title}</code></h3>
{block}
</section>"""

LESSON = """\
<section id="lesson" aria-label="Lesson">
{body}
</section>"""

NO_LESSON = """\
<h2>Lesson</h2>
<p>No lesson yet: <code>docs/lessons/{name}.md</code> is shown here once it is written.</p>"""

# The page of the code of one folder outside programs/ (a library module's), every
# file of it that a demo uses or a lesson points at.
CODE_PAGE = """\
<!doctype html>
<html lang="en">
<head>
{head}
<title>{folder}/: the code</title>
</head>
<body class="code-page">
<header><a href="index.html">All demos</a><h1><code>{folder}/</code></h1></header>
<p class="lead">Used by {users}.</p>
{blocks}
<script src="offline.js"></script>
</body>
</html>
"""

# A demo page fetches the runtime while it reads the rest of the page (its code and
# lesson), so that the first picture does not wait for them; page.js then runs what
# was fetched.
PRELOAD = """\
<link rel="preload" href="pcsim.js" as="script">
<link rel="preload" href="pcsim.wasm" as="fetch" type="application/wasm" crossorigin>"""

ARGUMENTS = """\
<h2>Arguments</h2>
<p>Add them to the address: <a href="{name}.html?args={args}">{name}.html?args={args}</a> runs
<code>{name} {args}</code>.</p>
"""

GALLERY = """\
<!doctype html>
<html lang="en">
<head>
{head}
<title>PC game-programming demos</title>
</head>
<body>
<header>
<h1>PC game-programming demos</h1>
<p class="lead">{programs} one classic technique of PC game programming
on the VGA's 320x200, 256-colour mode 13h and the analogue game port, running on an emulated
PC in the browser. Choose one to run it. Once this page has been opened, every demo also
runs offline.</p>
</header>
<main>
<ul class="gallery">
{cards}
</ul>
</main>
<script src="offline.js"></script>
<script src="gallery.js"></script>
</body>
</html>
"""

CARD = """\
<li><a href="{name}.html">{picture}
<h2>{name}</h2><p>{shows}</p></a></li>"""

PICTURE = '<img src="pictures/{name}.png" alt="{alt}" width="{width}" height="{height}">'


# The runtime of every demo (hosts/browser/BrowserDemos.hpp), as the browser build makes it.
RUNTIME = ("pcsim.js", "pcsim.wasm")

# The fields of an entry of web/demos.json: those every entry has, and those it may have.
REQUIRED_FIELDS = ("shows", "keys", "sees")
OPTIONAL_FIELDS = ("picture", "alt", "args")

NUMBER_WORDS = ("One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven",
                "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen",
                "Twenty")


def fail(message):
    sys.exit(f"make-site.py: {message}")


def programs_showing(count):
    """The gallery's opening words for count demos: "Eleven small programs, each showing"."""
    number = NUMBER_WORDS[count - 1] if 1 <= count <= len(NUMBER_WORDS) else str(count)
    return f"{number} small program, showing" if count == 1 else f"{number} small programs, each showing"


def read_text(path):
    try:
        return path.read_text()
    except OSError as error:
        fail(f"{path}: {error.strerror or error}")


class Fields(dict):
    """A JSON object as read, with the names that it gives more than once."""
    twice = ()


def fields(pairs):
    read = Fields(pairs)
    names = [name for name, _ in pairs]
    read.twice = [name for at, name in enumerate(names) if name in names[:at]]
    return read


def read_descriptions(text, pictures):
    """The entries of web/demos.json, checked: each an object of strings with the
    required fields, no field the site does not use, and its picture there to copy.
    Anything else ends the run with one line naming the entry and what is wrong."""
    where = "web/demos.json"
    try:
        descriptions = json.loads(text, object_pairs_hook=fields)
    except json.JSONDecodeError as error:
        fail(f"{where}:{error.lineno}:{error.colno}: not JSON: {error.msg}")
    if not isinstance(descriptions, dict):
        fail(f"{where}: not an object of demos by name")
    if descriptions.twice:
        fail(f"{where}: {descriptions.twice[0]} is described twice")
    known = REQUIRED_FIELDS + OPTIONAL_FIELDS
    for name, demo in descriptions.items():
        if not isinstance(demo, dict):
            fail(f"{where}: {name} is not an object of fields")
        if demo.twice:
            fail(f'{where}: {name} has "{demo.twice[0]}" twice')
        for field in REQUIRED_FIELDS:
            if field not in demo:
                fail(f'{where}: {name} has no "{field}"')
        for field, value in demo.items():
            if field not in known:
                fail(f'{where}: {name} has a field "{field}" that the site does not use '
                     f'(the fields are {", ".join(known)})')
            if not isinstance(value, str):
                fail(f'{where}: {name} has a "{field}" that is not a string')
        if "picture" in demo:
            if "alt" not in demo:
                fail(f'{where}: {name} has a picture but no "alt" to describe it')
            picture = pictures / demo["picture"]
            if not picture.is_file():
                fail(f"{where}: {name}'s picture {picture} does not exist "
                     f"(bash tools/make-screenshots.sh {name} makes it)")
            if picture_width(picture) is None:
                fail(f"{where}: {name}'s picture {picture} is not a PNG file")
    return descriptions


def picture_width(picture):
    """The width of a PNG file from its header; None for a file that is not one."""
    with picture.open("rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">I", header[16:20])[0]


def thumbnail(name, picture, alt):
    """A card's picture at 4:3, in its own pixels' width (gallery.js then shows it at a
    whole multiple of that width in the screen's pixels where the card has room)."""
    width = picture_width(picture)
    return PICTURE.format(name=name, alt=alt, width=width, height=width * 3 // 4)


def rgb_rows(data):
    """The rows of an 8-bit RGB PNG, not interlaced (what the screenshots are), as bytes
    of r, g, b; None for any other form."""
    at, chunks, header = 8, [], None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    if header is None or header[2:] != (8, 2, 0, 0, 0):
        return None
    width, height = header[:2]
    raw, stride, rows = zlib.decompress(b"".join(chunks)), width * 3, []
    above = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            corner = above[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + above[x]) & 255
            elif kind == 3:
                line[x] = (line[x] + ((left + above[x]) >> 1)) & 255
            elif kind == 4:
                guess = left + above[x] - corner
                near = min((abs(guess - left), 0, left), (abs(guess - above[x]), 1, above[x]),
                           (abs(guess - corner), 2, corner))
                line[x] = (line[x] + near[2]) & 255
        rows.append(bytes(line))
        above = line
    return width, height, rows


def compact_picture(data):
    """A screenshot as the site serves it: the same pixels as a PNG of palette indices
    where it has at most 256 colours (a PC picture always has), which takes about half
    the bytes; else as it is."""
    read = rgb_rows(data)
    if read is None:
        return data
    width, height, rows = read
    colours = sorted({row[x:x + 3] for row in rows for x in range(0, width * 3, 3)})
    if len(colours) > 256:
        return data
    index = {colour: i for i, colour in enumerate(colours)}
    pixels = b"".join(b"\0" + bytes(index[row[x:x + 3]] for x in range(0, width * 3, 3)) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    compact = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", b"".join(colours)) +
               chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))
    return compact if len(compact) < len(data) else data


def png(width, height, pixel):
    """A PNG file of width x height 8-bit RGB pixels, pixel(x, y) giving (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def icon(size):
    """The site's icon: a yellow ball over a blue and a red line on black, drawn on a
    grid of 16 x 16 cells so that it stays sharp at any size."""
    def pixel(x, y):
        cx, cy = x * 16 // size, y * 16 // size
        if (cx - 10) ** 2 + (cy - 6) ** 2 <= 8:
            return (255, 255, 85)
        if cx == 4 and 2 <= cy <= 13:
            return (0, 0, 170)
        if cy == 13 and 4 <= cx <= 13:
            return (170, 0, 0)
        return (0, 0, 0)
    return png(size, size, pixel)


MANIFEST = {
    "name": "PC game-programming demos",
    "short_name": "PC demos",
    "description": "Classic PC game-programming demos on an emulated PC",
    "start_url": "index.html",
    "scope": "./",
    "display": "standalone",
    "background_color": "#1b1d22",
    "theme_color": "#1b1d22",
    "icons": [
        {"src": "icon-192.png", "sizes": "192x192", "type": "image/png"},
        {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any maskable"},
    ],
}


def own_files(name):
    """The files of programs/NAME/ as paths from the project's root: main.cpp first, its
    CMakeLists.txt last, the others by name between them."""
    folder = ROOT / "programs" / name
    if not folder.is_dir():
        fail(f"{folder} does not exist: the sources of {name} are not in this checkout")
    paths = [path.relative_to(ROOT).as_posix() for path in folder.rglob("*") if path.is_file()]
    return sorted(paths, key=lambda path: (not path.endswith("/main.cpp"), path.endswith("/CMakeLists.txt"), path))


def file_section(path, title):
    return FILE.format(path=html.escape(path), title=html.escape(title),
                       block=code_block(path, (ROOT / path).read_bytes().decode("utf-8")))


def source_pane(name, files, modules):
    prefix = f"programs/{name}/"
    links = " ".join(f'<a href="#{html.escape(path)}">{html.escape(path[len(prefix):])}</a>' for path in files)
    module_links = ", ".join(f'<a href="{code_page_of(path)}#{html.escape(path)}">{html.escape(path)}</a>'
                             for path in modules)
    return SOURCE.format(name=name, files=links, modules=MODULES.format(links=module_links) if modules else "",
                         blocks="\n".join(file_section(path, path[len(prefix):]) for path in files))


def lesson_of(name):
    """The text of docs/lessons/NAME.md, or None when the demo has none."""
    path = ROOT / "docs" / "lessons" / (name + ".md")
    return read_text(path) if path.is_file() else None


def main():
    if len(sys.argv) != 4:
        fail("usage: make-site.py BUILD_FOLDER PICTURE_FOLDER SITE_FOLDER")
    build, pictures, site = (Path(argument) for argument in sys.argv[1:])
    built = read_text(build / "demos.txt").split()
    descriptions = read_descriptions(read_text(HERE / "demos.json"), pictures)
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
    for runtime in RUNTIME:
        if not (build / "bin" / runtime).is_file():
            fail(f"{build / 'bin' / runtime} does not exist: the browser build has not made the demos' runtime")

    # What each page shows: the demo's own files, the module files they include, the
    # lesson; and the files outside programs/ that the code pages show, each with the
    # demos that use it.
    own = {name: own_files(name) for name in names}
    modules = {name: module_files(ROOT, [(ROOT / path).read_text() for path in own[name]]) for name in names}
    lessons = {name: lesson_of(name) for name in names}
    users = {}
    for name in names:
        linked = [path for path in lesson_targets(lessons[name] or "")
                  if not path.startswith(("programs/", "docs/")) and (ROOT / path).is_file()]
        for path in modules[name] + linked:
            users.setdefault(path, [])
            if name not in users[path]:
                users[path].append(name)
    for name in names:
        if lessons[name] is None:
            print(f"make-site.py: {name} has no lesson docs/lessons/{name}.md: its page says so", file=sys.stderr)

    # Record GIF's encoder, one for every page.
    encoder = build / "bin" / "gif-encoder.wasm"
    if not encoder.is_file():
        fail(f"{encoder} does not exist: the browser build has not made the GIF encoder")

    (site / "pictures").mkdir(parents=True, exist_ok=True)
    for asset in ("page.js", "offline.js", "runs.js", "inspector.js", "gallery.js", "recording.js"):
        shutil.copyfile(HERE / asset, site / asset)
    for runtime in RUNTIME:
        shutil.copyfile(build / "bin" / runtime, site / runtime)
    shutil.copyfile(encoder, site / "gif-encoder.wasm")
    (site / "style.css").write_text(read_text(HERE / "style.css") + "\n/* The code's colours (Pygments), "
                                    "written in by make-site.py. */\n" + style_sheet() + "\n")
    for size in (192, 512):
        (site / f"icon-{size}.png").write_bytes(icon(size))
    (site / "manifest.webmanifest").write_text(json.dumps(MANIFEST, indent=1) + "\n")
    cards = []
    for name in names:
        demo = descriptions[name]
        if "picture" in demo:
            picture = compact_picture((pictures / demo["picture"]).read_bytes())
            (site / "pictures" / (name + ".png")).write_bytes(picture)
        text = {key: html.escape(value) for key, value in demo.items()}
        arguments = ARGUMENTS.format(name=name, args=text["args"]) if "args" in demo else ""
        lesson = (lesson_html(lessons[name], name, names, users) if lessons[name] is not None
                  else NO_LESSON.format(name=name))
        head = HEAD.format(policy=POLICY, description=text["shows"])
        page = DEMO_PAGE.format(head=head, preload=PRELOAD, name=name, shows=text["shows"], keys=text["keys"],
                                sees=text["sees"], arguments=arguments, controls=CONTROLS, glossary=GLOSSARY,
                                source=source_pane(name, own[name], modules[name]), lesson=LESSON.format(body=lesson))
        (site / (name + ".html")).write_text(page)
        picture = thumbnail(name, pictures / demo["picture"], text["alt"]) if "picture" in demo else ""
        cards.append(CARD.format(name=name, shows=text["shows"], picture=picture))
    pages = {}
    for path in sorted(users):
        pages.setdefault(code_page_of(path), []).append(path)
    for page, paths in pages.items():
        readers = []
        for path in paths:
            readers += [name for name in users[path] if name not in readers]
        links = ", ".join(f'<a href="{name}.html#source">{name}</a>' for name in readers)
        folder = paths[0].rsplit("/", 1)[0]
        head = HEAD.format(policy=POLICY, description=html.escape(f"The code in {folder}/ that {', '.join(readers)} use."))
        (site / page).write_text(CODE_PAGE.format(head=head, folder=html.escape(folder),
                                                  users=links,
                                                  blocks="\n".join(file_section(path, path) for path in paths)))
    head = HEAD.format(policy=POLICY, description=html.escape(MANIFEST["description"]))
    (site / "index.html").write_text(GALLERY.format(head=head, programs=programs_showing(len(names)),
                                                    cards="\n".join(cards)))

    # The service worker keeps every file of the site; its cache is named by a hash of
    # their contents, so that a new build replaces the old files at the next visit.
    files = sorted(str(path.relative_to(site)) for path in site.rglob("*") if path.is_file())
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    worker = (HERE / "service-worker.js").read_text()
    worker = worker.replace("'@VERSION@'", json.dumps(digest.hexdigest()[:16]))
    worker = worker.replace("['@FILES@']", json.dumps(["./"] + files))
    (site / "service-worker.js").write_text(worker)


if __name__ == "__main__":
    main()
