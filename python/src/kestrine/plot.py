"""Charts of one case on a matplotlib Axes, as the calculator window and ``kestrine-cli chart``
draw them: ``tq`` (temperature against duty) and ``fchart`` (the correction factor Ft against
P). matplotlib is imported only when a chart is drawn; each function returns the Axes it drew
on, as pandas' and xarray's plotting functions do.

The arguments are those of ``kestrine.solve``: h1, h2, c1, c2, lmtd (one of them may be None,
the one to solve for), flow, shells, and by keyword duty, ua, u and ft_min; ``ax`` is the Axes
to draw on (the current one of pyplot when None).
"""

__all__ = ["tq", "fchart"]

def _core():
    from kestrine import _core
    return _core


def _axis_title(axis):
    return axis["title"] + (f" [{axis['unit']}]" if axis["unit"] else "")


def _tick_text(value, decimals):
    text = f"{value:.{decimals}f}"
    return "0" if float(text) == 0 and text.startswith("-") else text


def _draw(chart, ax):
    if ax is None:
        import matplotlib.pyplot as plt
        ax = plt.gca()
    for area in chart["areas"]:
        ax.fill(area["x"], area["y"], color=area["color"], alpha=area["opacity"],
                linewidth=0, label=area["name"])
    for line in chart["lines"]:
        ax.plot(line["x"], line["y"], color=line["color"], linewidth=line["width"],
                linestyle="--" if line["dashed"] else "-", label=line["name"])
    for mark in chart["marks"]:
        ring = mark["shape"] == "ring"
        ax.plot([mark["x"]], [mark["y"]], marker="o", markersize=8 if ring else 7,
                markerfacecolor="none" if ring else mark["color"],
                markeredgecolor=mark["color"], markeredgewidth=2 if ring else 1,
                linestyle="none", label=mark["name"])
    for label in chart["labels"]:
        # Where the chart's own layout put the box, clear of the other labels.
        ax.text(label["box_x"], label["box_y"], label["text"], color=label["color"],
                ha="left", va="center", fontsize="small", clip_on=False,
                bbox={"boxstyle": "square,pad=0.2", "facecolor": "white", "alpha": 0.85,
                      "edgecolor": label["color"]})
    x, y = chart["x"], chart["y"]
    ax.set_xlim(x["min"], x["max"])
    ax.set_ylim(y["min"], y["max"])
    ax.set_xticks(x["ticks"], [_tick_text(t, x["decimals"]) for t in x["ticks"]])
    ax.set_yticks(y["ticks"], [_tick_text(t, y["decimals"]) for t in y["ticks"]])
    ax.set_xlabel(_axis_title(x))
    ax.set_ylabel(_axis_title(y))
    ax.set_title("\n".join([chart["title"]] + list(chart["notes"])), fontsize="medium")
    ax.grid(True, color="#e4e4e4")
    return ax


def tq(h1=None, h2=None, c1=None, c2=None, lmtd=None, flow=None, shells=None, *, duty=None,
       ua=None, u=None, ft_min=None, ax=None):
    """Temperature against duty: the hot and cold streams between their end temperatures,
    0 to the duty (to 1 of it without one), the smallest approach and a temperature cross
    marked. Returns the Axes."""
    chart = _core()._chart_tq(h1, h2, c1, c2, lmtd, flow, shells, duty=duty, ua=ua, u=u,
                              ft_min=ft_min)
    return _draw(chart, ax)


def fchart(h1=None, h2=None, c1=None, c2=None, lmtd=None, flow=None, shells=None, *,
           duty=None, ua=None, u=None, ft_min=None, ax=None):
    """The correction factor Ft against P for R from 0.2 to 4 and the case's own, with the
    case's point, the floor ft_min, the steep region (|dFt/dP| above 2) and, for shell and
    tube, the curve of the fewest shells that meet the floor. Returns the Axes."""
    chart = _core()._chart_fchart(h1, h2, c1, c2, lmtd, flow, shells, duty=duty, ua=ua, u=u,
                                  ft_min=ft_min)
    return _draw(chart, ax)
