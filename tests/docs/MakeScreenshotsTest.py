"""tools/make-screenshots.sh given demo names, end to end against the built demos of the
build folder that PCSIM_BUILD_DIR names, its pictures written into a folder of the
test's own (SCREENSHOT_DIR): the names given make those demos' pictures and no others,
and a name it has no pictures of, or a build without the demo, stops it before it
writes anything, with one line and status 2."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("PCSIM_BUILD_DIR", ROOT / "build"))
DEMOS = "figure primdirect primitives ball clipball palette joysketch joymon portbits joysnap joypots"


def make_screenshots(out, *names, build=BUILD):
    environment = dict(os.environ, BUILD_DIR=str(build), SCREENSHOT_DIR=str(out))
    return subprocess.run(["bash", str(ROOT / "tools" / "make-screenshots.sh"), *names], env=environment,
                          capture_output=True, text=True)


def snapshot_picture(folder, demo, script, snapshot):
    """The picture of a snapshot of the demo run headless from the script."""
    (folder / "run.script").write_text(script)
    environment = dict(os.environ, PCSIM_SCRIPT=str(folder / "run.script"), PCSIM_OUT=str(folder / "run"))
    subprocess.run([str(BUILD / "bin" / demo)], env=environment, capture_output=True, check=True)
    return (folder / "run" / f"{snapshot}.png").read_bytes()


class MakeScreenshots(unittest.TestCase):
    def testNamesMakeThoseDemosPicturesOnly(self):
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder) / "pictures"
            result = make_screenshots(out, "figure", "joysnap")
            self.assertEqual(result.stderr, "")
            self.assertEqual(result.returncode, 0)
            self.assertEqual(sorted(path.name for path in out.iterdir()), ["figure.gif", "figure.png", "joysnap.png"])
            gif = out / "figure.gif"
            self.assertEqual(result.stdout, f"{out}/figure.png\n{gif} {gif.stat().st_size} bytes\n{out}/joysnap.png\n")
            self.assertEqual(gif.read_bytes()[:6], b"GIF89a")
            self.assertEqual((out / "figure.png").read_bytes(),
                             snapshot_picture(Path(folder), "figure", "wait 1ms\nsnap figure\nkey x\n", "figure"))

    def testANameWithoutPicturesOrABuildWithoutTheDemoStopsBeforeAnyPicture(self):
        # (what is wrong, the names, the build folder, the line on standard error)
        cases = [
            ("an unknown name", ["figure", "stars"], BUILD,
             f"make-screenshots.sh: no pictures are made of stars; the demos are: {DEMOS}"),
            ("no build", ["figure"], Path("/nonexistent/build"),
             "make-screenshots.sh: /nonexistent/build/bin/figure is missing: build the demos first "
             "(cmake --build /nonexistent/build)"),
        ]
        for what, names, build, line in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                out = Path(folder) / "pictures"
                result = make_screenshots(out, *names, build=build)
                self.assertEqual(result.stderr, line + "\n")
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.returncode, 2)
                self.assertFalse(out.exists(), "pictures were made")


if __name__ == "__main__":
    unittest.main()
