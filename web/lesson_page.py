"""A demo's lesson (docs/lessons/NAME.md) as the HTML of its page, made at build time
with Python-Markdown. Its headings go one level down, under the page's own heading; its
links go where the site has what they point at: a line of the demo's code to that line
in the page's code pane, a line of a library module to that line on the module's code
page, another lesson to that demo's page. A link to what the site does not hold (the
project's other documents) keeps its words without the link."""

import posixpath

import markdown
from markdown.treeprocessors import Treeprocessor

from source_pane import code_page_of, line_id

LESSONS = "docs/lessons"
HEADINGS = ("h1", "h2", "h3", "h4", "h5")


def lesson_targets(text):
    """The project files that a lesson's links name, as paths from the project's root
    (programs/figure/main.cpp, video/Video.cpp), their line fragments left off."""
    targets = []

    class Collect(Treeprocessor):
        def run(self, root):
            for element in root.iter("a"):
                path, _ = resolved(element.get("href", ""))
                if path is not None:
                    targets.append(path)

    converter = markdown.Markdown(extensions=["tables", "fenced_code"])
    converter.treeprocessors.register(Collect(converter), "collect-links", 5)
    converter.convert(text)
    return targets


def resolved(href):
    """A lesson's link as (path from the project's root, fragment), or (None, None) for
    a link outside the project (an address, a fragment of the lesson itself)."""
    if "://" in href or href.startswith(("#", "mailto:")) or not href:
        return None, None
    path, _, fragment = href.partition("#")
    return posixpath.normpath(posixpath.join(LESSONS, path)), fragment


def first_line(fragment):
    """The first line of a fragment that names lines (L14 or L14-L27), else None."""
    start = fragment.split("-", 1)[0]
    return int(start[1:]) if start.startswith("L") and start[1:].isdigit() else None


class SiteLinks(Treeprocessor):
    """Headings one level down, links pointed at the site (see site_link)."""

    def __init__(self, converter, demo, demos, code_files):
        super().__init__(converter)
        self.demo, self.demos, self.code_files = demo, demos, code_files

    def run(self, root):
        for element in root.iter():
            if element.tag in HEADINGS:
                element.tag = "h" + str(int(element.tag[1]) + 1)
            elif element.tag == "a" and "href" in element.attrib:
                link = self.site_link(element.get("href"))
                if link is None:
                    element.tag = "span"
                    element.attrib.clear()
                else:
                    element.set("href", link)

    def site_link(self, href):
        path, fragment = resolved(href)
        if path is None:
            return href
        parts = path.split("/")
        if parts[0] == "programs" and len(parts) >= 2 and parts[1] in self.demos:
            page = "" if parts[1] == self.demo else parts[1] + ".html"
            if len(parts) == 2:
                return page + "#source"
            line = first_line(fragment)
            return page + "#" + (line_id(path, line) if line else path)
        if path.startswith(LESSONS + "/") and path.endswith(".md"):
            name = parts[-1][:-len(".md")]
            if name in self.demos:
                return name + ".html#lesson"
            return "index.html" if name == "README" else None
        if path in self.code_files:
            line = first_line(fragment)
            return code_page_of(path) + "#" + (line_id(path, line) if line else path)
        return None


def lesson_html(text, demo, demos, code_files):
    """The lesson's text as HTML for the page of demo; demos are the site's demos,
    code_files the files outside programs/ that the site's code pages show."""
    converter = markdown.Markdown(extensions=["tables", "fenced_code"], output_format="html")
    converter.treeprocessors.register(SiteLinks(converter, demo, demos, code_files), "site-links", 5)
    return converter.convert(text)
