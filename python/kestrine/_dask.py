"""dask arrays among the operands of kestrine.rate."""

import dask.array


def rate(ufunc, operands, fields, keywords):
    """dask wraps numpy's own ufuncs of several outputs by name and no others: the rate ufunc
    (operands including shells where it takes them) is mapped over the blocks as a
    generalized ufunc of scalars, one lazy array for each of its fields.

    Returns the tuple of lazy arrays.
    """
    for refused in ("out", "where"):
        if refused in keywords:
            raise TypeError(f"rate takes no {refused}= with dask arrays: its results are new "
                            "lazy arrays")
    signature = ",".join(["()"] * len(operands)) + "->" + ",".join(["()"] * fields)
    # Blocks of the operands are lined up as for dask's own ufuncs: the scalar core dimensions
    # need no single chunk.
    return tuple(dask.array.apply_gufunc(ufunc, signature, *operands, allow_rechunk=True,
                                         **keywords))
