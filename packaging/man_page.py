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


def indent(line):
    return len(line) - len(line.lstrip())


def is_entry(lines, i):
    """Whether lines[i] starts an entry: a term, two spaces and its description, or a term
    alone with its description on the deeper lines below. A line of words and single spaces
    with nothing deeper below is a line of a listing, such as a list of column names."""
    if "  " in lines[i].strip():
        return True
    return i + 1 < len(lines) and indent(lines[i + 1]) > indent(lines[i])


def description_column(lines):
    """Where the description of the entry starting lines[0] begins."""
    name, _, rest = lines[0].strip().partition("  ")
    if rest.strip():
        return lines[0].index(rest.strip(), indent(lines[0]) + len(name))
    return indent(lines[1]) if len(lines) > 1 else indent(lines[0]) + 2


def entry_roff(lines):
    """One "  term  description" entry as a tagged paragraph. Lines deeper than the
    description that start with "name: " are entries of their own, a tagged list nested in
    this one (so that each keeps its own paragraph)."""
    name, _, rest = lines[0].strip().partition("  ")
    rest = rest.strip()
    column = description_column(lines)
    out = [".TP", term(name)] + ([escape(rest)] if rest else [])
    nested, nested_indent = [], None
    for line in lines[1:]:
        found = re.match(r"(\S+:) (.*)", line.strip())
        if found and indent(line) > column and nested_indent in (None, indent(line)):
            nested_indent = indent(line)
            nested.append([found.group(1), [found.group(2)]])
        elif nested:
            nested[-1][1].append(line.strip())
        else:
            out.append(escape(line.strip()))
    if nested:
        width = max(len(tag) for tag, _ in nested) + 2
        out.append(".RS")
        for i, (tag, text) in enumerate(nested):
            out += [f".TP {width}n" if i == 0 else ".TP", term(tag)]
            out += [escape(line) for line in text]
        out.append(".RE")
    return out


def body_roff(text, skip_usage):
    """The help text after its synopsis, as roff: filled paragraphs, tagged entries (as under
    "Commands:"), listings and text shown as it is kept line by line."""
    out = []
    for block in paragraphs(text):
        if block[0].startswith("Usage:"):
            if not skip_usage:
                out += [".PP", ".nf"] + [escape(line) for line in usage_lines(block)] + [".fi"]
            continue
        i = 0
        while i < len(block):
            j = i + 1
            if indent(block[i]) == 0:
                while j < len(block) and indent(block[j]) == 0:
                    j += 1
                out += [".PP"] + [escape(line.strip()) for line in block[i:j]]
            elif indent(block[i]) == 2 and is_entry(block, i):
                while j < len(block) and indent(block[j]) > 2:
                    j += 1
                out += entry_roff(block[i:j])
            else:
                # A listing, or text deeper than an entry (such as a command's output): as it is.
                while j < len(block) and indent(block[j]) > 0 and not (
                        indent(block[j]) == 2 and is_entry(block, j)):
                    j += 1
                margin = min(indent(line) for line in block[i:j])
                out += [".PP", ".RS", ".nf"] + [escape(line[margin:]) for line in block[i:j]]
                out += [".fi", ".RE"]
            i = j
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
    page_lines = [flat(line) for line in re.sub(r".\x08", "", rendered.stdout).split("\n")]
    missing, run_in = [], []
    for text in texts:
        for block in paragraphs(text):
            if block[0].startswith("Usage:"):
                block = usage_lines(block)
            if flat(" ".join(block)) not in page:
                missing.append("\n".join(block))
            # What starts a line of its own in the help does so in the page too: each entry's
            # term, each nested entry, each line of a listing.
            for start in line_starts(block):
                if not any(line.startswith(start) for line in page_lines):
                    run_in.append(start)
    for block in missing:
        print(f"{args.page}: not in the page:\n{block}\n", file=sys.stderr)
    for start in run_in:
        print(f"{args.page}: no line of the page starts with: {start}", file=sys.stderr)
    print(f"{args.page}: {len(missing)} of the help's paragraphs missing, "
          f"{len(run_in)} of its lines run into others")
    return 1 if missing or run_in else 0


def line_starts(block):
    """The beginnings of the help's lines that the page must start a line with."""
    starts, column = [], None
    if block[0].startswith("Usage"):
        return starts
    for i, line in enumerate(block):
        if indent(line) == 0:
            column = None
        elif indent(line) == 2 and is_entry(block, i):
            starts.append(flat(line.strip().partition("  ")[0]))
            column = description_column(block[i:])
        elif indent(line) == 2:
            starts.append(flat(line))
        elif column is not None and indent(line) > column and re.match(r"\S+: ", line.strip()):
            starts.append(" ".join(line.split()[:2]))
    return starts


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
