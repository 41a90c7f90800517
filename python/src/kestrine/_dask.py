"""dask arrays among the operands of kestrine.rate."""

import functools

import dask.array
import numpy


def _stacked(ufunc, keywords, *blocks):
    """The ufunc's outputs over one block of each operand, stacked along a first axis."""
    return numpy.stack(ufunc(*blocks, **dict(keywords)))


def rate(ufunc, operands, fields, keywords):
    """dask wraps numpy's own ufuncs of several outputs by name and no others: the rate ufunc
    (operands including shells where it takes them) is mapped over the blocks as dask maps
    numpy's own ufuncs, blocks of unknown length included, with its fields stacked along a
    new first axis.

    Returns the tuple of one lazy array for each field.
    """
    for refused in ("out", "where"):
        if refused in keywords:
            raise TypeError(f"rate takes no {refused}= with dask arrays: its results are new "
                            "lazy arrays")
    operands = [numpy.asarray(o) if isinstance(o, (list, tuple)) else o for o in operands]
    # Axes named as dask.array.elemwise names them: the operands' trailing axes line up, as
    # numpy broadcasts them; a number goes to every block as it is.
    ndim = max(numpy.ndim(o) for o in operands)
    arguments = []
    for o in operands:
        arguments += [o, tuple(range(numpy.ndim(o)))[::-1] if numpy.ndim(o) else None]
    index = tuple(range(ndim))[::-1]
    block = functools.partial(_stacked, ufunc, tuple(sorted(keywords.items())))
    field = ndim  # the new axis's name, which no operand's axis has
    stacked = dask.array.blockwise(block, (field,) + index, *arguments,
                                   new_axes={field: fields}, dtype=keywords.get("dtype"))
    return tuple(stacked[k] for k in range(fields))


def _rating_frame(*partitions, **keywords):
    """kestrine.rate over pandas partitions, its fields (Series named after them) as columns."""
    import pandas

    import kestrine
    return pandas.concat(list(kestrine.rate(*partitions, **keywords)), axis=1)


def over_frames(function, operands, keywords):
    """kestrine's function (by name) over operands among which are dask DataFrames' columns.

    dask hands a ufunc of frames to pandas, which refuses one of a Series and a number (shells
    are one), and takes no ufunc of several outputs: the function is mapped over the
    partitions instead, as pandas Series there. Its output on the operands' empty
    partitions is the result's metadata, and its errors are raised as they are.

    Returns a lazy Series, or for rate the tuple of one lazy Series for each field.
    """
    import dask.dataframe

    import kestrine
    for refused in ("out", "where"):
        if refused in keywords:
            raise TypeError(f"{function} takes no {refused}= with dask DataFrames: its results "
                            "are new lazy Series")
    frame = (dask.dataframe.Series, dask.dataframe.DataFrame)
    metas = [o._meta if isinstance(o, frame) else o for o in operands]
    if function == "rate":
        meta = _rating_frame(*metas, **keywords)
        ratings = dask.dataframe.map_partitions(_rating_frame, *operands, meta=meta, **keywords)
        return tuple(ratings[name] for name in meta.columns)
    call = getattr(kestrine, function)
    return dask.dataframe.map_partitions(call, *operands, meta=call(*metas, **keywords),
                                         **keywords)
