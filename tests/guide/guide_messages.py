#!/usr/bin/env python3
"""Every message text the program can show appears in the German guide.

The texts are taken from the sources, so that a new message is checked without being
listed anywhere: every string literal of the program's code (adjacent literals
joined) that holds a German phrase. A text built with inserts is matched by its fixed
parts: each literal is cut at its line breaks and printf directives, and each piece of
two words or more must appear in the guide's text (tags removed, entities decoded,
white space collapsed). Literals that no message box shows are listed in
NOT_SHOWN with the reason, by file or by text.

Usage: guide_messages.py SOURCE_DIR GUIDE.html
"""
import html
import html.parser
import os
import re
import sys

# The code of the tray program and the installer's action; tools/ and standin/ show
# no boxes.
CODE_DIRS = ["shell", "merge", "device", "registry", "platform", "dist/windows/actions"]

# Whole files whose German texts never stand in a box of their own.
NOT_SHOWN_FILES = {
    # The parser's reasons, inserted in brackets into the box of an unreadable settings
    # file (the guide explains that box) and printed by morvek-einstellungen.
    "platform/regstore/regfile.cpp",
    "platform/regstore/regtext.cpp",
    # The run-time folder's problems: standard error, and the program does not start.
    "platform/instance/instance_lock_posix.cpp",
    # The locale's problems: standard error at start.
    "platform/locale/locale_qt.cpp",
    # A desktop without a notification area: standard error.
    "platform/ui/qt/tray_qt.cpp",
}

# Single texts that no box shows, as the pieces below cut them, with the reason.
NOT_SHOWN = {
    # A second start, or a start refused: standard error.
    "; das Programm wird nicht gestartet.": "standard error",
    "morvek-csv: Das Programm läuft bereits; sein Einstellungsfenster wird angezeigt.":
        "standard error",
    # The settings file on Linux: standard error at start.
    "). Sie wird weder gelesen noch überschrieben; bis sie repariert ist, gelten alle "
    "Einstellungen als nicht vorhanden.": "standard error",
    # Reasons of a write of the settings file that failed: no caller shows them (the box
    # after "OK" names the file's state instead).
    "“ kann nicht angelegt werden:": "a failed write's reason",
    ": an ihrer Stelle steht keine gewöhnliche Datei": "a failed write's reason",
    ": keine Berechtigung": "a failed write's reason",
    "“ kann nicht belegt werden": "a failed write's reason",
    "“ ist unbrauchbar und wird nicht überschrieben": "a failed write's reason",
    "“ kann nicht geschrieben werden: ein Name ist kein gültiger Text": "a failed write's reason",
    "“ würde größer als": "a failed write's reason",
    "MiB und wird nicht geschrieben": "a failed write's reason",
    "größer als": "an insert of the unreadable settings file's box",
    # The registry accessor's exceptions: every settings operation catches them.
    "ist nicht vorhanden": "caught by the settings operations",
    "Ungültiger Datentyp für": "caught by the settings operations",
    "Fehler beim Speichern von": "caught by the settings operations",
    "kein Schlüssel geöffnet": "caught by the settings operations",
    "der Schlüssel ist nicht mehr vorhanden": "caught by the settings operations",
    "der Schlüssel ist nicht vorhanden": "caught by the settings operations",
    # A failed conversion of a number: the merge converts with TryStrToFloat.
    "' ist kein gültiger Gleitkommawert": "the merge never converts with StrToFloat",
    # The settings command ends the first second before it shows the window modally.
    "Sichtbares Fenster kann nicht in modales geändert werden":
        "the settings command never shows a visible window modally",
}

GERMAN = re.compile(
    r"[äöüÄÖÜß]|\b(der|die|das|den|dem|des|ist|sind|nicht|kein|keine|keinen|wird|werden|"
    r"wurden|kann|ein|eine|einem|einen|und|oder|mit|bei|beim|von|für|fehlt|enthält|"
    r"liegt|Fehler|Programm|Datei)\b")
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'", "r": "\r", "0": "\0"}


def code_without_comments(text):
    """The code with its comments and preprocessor lines blanked, literals kept."""
    out, i, n = [], 0, len(text)
    token = re.compile(r'//[^\n]*|/\*.*?\*/|^[ \t]*#[^\n]*|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'',
                       re.S | re.M)
    for m in token.finditer(text):
        out.append(text[i:m.start()])
        t = m.group(0)
        out.append(t if t[0] in "\"'" else "\n" * t.count("\n"))
        i = m.end()
    out.append(text[i:n])
    return "".join(out)


def unescape(body):
    return re.sub(r"\\(x[0-9A-Fa-f]+|.)",
                  lambda m: ESCAPES.get(m.group(1), "") if not m.group(1).startswith("x")
                  else chr(int(m.group(1)[1:], 16)), body)


def literals(text):
    """(line, text) of every literal, adjacent literals joined as the compiler does."""
    code = code_without_comments(text)
    found, last_end, current, line = [], None, None, 0
    for m in LITERAL.finditer(code):
        prefix_start = m.start()
        if current is not None and code[last_end:prefix_start].strip() == "":
            current += unescape(m.group(1))
        else:
            if current is not None:
                found.append((line, current))
            current = unescape(m.group(1))
            line = code.count("\n", 0, m.start()) + 1
        last_end = m.end()
    if current is not None:
        found.append((line, current))
    return found


def pieces(text):
    """The fixed parts of a message literal that are phrases of two words or more."""
    for part in re.split(r"\n|%[-+ #0-9.]*[a-zA-Z]", text):
        part = " ".join(part.split())
        if len(re.findall(r"[A-Za-zÄÖÜäöüß]{2,}", part)) >= 2 and GERMAN.search(part):
            yield part


class TextOf(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []

    def handle_data(self, data):
        self.parts.append(data)


def guide_text(path):
    parser = TextOf()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    return " ".join(html.unescape(" ".join(parser.parts)).split())


def main():
    source, guide = sys.argv[1], sys.argv[2]
    text = guide_text(guide)
    missing, checked = [], 0
    # A listed file that moved would let its texts through unchecked at the new place.
    stale = [f for f in sorted(NOT_SHOWN_FILES) if not os.path.isfile(os.path.join(source, f))]
    if stale:
        print("NOT_SHOWN_FILES in tests/guide/guide_messages.py names files that do not "
              "exist (moved or removed): " + ", ".join(stale))
        return 1
    for top in CODE_DIRS:
        for folder, _, files in os.walk(os.path.join(source, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, source).replace(os.sep, "/")
                if relative in NOT_SHOWN_FILES:
                    continue
                with open(path, encoding="utf-8") as f:
                    code = f.read()
                for line, literal in literals(code):
                    for piece in pieces(literal):
                        if piece in NOT_SHOWN:
                            continue
                        checked += 1
                        if piece not in text:
                            missing.append(f"{relative}:{line}: »{piece}«")
    if missing:
        print(f"The guide {guide} lacks {len(missing)} message text(s) of the program "
              "(add each to the guide's \"Meldungen\" with what it means and what to do,\n"
              "or, if no message box shows it, to NOT_SHOWN in tests/guide/guide_messages.py "
              "with the reason):")
        for m in missing:
            print("  missing: " + m)
        return 1
    print(f"guide messages: {checked} message texts found in the guide")
    return 0


if __name__ == "__main__":
    sys.exit(main())
