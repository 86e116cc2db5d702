"""The code on the site: a source file highlighted at build time with Pygments into
static HTML, one element a line with an id of its own, and which files of the library
modules a demo's code includes.

Ids (docs/browser.md): the element of a file is the file's path from the project's root
(programs/figure/main.cpp), and the element of its line N is that path, "-L" and N
(programs/figure/main.cpp-L14). The line numbers are drawn by the style sheet, so the
text of a file's <pre> is the file itself, byte for byte."""

import html
import re

from pygments.lexers import get_lexer_for_filename
from pygments.lexers.special import TextLexer
from pygments.styles import get_style_by_name
from pygments.token import STANDARD_TYPES, Token
from pygments.util import ClassNotFound

# The folders of the library modules that a demo includes and whose code the site shows.
MODULE_FOLDERS = ("video", "sprite", "palette", "joystick")

# The colours of the code, in the site's style sheet (the page's policy allows no style
# in the page itself).
STYLE = "github-dark"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def line_id(path, line):
    """The id of line `line` (from 1) of the file at `path` from the project's root."""
    return f"{path}-L{line}"


def looks(kind):
    """How the style shows a kind of token: its colour, boldness and slant (spaces as
    plain text, whatever their colour)."""
    if kind in Token.Text.Whitespace:
        kind = Token.Text
    shown = get_style_by_name(STYLE).style_for_token(kind)
    return shown["color"], shown["bold"], shown["italic"]


PLAIN = looks(Token.Text)


def token_class(kind):
    """Pygments' short class of a kind of token (k, nf, c1, ...), the nearest kind that
    has one; "" for a kind shown as plain text, which needs no element of its own (most
    of the names, the punctuation and the spaces), so that the pages stay small."""
    while kind not in STANDARD_TYPES:
        kind = kind.parent
    return "" if looks(kind) == PLAIN else STANDARD_TYPES[kind]


def style_sheet():
    """The rules that colour the highlighted code, for the site's style sheet: the
    plain text's colour on the code, one rule a class that looks otherwise."""
    color = PLAIN[0]
    rules = [f".code {{ color: #{color}; }}"] if color else []
    for kind, name in sorted(STANDARD_TYPES.items(), key=lambda item: item[1]):
        if name and looks(kind) != PLAIN:
            shown_color, bold, italic = looks(kind)
            declarations = ([f"color: #{shown_color}"] if shown_color else []) + (["font-weight: bold"] if bold else []) \
                + (["font-style: italic"] if italic else [])
            rules.append(f".code .{name} {{ {'; '.join(declarations)}; }}")
    return "\n".join(rules)


def highlighted_lines(path, text):
    """The lines of text as HTML, each its tokens in spans of their class, no line's
    span crossing into the next (a comment of several lines is cut at each end of line)."""
    try:
        lexer = get_lexer_for_filename(path, stripnl=False, ensurenl=False)
    except ClassNotFound:
        lexer = TextLexer(stripnl=False, ensurenl=False)
    # Each line as runs of (class, text), a token of the same class as the one before
    # (or only spaces) joining its run.
    lines = [[]]
    for kind, value in lexer.get_tokens(text):
        name = token_class(kind)
        for at, piece in enumerate(value.split("\n")):
            if at > 0:
                lines.append([])
            if not piece:
                continue
            runs = lines[-1]
            if runs and (runs[-1][0] == name or piece.isspace()):
                runs[-1][1] += piece
            else:
                runs.append([name, piece])
    if text.endswith("\n"):
        lines.pop()
    return ["".join(f'<span class="{name}">{html.escape(piece, quote=False)}</span>' if name
                    else html.escape(piece, quote=False) for name, piece in runs) for runs in lines]


def code_block(path, text):
    """A file as the site shows it: a <pre> whose text is the file, each line an element
    with the line's id."""
    lines = highlighted_lines(path, text)
    body = "\n".join(f'<span id="{line_id(path, number)}">{line}</span>'
                     for number, line in enumerate(lines, start=1))
    end = "\n" if text.endswith("\n") else ""
    return f'<pre class="code" data-path="{html.escape(path)}"><code>{body}{end}</code></pre>'


def module_files(root, sources):
    """The files of the library modules that the texts in sources include, directly or
    through each other, each header with its .cpp beside it: paths from the project's
    root, in the order of the folders, then by name."""
    found = set()
    waiting = list(sources)
    while waiting:
        for included in INCLUDE.findall(waiting.pop()):
            if included.split("/")[0] not in MODULE_FOLDERS or included in found:
                continue
            paths = [included]
            if included.endswith(".hpp"):
                paths.append(included[:-len(".hpp")] + ".cpp")
            for path in paths:
                if path not in found and (root / path).is_file():
                    found.add(path)
                    waiting.append((root / path).read_text())
    return sorted(found, key=lambda path: (code_page_of(path), path))


def code_page_of(path):
    """The site's page of the code of a folder outside programs/: video/Video.cpp is on
    code-video.html."""
    return "code-" + path.rsplit("/", 1)[0].replace("/", "-") + ".html"
