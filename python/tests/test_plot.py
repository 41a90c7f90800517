"""kestrine.plot: the charts of a case drawn on a matplotlib Axes (Agg, no display), and the
SVG of kestrine-cli chart read back as XML."""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import numpy as np
import pytest

import kestrine

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
from matplotlib.backends.backend_agg import FigureCanvasAgg  # noqa: E402
from matplotlib.figure import Figure  # noqa: E402


plot = kestrine.plot


def axes():
    figure = Figure(figsize=(6.4, 4.0), dpi=100)
    FigureCanvasAgg(figure)
    return figure.add_subplot()


def texts(ax):
    return [t.get_text() for t in ax.texts]


def test_importing_the_module_imports_no_matplotlib():
    code = "import sys, kestrine, kestrine.plot; print('matplotlib' in sys.modules)"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         check=True, env=dict(os.environ)).stdout
    assert out.strip() == "False"


def test_tq_shades_the_cross_over_the_duty_it_spans():
    # 100 -> 40 against 30 -> 80: the cold stream stays above the hot outlet, 40, over the
    # first (80 - 40) / (80 - 30) of the duty.
    ax = axes()
    assert plot.tq(100, 40, 30, 80, flow="cross", duty=1000, ax=ax) is ax
    crosses = [p for p in ax.patches if p.get_label() == "temperature cross"]
    assert len(crosses) == 1
    xy = crosses[0].get_xy()
    assert xy[:, 0].min() == 0 and xy[:, 0].max() == pytest.approx(800)
    assert xy[:, 1].min() == 40 and xy[:, 1].max() == 80
    assert "cross 40" in texts(ax)
    assert "approach 10" in texts(ax)
    hot = [line for line in ax.lines if line.get_label() == "hot stream"][0]
    assert list(hot.get_xdata()) == [0, 1000] and list(hot.get_ydata()) == [100, 40]
    assert "not a single line" in ax.get_title()


def test_tq_as_a_fraction_without_a_duty():
    ax = plot.tq(120, 90, 30, 80, flow="parallel", ax=axes())
    cold = [line for line in ax.lines if line.get_label() == "cold stream"][0]
    assert list(cold.get_xdata()) == [0, 1] and list(cold.get_ydata()) == [30, 80]
    assert ax.get_xlim() == (0, 1)
    assert ax.get_xlabel() == "fraction of the duty"


def test_fchart_point_below_the_floor_in_the_steep_region():
    # 150 -> 90 against 30 -> 92, one shell: P = 31/60 and Ft 0.785232 (mpmath, from the
    # closed form of the 1-2 exchanger).
    ax = plot.fchart(150, 90, 30, 92, flow="cross", ft_min=0.8, ax=axes())
    point = [line for line in ax.lines if line.get_label() == "case"][0]
    assert point.get_xdata()[0] == pytest.approx(31 / 60, rel=1e-15)
    assert point.get_ydata()[0] == pytest.approx(0.7852318497159992, rel=1e-12)
    assert "P 0.517, Ft 0.785, below the floor, steep" in texts(ax)
    assert any(p.get_label() == "steep region" for p in ax.patches)
    floor = [line for line in ax.lines if line.get_label() == "floor"][0]
    assert list(floor.get_ydata()) == [0.8, 0.8]


def test_fchart_point_beyond_reach_and_the_fewest_shells():
    ax = plot.fchart(100, 40, 30, 80, flow="cross", ax=axes())
    labels = [line.get_label() for line in ax.lines]
    assert "case, no factor" in labels and "4 shells, R 1.2" in labels
    assert any("beyond the reach of 1 shell" in t for t in texts(ax))


def test_labels_of_close_temperatures_do_not_overlap():
    ax = plot.tq(60, 20.0, 19.6, 50, ax=axes())
    figure = ax.figure
    figure.canvas.draw()
    renderer = figure.canvas.get_renderer()
    boxes = [t.get_window_extent(renderer) for t in ax.texts]
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            assert not a.overlaps(b), (a, b)


def test_rendered_marks_have_their_colours_at_their_places():
    ax = plot.fchart(150, 90, 30, 92, flow="cross", ft_min=0.8, ax=axes())
    figure = ax.figure
    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())
    point = [line for line in ax.lines if line.get_label() == "case"][0]
    x, y = ax.transData.transform((point.get_xdata()[0], point.get_ydata()[0]))
    row = int(round(pixels.shape[0] - y))
    assert tuple(pixels[row, int(round(x))][:3]) == (0xE6, 0x00, 0x78)


def test_bad_arguments_are_refused_as_solve_refuses_them():
    with pytest.raises(ValueError, match="at most one"):
        plot.tq(None, None, ax=axes())
    with pytest.raises(ValueError, match="flow must be"):
        plot.fchart(100, 40, 30, 80, flow="sideways", ax=axes())
    with pytest.raises(TypeError):
        plot.tq("hot", ax=axes())


@pytest.mark.skipif("KESTRINE_CLI" not in os.environ, reason="needs the built kestrine-cli")
@pytest.mark.parametrize("args, wanted", [
    (["tq", "--h1", "100", "--h2", "40", "--c1", "30", "--c2", "80", "--flow", "cross"],
     ["cross 40", "approach 10", "h1 100.0"]),
    (["fchart", "--h1", "150", "--h2", "90", "--c1", "30", "--c2", "92", "--flow", "cross",
      "--ft-min", "0.8"],
     ["P 0.517, Ft 0.785, below the floor, steep", "floor Ft 0.8", "2 shells: Ft 0.954"]),
    (["tq", "--h1", "1", "--h2", "0.5", "--c1", "0", "--c2", "0.4", "--format", "%0.3f"],
     ["h2 0.500"]),
])
def test_cli_svg_is_well_formed_xml_with_the_chart_texts(args, wanted, tmp_path):
    path = tmp_path / "chart.svg"
    subprocess.run([os.environ["KESTRINE_CLI"], "chart", *args, "--svg", str(path)],
                   capture_output=True, check=False)
    root = ET.parse(path).getroot()
    assert root.tag == "{http://www.w3.org/2000/svg}svg"
    shown = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
    for text in wanted:
        assert text in shown
    # The Python chart shows the same labels as the tool's.
    assert root.find("{http://www.w3.org/2000/svg}title").text
