# The compiled core holds every public name and the module's help; this package adds the
# plain-Python helpers it calls for pandas, dask and pint quantities.
from kestrine._core import *  # noqa: F401,F403
from kestrine._core import __doc__, __version__  # noqa: F401
from kestrine import units  # noqa: F401  (the core hands it calls with pint quantities)
from kestrine import plot  # noqa: E402,F401  (matplotlib itself only when a chart is drawn)
