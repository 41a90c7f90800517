"""Prints the folder under PREFIX where this Python looks for modules.

Usage: python3 site_dir.py PREFIX
"""
import os
import site
import sys
import sysconfig

prefix = os.path.realpath(sys.argv[1])
candidates = site.getsitepackages() + [site.getusersitepackages()]
for folder in candidates:
    relative = os.path.relpath(os.path.realpath(folder), prefix)
    if relative.split(os.sep)[0] in ("lib", "lib64"):
        print(folder)
        break
else:
    # A prefix this Python does not search: the standard layout, which is a virtual
    # environment's (made by this Python) and otherwise a folder for PYTHONPATH.
    folder = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    print(folder)
    if not os.path.isfile(os.path.join(prefix, "pyvenv.cfg")):
        print(f"kestrine: {folder} is not on this Python's path; add it to PYTHONPATH",
              file=sys.stderr)
