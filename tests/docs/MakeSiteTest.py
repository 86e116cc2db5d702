"""web/make-site.py end to end. Each test runs the script as tools/build-web.sh does, on a
copy of web/ holding a demos.json of the test's own and a browser build of empty files,
and looks at its exit status, its standard error and the site it writes: one line naming
what is wrong with demos.json or the build, and nothing written, or the gallery saying
how many demos it lists. The project's own demos.json is checked against its pictures."""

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
    """A browser build of empty files: the demos and the GIF encoder."""
    (build / "bin").mkdir(parents=True)
    (build / "demos.txt").write_text(" ".join(demos) + "\n")
    for name in demos:
        for suffix in (".js", ".wasm"):
            (build / "bin" / (name + suffix)).write_text("")
    (build / "bin" / "gif-encoder.wasm").write_text("")


class Site:
    """A copy of web/ with the given demos.json text, a build that made the demos
    built, and a folder of pictures holding the files named."""

    def __init__(self, folder, descriptions, built=("figure",), pictures=("figure.png",)):
        self.folder = Path(folder)
        shutil.copytree(ROOT / "web", self.folder / "web")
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
            ("a demo's WebAssembly", "bin/figure.wasm",
             "/bin/figure.wasm does not exist: the browser build has not made figure"),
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

    def testTheGallerySaysHowManyDemosItLists(self):
        # (demos built, demos described, the gallery's words, the notes on standard error)
        cases = [
            (["figure"], ["figure"], "One small program, showing one classic technique", ""),
            (["figure", "ball"], ["figure", "ball"], "Two small programs, each showing one classic technique", ""),
            (["figure", "ball", "stars"], ["figure", "ball"],
             "Three small programs, each showing one classic technique",
             "make-site.py: stars has no entry in web/demos.json: its page shows only its name\n"),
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
        demos = sorted(path.parent.name for path in (ROOT / "programs").glob("*/CMakeLists.txt"))
        with tempfile.TemporaryDirectory() as folder:
            build = Path(folder) / "build"
            fake_build(build, demos)
            result = subprocess.run([sys.executable, str(ROOT / "web" / "make-site.py"), str(build),
                                     str(ROOT / "docs" / "screenshots"), str(Path(folder) / "site")],
                                    capture_output=True, text=True)
            self.assertEqual(result.stderr, "")
            self.assertEqual(result.returncode, 0)
            self.assertEqual(sorted(json.loads((ROOT / "web" / "demos.json").read_text())), demos)


if __name__ == "__main__":
    unittest.main()
