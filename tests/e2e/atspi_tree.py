#!/usr/bin/python3
"""What a screen reader sees of the running program: one line per accessible object of the
application named on the command line, "role|name|text", the text being that of the object's
Text interface (empty without one). Indented by depth. With --described each line ends with
"|description" too."""
import sys

import pyatspi

described = "--described" in sys.argv[2:]


def walk(node, depth):
    try:
        line = f"{'  ' * depth}{node.getRoleName()}|{node.name}|"
        try:
            line += node.queryText().getText(0, -1)
        except NotImplementedError:
            pass
        if described:
            line += f"|{node.description}"
        print(line)
        for child in node:
            if child is not None:
                walk(child, depth + 1)
    except Exception:  # an object gone while walking (a closing dialog)
        pass


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == sys.argv[1]:
        walk(app, 0)
