#!/usr/bin/env python3
"""Writes a Markdown guide as plain text for Windows' Notepad:

    python3 text_guide.py README.md README.txt

UTF-8 with CR LF line ends.  Headings are underlined, code blocks indented,
tables set in columns, and links, emphasis and code marks dropped; a link to
the other guide names the file beside it in the zip.
"""

import re
import sys

# The guides as the zip names them; any other link keeps its target.
BESIDE = {"README.md": "README.txt", "README.id.md": "BACA-SAYA.txt"}


def inline(text):
    # A picture is told by its description, as the text has no pictures.
    text = re.sub(r"!\[([^\]]*)\]\([^)]+\)", lambda m: f"[{m.group(1)}]", text)

    def link(match):
        label, target = match.group(1), BESIDE.get(match.group(2), match.group(2))
        return target if label == match.group(2) else f"{label} ({target})"
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", link, text)
    text = re.sub(r"\*\*(.+?)\*\*", r"\1", text)
    # A code span that starts or ends with a space is quoted, so the space shows.
    return re.sub(r"`([^`]+)`", lambda m: f'"{m.group(1)}"' if m.group(1) != m.group(1).strip()
                  else m.group(1), text)


def table(rows):
    cells = [[inline(cell.strip()) for cell in row.strip().strip("|").split("|")]
             for row in rows if not re.fullmatch(r"[|\s:-]+", row)]
    widths = [max(len(row[i]) for row in cells) for i in range(len(cells[0]))]
    lines = ["  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
             for row in cells]
    lines.insert(1, "  ".join("-" * width for width in widths))
    return lines


def text_guide(markdown):
    out, lines, i = [], markdown.split("\n"), 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            i += 1
            while not lines[i].startswith("```"):
                out.append("    " + lines[i] if lines[i] else "")
                i += 1
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i])
                i += 1
            out.extend(table(rows))
            continue
        elif heading := re.match(r"(#+) (.*)", line):
            title = inline(heading.group(2))
            out.append(title)
            out.append("=-~"[min(len(heading.group(1)), 3) - 1] * len(title))
        else:  # a paragraph, whose marks may span its lines
            paragraph = [line]
            while i + 1 < len(lines) and lines[i + 1] and not re.match(r"```|\||#", lines[i + 1]):
                i += 1
                paragraph.append(lines[i])
            out.extend(inline("\n".join(paragraph)).split("\n"))
        i += 1
    return "\n".join(out).rstrip("\n") + "\n"


def main():
    source, target = sys.argv[1:]
    with open(source, encoding="utf-8") as file:
        text = text_guide(file.read())
    with open(target, "w", encoding="utf-8", newline="\r\n") as file:
        file.write(text)


if __name__ == "__main__":
    main()
