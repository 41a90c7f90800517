"""Writes a manual page from a program's own --help and --version texts, so that the two
cannot disagree; or checks that a page holds every paragraph of those texts.

Usage:
  man_page.py write PROGRAM --name SUMMARY [--commands] [--extra FILE.part] --output PAGE
  man_page.py check PROGRAM PAGE [--commands]

With --commands the program's --help lists commands under "Commands:", and the page gets a
section for each from "PROGRAM COMMAND --help". --extra appends hand-written roff sections.
"""
import argparse
import os
import re
import subprocess
import sys


def run(argv):
    result = subprocess.run(argv, capture_output=True, text=True, check=False)
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit(f"man_page.py: {' '.join(argv)} failed (exit {result.returncode}): "
                 f"{result.stderr.strip()}")
    return result.stdout


def paragraphs(text):
    """The text's blocks of lines, split at empty lines."""
    blocks, block = [], []
    for line in text.rstrip("\n").split("\n"):
        if line.strip():
            block.append(line.rstrip())
        elif block:
            blocks.append(block)
            block = []
    if block:
        blocks.append(block)
    return blocks


def usage_lines(block):
    """The synopsis lines of a "Usage:" block, with the label and its indent taken off."""
    label = len("Usage: ")
    return [line[label:] if i == 0 or line[:label].isspace() else line.strip()
            for i, line in enumerate(block)]


def command_names(help_text):
    """The first word of each entry under "Commands:"."""
    names, listing = [], False
    for line in help_text.split("\n"):
        if line.rstrip() == "Commands:":
            listing = True
        elif listing and not line.strip():
            break
        elif listing and re.match(r"  \S", line):
            names.append(line.split()[0])
    return names


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = text.replace("'", "\\(aq").replace("`", "\\(ga")
    return "\\&" + text if text.startswith(".") else text


def term(text):
    """An entry's term: option and command names bold, placeholders (FILE, T) italic."""
    words = []
    for word in text.split(" "):
        stripped = word.rstrip(",")
        style = "I" if re.fullmatch(r"[A-Z]+", stripped) else "B"
        words.append(f"\\f{style}{escape(stripped)}\\fR{word[len(stripped):]}")
    return " ".join(words)


def entries(lines):
    """Indented "  term  description" lines, a description going on on deeper lines."""
    found = []
    for line in lines:
        if re.match(r"  \S", line):
            name, _, rest = line.strip().partition("  ")
            found.append([name, [rest.strip()] if rest.strip() else []])
        else:
            found[-1][1].append(line.strip())
    return found


def body_roff(text, skip_usage):
    """The help text after its synopsis, as roff: filled paragraphs and tagged entries."""
    out = []
    for block in paragraphs(text):
        if block[0].startswith("Usage:"):
            if not skip_usage:
                out += [".PP", ".nf"] + [escape(line) for line in usage_lines(block)] + [".fi"]
            continue
        # Plain lines, then any indented entries (as under "Commands:").
        indented = next((i for i, line in enumerate(block) if line.startswith(" ")), len(block))
        lead, rest = block[:indented], block[indented:]
        if lead:
            out += [".PP"] + [escape(line.strip()) for line in lead]
        if rest and not re.match(r"  \S", rest[0]):
            # Deeper than an entry: text shown as it is, such as a command's output.
            margin = min(len(line) - len(line.lstrip()) for line in rest)
            out += [".RS", ".nf"] + [escape(line[margin:]) for line in rest] + [".fi", ".RE"]
            continue
        for name, description in entries(rest):
            out += [".TP", term(name)] + [escape(line) for line in description]
    return out


def write_page(args):
    program = args.program
    name = os.path.basename(program)
    help_text = run([program, "--help"])
    version = run([program, "--version"]).strip().split("\n")[0]
    lines = [
        f'.TH "{escape(name.upper())}" 1 "" "{escape(version)}" "User Commands"',
        ".nh",
        ".ad l",
        ".SH NAME",
        f"{escape(name)} \\- {escape(args.name)}",
        ".SH SYNOPSIS",
        ".nf",
    ]
    synopsis = [b for b in paragraphs(help_text) if b[0].startswith("Usage:")]
    lines += [escape(line) for line in usage_lines(synopsis[0])] + [".fi"]
    lines += [".SH DESCRIPTION"] + body_roff(help_text, skip_usage=True)
    if args.commands:
        lines.append(".SH COMMANDS")
        for command in command_names(help_text):
            lines += [f".SS {escape(command)}"]
            lines += body_roff(run([program, command, "--help"]), skip_usage=False)
    if args.extra:
        with open(args.extra, encoding="utf-8") as extra:
            lines += [extra.read().rstrip("\n")]
    with open(args.output, "w", encoding="utf-8") as page:
        page.write("\n".join(lines) + "\n")


def flat(text):
    return " ".join(text.split())


def check_page(args):
    rendered = subprocess.run(
        ["man", "-l", "-Tutf8", args.page], capture_output=True, text=True, check=False,
        env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8"))
    if rendered.returncode != 0:
        sys.exit(f"man_page.py: man -l {args.page} failed: {rendered.stderr.strip()}")
    page = flat(re.sub(r".\x08", "", rendered.stdout))
    help_text = run([args.program, "--help"])
    texts = [help_text]
    if args.commands:
        texts += [run([args.program, c, "--help"]) for c in command_names(help_text)]
    missing = []
    for text in texts:
        for block in paragraphs(text):
            if block[0].startswith("Usage:"):
                block = usage_lines(block)
            if flat(" ".join(block)) not in page:
                missing.append("\n".join(block))
    for block in missing:
        print(f"{args.page}: not in the page:\n{block}\n", file=sys.stderr)
    print(f"{args.page}: {len(missing)} of the help's paragraphs missing")
    return 1 if missing else 0


def main():
    parser = argparse.ArgumentParser()
    verbs = parser.add_subparsers(dest="verb", required=True)
    write = verbs.add_parser("write")
    write.add_argument("program")
    write.add_argument("--name", required=True)
    write.add_argument("--commands", action="store_true")
    write.add_argument("--extra")
    write.add_argument("--output", required=True)
    check = verbs.add_parser("check")
    check.add_argument("program")
    check.add_argument("page")
    check.add_argument("--commands", action="store_true")
    args = parser.parse_args()
    if args.verb == "write":
        write_page(args)
        return 0
    return check_page(args)


if __name__ == "__main__":
    sys.exit(main())
