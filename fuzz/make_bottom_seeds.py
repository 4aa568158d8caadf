#!/usr/bin/env python3
"""Writes the seed inputs of bottom_fuzz into fuzz/corpus-bottom/.

The target reads its choices with libFuzzer's FuzzedDataProvider, which takes each one from the end of the
input: one byte for a choice among up to 256 (the byte modulo their number), two bytes (high first) for a
wider one. A seed is therefore its choices in the order the target makes them, reversed.
"""

import pathlib
import sys

# Sites of the home lake, by their index in fuzzed_site.
MOSCOW, ANTIMERIDIAN_EAST, POLE_NORTH, EQUATOR = 0, 1, 5, 7
ANYWHERE = 11
# Pieces, by their index in add_piece.
MOWER_LINES, RINGS, STRAIGHT_RUN, ONE_SPOT, SCATTER, HOSTILE_POINTS = 0, 1, 2, 3, 4, 6
PLAUSIBLE, HOSTILE = 0, 255


class Choices:
    def __init__(self):
        self.values = []

    def byte(self, value):
        self.values.append(value & 0xFF)
        return self

    def two_bytes(self, value):
        return self.byte(value >> 8).byte(value)

    def table(self, index, hostile=False):
        """A plausible_or_hostile value: the first byte says which list, the second picks from it."""
        return self.byte(HOSTILE if hostile else PLAUSIBLE).byte(index)

    def bytes(self):
        return bytes(reversed(self.values))


def settings(choices, interval=None, gap=None, corrections=(), cell=0, across=0, side=0, points=0):
    """Each None is "auto"; each index picks from the target's tables (0 the usual value)."""
    for value in (interval, gap):
        if value is None:
            choices.byte(1)
        else:
            choices.byte(0).table(*value)
    choices.byte(0)  # no transducer offset
    choices.byte(len(corrections))
    for name, correction in corrections:
        choices.byte(name).table(correction)
    choices.table(cell).table(across).table(side).table(points)


def lake(choices, site, radius=0, shallowest=0, deepest=0, noise=0):
    choices.byte(site)
    if site == ANYWHERE:
        choices.two_bytes(0x9000).two_bytes(0x2000)
    choices.byte(radius).byte(shallowest).byte(deepest).byte(noise)


def piece(choices, kind, *parameters, far_site=None, times=0):
    if far_site is None:
        choices.byte(0)
    else:
        choices.byte(255)
        lake(choices, far_site, radius=2)
    choices.byte(7).byte(kind)  # noise seed, kind
    for parameter in parameters:
        parameter(choices)
    choices.byte(times).byte(0)


def count(value):
    return lambda choices: choices.byte(value)


def wide(value):
    return lambda choices: choices.two_bytes(value)


def mower(lines, per_line):
    return (count(lines - 2), count(per_line - 3))


def plausible_lake():
    choices = Choices()
    settings(choices, corrections=[(1, 2)])
    lake(choices, MOSCOW, radius=2, noise=1)
    choices.byte(1)  # two files
    choices.byte(0)  # the first of one piece
    piece(choices, MOWER_LINES, *mower(20, 40))
    choices.byte(0)  # named утро.gpx
    choices.byte(0).byte(0)  # not the same file again; one piece
    piece(choices, RINGS, count(5), count(40), count(1), times=1)
    choices.byte(1)  # named вечер.gpx, which has a level correction
    return choices


def lake_at(site):
    def make():
        choices = Choices()
        settings(choices, interval=(0,))
        lake(choices, site, radius=2, deepest=2)
        choices.byte(0).byte(0)  # one file of one piece
        piece(choices, MOWER_LINES, *mower(16, 30))
        choices.byte(2)
        return choices

    return make


def two_far_groups():
    choices = Choices()
    settings(choices)
    lake(choices, MOSCOW, radius=1)
    choices.byte(0).byte(1)
    piece(choices, MOWER_LINES, *mower(10, 20))
    piece(choices, MOWER_LINES, *mower(10, 20), far_site=ANYWHERE)
    choices.byte(2)
    return choices


def hostile_mix():
    choices = Choices()
    settings(choices, gap=(1,))
    lake(choices, EQUATOR)
    choices.byte(0).byte(2)
    piece(choices, MOWER_LINES, *mower(8, 12))
    piece(choices, ONE_SPOT, wide(2000), wide(0x8000), wide(0x8000))

    def hostile_points(choices):
        choices.byte(7)  # eight points
        for index in range(8):
            choices.table(index % 12, hostile=index % 2 == 0)  # latitude
            choices.table(index % 12, hostile=index % 3 == 0)  # longitude
            choices.table(index % 12, hostile=index % 4 == 1)  # depth
            choices.byte(250 if index == 5 else 0)  # a point without a depth

    piece(choices, HOSTILE_POINTS, hostile_points)
    choices.byte(2)
    return choices


def same_file_twice_on_a_line():
    choices = Choices()
    settings(choices, interval=(1,), side=3)
    lake(choices, MOSCOW, radius=3)
    choices.byte(1).byte(0)  # two files, the first of one piece
    piece(choices, STRAIGHT_RUN, wide(300), wide(0x3000), times=2)
    choices.byte(0)
    choices.byte(255)  # the same file again
    return choices


def hostile_settings():
    choices = Choices()
    settings(choices, interval=(9,), gap=(7,), cell=5, across=3, side=5, points=1)
    lake(choices, MOSCOW)
    choices.byte(0).byte(0)
    piece(choices, SCATTER, wide(250))
    choices.byte(0)
    return choices


SEEDS = {
    "plausible-lake": plausible_lake,
    "antimeridian": lake_at(ANTIMERIDIAN_EAST),
    "near-the-pole": lake_at(POLE_NORTH),
    "two-far-groups": two_far_groups,
    "hostile-mix": hostile_mix,
    "same-file-twice-on-a-line": same_file_twice_on_a_line,
    "hostile-settings": hostile_settings,
}


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "corpus-bottom")
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in SEEDS.items():
        (folder / name).write_bytes(make().bytes())


if __name__ == "__main__":
    main()
