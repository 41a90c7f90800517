"""pandas Series among the operands of a kestrine ufunc."""

import pandas


def align(args):
    """pandas 1.5 refuses a ufunc of two Series and anything else ("mixed DataFrame and Series
    inputs"), which every call with a scalar or shells is. The Series in the list args are
    aligned as pandas aligns them, on the union of their labels, and all but the first replaced
    with their bare arrays (masks and all), so that pandas sees one Series.

    Returns (args, the name the Series share or None), or None where fewer than two are Series.
    """
    series = [i for i, x in enumerate(args) if isinstance(x, pandas.Series)]
    if len(series) < 2:
        return None
    index = args[series[0]].index
    for i in series[1:]:
        if not index.equals(args[i].index):
            index = index.union(args[i].index)
    names = {args[i].name for i in series}
    for n, i in enumerate(series):
        s = args[i] if args[i].index is index else args[i].reindex(index)
        args[i] = s if n == 0 else s.array
    return args, names.pop() if len(names) == 1 else None
