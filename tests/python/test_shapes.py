"""grelt.shape gives the stand-in host's shapes bit for bit."""

import numpy as np
import pytest

import grelt
from conftest import same_bits

# Each kind at its smallest, at sizes whose turns land on awkward angles, at
# its default and at the full 257 x 257.
SIZES = {
    "sphere": [(4, 3), (5, 7), (33, 17), (97, 49), (257, 257)],
    "torus": [(4, 4), (7, 5), (129, 49), (256, 3 * 85 + 2)],
    "sheet": [(2, 2), (3, 2), (2, 257), (97, 97), (200, 31)],
    "tube": [(4, 2), (6, 9), (97, 49), (257, 2)],
}
CASES = [(kind, nu, nv) for kind, sizes in SIZES.items() for nu, nv in sizes]


@pytest.mark.parametrize("kind,nu,nv", CASES)
def test_shape_equals_grelts_grid(saved_record, kind, nu, nv):
    # Every point disabled: the plug-in leaves the grid as grelt built it.
    record = saved_record(kind, nu, nv, "--disable", f"0:{nu - 1},0:{nv - 1}", "--seed", "1")
    points = grelt.shape(kind, nu, nv)
    assert points.dtype == np.float64 and points.shape == (nu, nv, 3)
    assert same_bits(points, record.points)


@pytest.mark.parametrize("kind", grelt.KINDS)
def test_twins_are_copies_of_their_originals(kind):
    nu, nv = 9, 7
    points = grelt.shape(kind, nu, nv)
    originals = grelt.seam_originals(kind, nu, nv)
    assert same_bits(points, points[originals[..., 0], originals[..., 1]])
    copies = np.count_nonzero((originals != np.indices((nu, nv)).transpose(1, 2, 0)).any(axis=2))
    expected = {"sphere": 2 * (nu - 1) + (nv - 2), "torus": nu + nv - 1, "sheet": 0, "tube": nv}[kind]
    assert copies == expected


def test_kind_by_number_or_any_letter_case():
    assert same_bits(grelt.shape(1, 5, 5), grelt.shape("Torus", 5, 5))
