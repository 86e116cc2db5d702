"""The lessons of docs/lessons/ against the source as it stands: a lesson for every demo
of programs/, in the order that the lessons' page gives, each leading to the next; every
link of the lessons and of the README reaches a file that is there, a line range that
lies inside it and a heading that the page has; and a link whose words are code (a
function, a call) points at lines that hold that code, so that a lesson whose lines
have moved away fails here rather than pointing a reader at the wrong code."""

import re
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LESSONS = ROOT / "docs" / "lessons"


def links(text):
    """The links [words](target) of a Markdown text, as (words, target) pairs. Code spans
    are skipped outside links and kept whole inside them, so that brackets in code
    (`operator[]`, `screen[i]`) neither start nor end a link."""
    found = []
    at = 0
    while at < len(text):
        if text[at] == "`":
            end = text.find("`", at + 1)
            at = len(text) if end < 0 else end + 1
        elif text[at] == "[":
            close = at + 1
            while close < len(text) and text[close] != "]":
                if text[close] == "`":
                    end = text.find("`", close + 1)
                    close = len(text) if end < 0 else end
                close += 1
            if text.startswith("(", close + 1):
                end = text.find(")", close + 2)
                found.append((" ".join(text[at + 1:close].split()), text[close + 2:end]))
                at = end + 1
            else:
                at += 1
        else:
            at += 1
    return found


def heading_anchors(text):
    """The anchors that a page's headings get: lower case, punctuation dropped, spaces as
    hyphens."""
    anchors = set()
    for line in text.splitlines():
        if line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            anchors.add(re.sub(r"[^a-z0-9 _-]", "", title).replace(" ", "-"))
    return anchors


def reading_order():
    """The demos in the order of the lessons' table: rows '| N | [NAME](NAME.md) | ...'."""
    text = (LESSONS / "README.md").read_text()
    return re.findall(r"^\| \d+ \| \[([a-z]+)\]\(\1\.md\) \|", text, re.MULTILINE)


class Lessons(unittest.TestCase):
    def testEveryDemoHasALessonInTheReadingOrder(self):
        demos = sorted(path.parent.name for path in (ROOT / "programs").glob("*/CMakeLists.txt"))
        order = reading_order()
        self.assertEqual(sorted(order), demos)
        self.assertEqual(sorted(path.stem for path in LESSONS.glob("*.md") if path.name != "README.md"), demos)

    def testEachLessonLeadsToTheNextInTheOrder(self):
        order = reading_order()
        for at, demo in enumerate(order):
            with self.subTest(demo):
                text = (LESSONS / f"{demo}.md").read_text()
                self.assertIn("\n## Next\n", text)
                first = links(text.split("\n## Next\n", 1)[1])[0][1]
                self.assertEqual(first, f"{order[at + 1]}.md" if at + 1 < len(order) else "../writing-a-demo.md")

    def testEveryLinkReachesWhatItNames(self):
        pages = sorted(LESSONS.glob("*.md")) + [ROOT / "README.md"]
        for page in pages:
            for words, target in links(page.read_text()):
                if re.match(r"[a-z]+:", target):
                    continue  # another site's page
                with self.subTest(f"{page.relative_to(ROOT)}: [{words}]({target})"):
                    path, _, anchor = target.partition("#")
                    file = (page.parent / path).resolve() if path else page
                    self.assertTrue(file.exists(), f"{file} is not there")
                    if not anchor:
                        continue
                    text = file.read_text()
                    if file.suffix == ".md":
                        self.assertIn(anchor, heading_anchors(text))
                        continue
                    lines = re.fullmatch(r"L(\d+)(?:-L(\d+))?", anchor)
                    self.assertIsNotNone(lines, f"#{anchor} is not a line or a range of lines")
                    first, last = int(lines[1]), int(lines[2] or lines[1])
                    source = text.splitlines()
                    self.assertTrue(1 <= first <= last <= len(source), f"lines {first} to {last} of {len(source)}")
                    if words.startswith("`") and words.endswith("`") and words.count("`") == 2:
                        # The code named, "..." standing for what the lesson leaves out.
                        cited = " ".join(" ".join(source[first - 1:last]).split())
                        at = 0
                        for piece in words.strip("`").split("..."):
                            found = cited.find(piece.strip(), at)
                            self.assertGreaterEqual(found, 0, f"{piece.strip()!r} is not in lines {first} to {last}")
                            at = found + len(piece.strip())


if __name__ == "__main__":
    unittest.main()
