"""web/make-site.py end to end. Each test runs the script as tools/build-web.sh does, on a
copy of web/ holding a demos.json of the test's own and a browser build of empty files,
and looks at its exit status, its standard error and the site it writes: one line naming
what is wrong with demos.json or the build, and nothing written, or the gallery saying
how many demos it lists. The project's own demos.json is checked against its pictures,
and the project's pages against its sources: each page's code pane holds the demo's own
files exactly, every line with its id, and every link of its lesson reaches an element
that the site has."""

import html.parser
import json
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# The one runtime of every demo that the browser build makes.
RUNTIME = ("pcsim.js", "pcsim.wasm")

ENTRY = {"shows": "Four lines.", "keys": "Any key ends it.", "sees": "Lines."}
PICTURED = dict(ENTRY, picture="figure.png", alt="Four lines on black.")


def black_png(width, height):
    """A PNG file of width x height black RGB pixels, as the screenshots are."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = (b"\0" + bytes(width * 3)) * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def fake_build(build, demos):
    """A browser build of empty files: the demos' runtime and the GIF encoder."""
    (build / "bin").mkdir(parents=True)
    (build / "demos.txt").write_text(" ".join(demos) + "\n")
    for runtime in RUNTIME + ("gif-encoder.wasm",):
        (build / "bin" / runtime).write_text("")


class Site:
    """A copy of web/ with the given demos.json text, beside a copy of the demos'
    sources, the library modules and the lessons (a demo built that is not one of the
    project's gets a main.cpp of its own), a build that made the demos built, and a
    folder of pictures holding the files named."""

    def __init__(self, folder, descriptions, built=("figure",), pictures=("figure.png",)):
        self.folder = Path(folder)
        shutil.copytree(ROOT / "web", self.folder / "web")
        for source in ("programs", "video", "sprite", "palette", "joystick", "docs/lessons"):
            shutil.copytree(ROOT / source, self.folder / source)
        for name in built:
            if not (self.folder / "programs" / name).is_dir():
                (self.folder / "programs" / name).mkdir()
                (self.folder / "programs" / name / "main.cpp").write_text("int demoMain(int, char*[]) { return 0; }\n")
        (self.folder / "web" / "demos.json").write_text(descriptions)
        self.build = self.folder / "build"
        fake_build(self.build, built)
        self.pictures = self.folder / "pictures"
        self.pictures.mkdir()
        for picture in pictures:
            (self.pictures / picture).write_bytes(black_png(320, 200))
        self.site = self.folder / "site"

    def make(self):
        return subprocess.run([sys.executable, str(self.folder / "web" / "make-site.py"), str(self.build),
                               str(self.pictures), str(self.site)], capture_output=True, text=True)


def described(**entries):
    return json.dumps(entries, indent=1)


class MakeSite(unittest.TestCase):
    def testEveryFaultOfDemosJsonEndsWithOneLineNamingIt(self):
        # (what is wrong, demos.json, the line on standard error)
        cases = [
            ("not JSON", '{"figure": {"shows": "a",\n "keys": "b" "sees": "c"}}',
             "web/demos.json:2:14: not JSON: Expecting ',' delimiter"),
            ("not an object", '["figure"]', "web/demos.json: not an object of demos by name"),
            ("an entry not an object", '{"figure": "Four lines."}',
             "web/demos.json: figure is not an object of fields"),
            ("a field missing", described(figure={"shows": "a", "keys": "b"}), 'web/demos.json: figure has no "sees"'),
            ("a field not a string", described(figure=dict(ENTRY, keys=["any key"])),
             'web/demos.json: figure has a "keys" that is not a string'),
            ("a field misspelt", described(figure=dict(ENTRY, pictrue="figure.png")),
             'web/demos.json: figure has a field "pictrue" that the site does not use '
             "(the fields are shows, keys, sees, picture, alt, args)"),
            ("a picture without words", described(figure=dict(ENTRY, picture="figure.png")),
             'web/demos.json: figure has a picture but no "alt" to describe it'),
            ("an entry twice", '{"figure": %s, "figure": %s}' % (json.dumps(ENTRY), json.dumps(ENTRY)),
             "web/demos.json: figure is described twice"),
            ("a field twice", '{"figure": {"shows": "a", "keys": "b", "sees": "c", "shows": "d"}}',
             'web/demos.json: figure has "shows" twice'),
            ("a demo not built", described(figure=ENTRY, ball=ENTRY),
             "web/demos.json describes demos that the build has not made: ball"),
        ]
        for what, descriptions, line in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                site = Site(folder, descriptions)
                result = site.make()
                self.assertEqual(result.stderr, f"make-site.py: {line}\n")
                self.assertEqual(result.returncode, 1)
                self.assertFalse(site.site.exists(), "a site was written")

    def testAMissingPictureIsNamedWithTheCommandThatMakesIt(self):
        with tempfile.TemporaryDirectory() as folder:
            site = Site(folder, described(figure=PICTURED), pictures=())
            result = site.make()
            self.assertEqual(result.stderr, f"make-site.py: web/demos.json: figure's picture {site.pictures}/figure.png "
                             "does not exist (bash tools/make-screenshots.sh figure makes it)\n")
            self.assertEqual(result.returncode, 1)
            self.assertFalse(site.site.exists(), "a site was written")

    def testAPictureThatIsNotAPngIsNamed(self):
        with tempfile.TemporaryDirectory() as folder:
            site = Site(folder, described(figure=PICTURED))
            (site.pictures / "figure.png").write_bytes(b"GIF89a")
            result = site.make()
            self.assertEqual(result.stderr, f"make-site.py: web/demos.json: figure's picture {site.pictures}/figure.png "
                             "is not a PNG file\n")
            self.assertEqual(result.returncode, 1)
            self.assertFalse(site.site.exists(), "a site was written")

    def testTheGallerysPicturesKeepTheirPixelsInFewerBytes(self):
        with tempfile.TemporaryDirectory() as folder:
            site = Site(folder, described(figure=PICTURED))
            result = site.make()
            self.assertEqual(result.returncode, 0, result.stderr)
            written = (site.site / "pictures" / "figure.png").read_bytes()
            self.assertLess(len(written), len(black_png(320, 200)))
            self.assertEqual(written[25], 3, "palette indices")
            self.assertIn(b"PLTE\0\0\0", written, "one colour, black")
            self.assertIn('<img src="pictures/figure.png" alt="Four lines on black." width="320" height="240">',
                          (site.site / "index.html").read_text())

    def testABuildThatIsNotThereOrNotWholeIsNamed(self):
        # (what is missing, the file taken away, the line on standard error after the build's folder)
        cases = [
            ("the list of demos", "demos.txt", "/demos.txt: No such file or directory"),
            ("the runtime's script", "bin/pcsim.js",
             "/bin/pcsim.js does not exist: the browser build has not made the demos' runtime"),
            ("the runtime's WebAssembly", "bin/pcsim.wasm",
             "/bin/pcsim.wasm does not exist: the browser build has not made the demos' runtime"),
            ("the GIF encoder", "bin/gif-encoder.wasm",
             "/bin/gif-encoder.wasm does not exist: the browser build has not made the GIF encoder"),
        ]
        for what, missing, line in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                site = Site(folder, described(figure=PICTURED))
                (site.build / missing).unlink()
                result = site.make()
                self.assertEqual(result.stderr, f"make-site.py: {site.build}{line}\n")
                self.assertEqual(result.returncode, 1)
                self.assertFalse(site.site.exists(), "a site was written")

    def testAMissingModuleNamesTheDebianPackageThatHasIt(self):
        for module in ("pygments", "markdown"):
            with self.subTest(module), tempfile.TemporaryDirectory() as folder:
                site = Site(folder, described(figure=PICTURED))
                # A Python without the module: its import fails as it does where the
                # module is not installed. The script runs as Python runs a script, its
                # folder first on the path.
                script = (f"import os, runpy, sys; sys.modules[{module!r}] = None; sys.argv = sys.argv[1:]; "
                          "sys.path.insert(0, os.path.dirname(sys.argv[0])); "
                          "runpy.run_path(sys.argv[0], run_name='__main__')")
                result = subprocess.run([sys.executable, "-c", script, str(site.folder / "web" / "make-site.py"),
                                         str(site.build), str(site.pictures), str(site.site)],
                                        capture_output=True, text=True)
                self.assertEqual(result.stderr, f"make-site.py: this Python ({sys.executable}) has no module {module}: "
                                 f"install Debian's python3-{module} (bash tools/install-packages.sh web)\n")
                self.assertEqual(result.returncode, 1)
                self.assertFalse(site.site.exists(), "a site was written")

    def testTheGallerySaysHowManyDemosItLists(self):
        # (demos built, demos described, the gallery's words, the notes on standard error)
        cases = [
            (["figure"], ["figure"], "One small program, showing one classic technique", ""),
            (["figure", "ball"], ["figure", "ball"], "Two small programs, each showing one classic technique", ""),
            (["figure", "ball", "stars"], ["figure", "ball"],
             "Three small programs, each showing one classic technique",
             "make-site.py: stars has no entry in web/demos.json: its page shows only its name\n"
             "make-site.py: stars has no lesson docs/lessons/stars.md: its page says so\n"),
        ]
        for built, entries, words, notes in cases:
            with self.subTest(" ".join(built)), tempfile.TemporaryDirectory() as folder:
                site = Site(folder, described(**{name: ENTRY for name in entries}), built=built)
                result = site.make()
                self.assertEqual(result.stderr, notes)
                self.assertEqual(result.returncode, 0)
                gallery = (site.site / "index.html").read_text()
                self.assertIn(f'<p class="lead">{words} of PC game programming', gallery)
                self.assertEqual(gallery.count('<li><a href="'), len(built))

    def testTheProjectsDemosJsonDescribesEveryDemoWithItsPicture(self):
        with tempfile.TemporaryDirectory() as folder:
            result = make_project_site(Path(folder))
            self.assertEqual(result.stderr, "")
            self.assertEqual(result.returncode, 0)
            self.assertEqual(sorted(json.loads((ROOT / "web" / "demos.json").read_text())), DEMOS)

    def testEachCodePaneHoldsTheDemosOwnFilesExactlyWithAnIdForEveryLine(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(make_project_site(Path(folder)).returncode, 0)
            for name in DEMOS:
                with self.subTest(name):
                    page = Page(Path(folder) / "site" / (name + ".html"))
                    own = sorted(path.relative_to(ROOT).as_posix()
                                 for path in (ROOT / "programs" / name).rglob("*") if path.is_file())
                    self.assertEqual(sorted(page.files), own)
                    for path in own:
                        text = (ROOT / path).read_bytes()
                        self.assertEqual(page.files[path].encode(), text, path)
                        lines = text.count(b"\n") + (0 if text.endswith(b"\n") else 1)
                        self.assertEqual(page.line_ids[path], [f"{path}-L{line}" for line in range(1, lines + 1)])

    def testTheModulesADemoCallsAreOnCodePagesItLinksTo(self):
        # (demo, module files its pane links to)
        cases = [
            ("figure", ["video/Video.cpp", "video/Video.hpp"]),
            ("ball", ["sprite/Sprite.cpp", "sprite/Sprite.hpp", "video/Video.cpp", "video/Video.hpp"]),
            ("clipball", ["sprite/ClippedSprite.cpp", "sprite/ClippedSprite.hpp", "sprite/Sprite.cpp",
                          "sprite/Sprite.hpp", "video/Video.cpp", "video/Video.hpp"]),
            ("palette", ["palette/Palette.cpp", "palette/Palette.hpp", "video/Video.cpp", "video/Video.hpp"]),
            ("joysketch", ["joystick/Joystick.cpp", "joystick/Joystick.hpp", "video/Video.cpp", "video/Video.hpp"]),
        ]
        with tempfile.TemporaryDirectory() as folder:
            site = Path(folder) / "site"
            self.assertEqual(make_project_site(Path(folder)).returncode, 0)
            for name, modules in cases:
                with self.subTest(name):
                    page = Page(site / (name + ".html"))
                    self.assertEqual(page.module_links, [f"code-{path.split('/')[0]}.html#{path}" for path in modules])
                    for path in modules:
                        code = Page(site / f"code-{path.split('/')[0]}.html")
                        self.assertEqual(code.files[path].encode(), (ROOT / path).read_bytes())

    def testEveryLinkOfALessonReachesWhatTheSiteHas(self):
        with tempfile.TemporaryDirectory() as folder:
            site = Path(folder) / "site"
            self.assertEqual(make_project_site(Path(folder)).returncode, 0)
            pages = {}
            for name in DEMOS:
                page = Page(site / (name + ".html"))
                with self.subTest(name):
                    lesson = (ROOT / "docs" / "lessons" / (name + ".md")).read_text()
                    self.assertEqual(page.lesson_title, lesson.splitlines()[0].lstrip("# "))
                    self.assertTrue(page.lesson_links, "the lesson has links")
                    for link in page.lesson_links:
                        target, _, fragment = link.partition("#")
                        if not target:
                            self.assertIn(fragment, page.ids, link)
                            continue
                        self.assertTrue((site / target).is_file(), link)
                        if fragment:
                            if target not in pages:
                                pages[target] = Page(site / target)
                            self.assertIn(fragment, pages[target].ids, link)


DEMOS = sorted(path.parent.name for path in (ROOT / "programs").glob("*/CMakeLists.txt"))


def make_project_site(folder):
    """The site of the project's own demos, pages and lessons, on a build of empty files."""
    build = folder / "build"
    fake_build(build, DEMOS)
    return subprocess.run([sys.executable, str(ROOT / "web" / "make-site.py"), str(build),
                           str(ROOT / "docs" / "screenshots"), str(folder / "site")], capture_output=True, text=True)


class Page(html.parser.HTMLParser):
    """A page of the site as read: the ids of its elements; the text of each file's
    <pre> (by its data-path) and the ids of its lines; the links of the code pane to
    the library code; the lesson's heading and links."""

    def __init__(self, path):
        super().__init__()
        self.ids, self.files, self.line_ids = set(), {}, {}
        self.module_links, self.lesson_title, self.lesson_links = [], None, []
        self.open = []  # the elements open, as (tag, attributes)
        self.feed(path.read_text())

    def inside(self, **wanted):
        return next((attributes for _, attributes in self.open
                     if all(attributes.get(key) == value for key, value in wanted.items())), None)

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if "id" in attributes:
            self.ids.add(attributes["id"])
        pre = self.inside(**{"class": "code"})
        if tag == "pre" and "data-path" in attributes:
            self.files[attributes["data-path"]] = ""
            self.line_ids[attributes["data-path"]] = []
        elif pre and tag == "span" and self.open[-1][0] == "code":
            self.line_ids[pre["data-path"]].append(attributes.get("id"))
        if tag == "a" and self.inside(**{"class": "modules"}):
            self.module_links.append(attributes["href"])
        if tag == "a" and self.inside(id="lesson"):
            self.lesson_links.append(attributes["href"])
        self.open.append((tag, attributes))

    def handle_endtag(self, tag):
        while self.open and self.open.pop()[0] != tag:
            pass

    def handle_data(self, data):
        pre = self.inside(**{"class": "code"})
        if pre:
            self.files[pre["data-path"]] += data
        if self.open and self.open[-1][0] == "h2" and self.inside(id="lesson") and self.lesson_title is None:
            self.lesson_title = data


if __name__ == "__main__":
    unittest.main()
