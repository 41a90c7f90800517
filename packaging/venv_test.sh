#!/usr/bin/env bash
# The README's way to the module without the Debian package: a virtual environment that sees
# Debian's numpy, and the build's module installed into it alone.
# Usage: venv_test.sh BUILD_FOLDER
set -eu
build=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
venv=$folder/venv
/usr/bin/python3 -m venv --system-site-packages --without-pip "$venv"
said=$(cmake --install "$build" --component python --prefix "$venv" 2>&1) ||
    { echo "$said"; exit 1; }
if grep -q 'PYTHONPATH' <<<"$said"; then
    echo "the install asks for PYTHONPATH in a virtual environment: $said"
    exit 1
fi
# 35/12/5/11 in counter-flow: (24 - 7) / ln(24 / 7).
cd "$folder"
env -u PYTHONPATH "$venv/bin/python" - "$venv" <<'PY'
import math, os, sys
import kestrine, numpy
venv = sys.argv[1]
assert kestrine.__file__.startswith(venv + "/lib/"), kestrine.__file__
# The whole package: the compiled core and the helpers beside it.
import kestrine._core, kestrine._pandas, kestrine._dask
assert kestrine._core.__file__.startswith(os.path.dirname(kestrine.__file__)), kestrine._core
assert not numpy.__file__.startswith(venv), numpy.__file__
got = kestrine.lmtd(35.0, 12.0, 5.0, 11.0)
want = 17 / math.log(24 / 7)
assert abs(got - want) < 1e-12 * want, (got, want)
print(f"kestrine {kestrine.__version__} from {kestrine.__file__}: lmtd {got:.6f}")
PY
