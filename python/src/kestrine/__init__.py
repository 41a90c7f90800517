# The compiled core holds every public name and the module's help; this package adds the
# plain-Python helpers it calls for pandas and dask.
from kestrine._core import *  # noqa: F401,F403
from kestrine._core import __doc__, __version__  # noqa: F401
