#!/usr/bin/env python3
"""Golden vectors of the V31x self-calibration constant computation.

Writes selfCalGoldenV31A.txt and selfCalGoldenV31B.txt beside this script.
The computation below is written from the step tables of the constant
computation (ratio steps, transfer steps, the 4-wire steps from the two
current references, the AC and current scaling, the 2-wire copy), not from
the driver's code; Python floats are IEEE doubles and every expression keeps
the order of the tables, so the results are exact to the bit.

Inputs are chosen exact in single precision, as the device delivers them
(readings through a Float32 decoder, constants and references read as
32-bit floats), so the same vectors serve a test that runs the whole
sequence on a scripted device.

It also writes, into selfCalLogs/, the five log files the diagnostics give
for the V31A vectors (and for MAGIC_SAMPLES), built from the element grammar
of the logs: scalars, constant entries, groups, sets, the measurement array
and the calibration constants.

Run:  python3 selfCalGolden.py
"""

import os
import struct

GROUPS = ["DCV", "ACV", "DCI", "ACI", "R2W", "R4W", "ACDC"]
COUNTS = {
    "V31A": [13, 5, 3, 3, 7, 6, 5],
    "V31B": [13, 5, 8, 6, 7, 6, 5],
}
MAGIC = 3899


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def inputs(model):
    """Current constants, measurements and references, all float32-exact."""
    cur = {}
    for g, name in enumerate(GROUPS):
        entries = []
        for i in range(COUNTS[model][g]):
            slope = f32((1.0 + 0.37 * i + 0.11 * g) * 10.0 ** (-(i % 4) - 3))
            offset = f32(0.0011 * (i + 1) - 0.0005 * g)
            az = f32(-0.0002 * (i + 2) + 0.0001 * g)
            entries.append([slope, offset, az])
        cur[name] = entries
    meas = []
    for e in range(76):
        base = ((e * e * 7 + e * 13) % 97) * 0.1875 + e * 0.375 + 1.0
        step = (1 + (e * 3) % 7) / 256.0
        meas.append([f32(base + v * step) for v in range(8)])
    refs = {"vRef": f32(7.0312), "rRef100uA": f32(10000.25), "rRef10uA": f32(100012.5)}
    return cur, meas, refs


def compute(cur, meas, refs):
    """New constants; `cur` is changed as the computation changes it."""
    def mean(k):
        e = meas[k]
        if len(e) <= 0:
            return 0.0
        s = 0.0
        for v in e:
            s += v
        return s / len(e)

    def dm(a, b):
        s = 0.0
        for i in range(len(meas[a])):
            s += meas[a][i] - meas[b][i]
        return s / len(meas[a])

    w = {name: [list(entry) for entry in cur[name]] for name in GROUPS}
    dcv = w["DCV"]

    def entry(s, i5, i6):
        return [s, -(s * mean(i5)), -(dm(i5, i6) * s)]

    # Step 1: the DC reference.
    d0 = dm(1, 0) * cur["DCV"][7][0] + cur["DCV"][7][2]
    s = refs["vRef"] / d0 * cur["DCV"][7][0]
    dcv[7] = [s, -(s * mean(3)), -(dm(3, 2) * s)]
    # Steps 2a-2d: (a, b, i1..i6).
    for a, b, i1, i2, i3, i4, i5, i6 in [
        (7, 6, 5, 7, 9, 11, 13, 12),
        (6, 5, 5, 7, 15, 17, 19, 18),
        (7, 2, 21, 23, 25, 27, 29, 28),
        (7, 12, 31, 33, 35, 37, 39, 38),
    ]:
        s = (mean(i1) - mean(i2)) / (mean(i3) - mean(i4)) * dcv[a][0]
        dcv[b] = entry(s, i5, i6)
    # Steps 3a-3h: (a, b, c, d, i1..i4 or None, i5, i6).
    for a, b, c, d, r, i5, i6 in [
        (6, 2, 7, 1, None, 41, 40),
        (6, 12, 7, 11, None, 43, 42),
        (5, 2, 7, 0, None, 45, 44),
        (5, 12, 7, 10, None, 47, 46),
        (6, 7, 5, 8, (21, 23, 49, 51), 53, 52),
        (7, 8, 6, 9, None, 55, 54),
        (6, 12, 10, 3, (31, 33, 57, 59), 61, 60),
        (3, 12, 11, 4, None, 63, 62),
    ]:
        s = dcv[b][0] / dcv[c][0] * dcv[a][0]
        if r is not None:
            s = s * ((mean(r[0]) - mean(r[1])) / (mean(r[2]) - mean(r[3])))
        dcv[d] = entry(s, i5, i6)
    r4 = w["R4W"]
    c4 = cur["R4W"]
    # Step 4.
    t = r4[3][0]
    r4[3][0] = (refs["rRef10uA"] / ((mean(65) - mean(64)) * t)) * t
    # Step 5.
    r4[4][0] = dcv[7][0] / dcv[6][0] * r4[3][0]
    # Step 6.
    p = dm(67, 66) * r4[4][0]
    q = dm(69, 68)
    assert q != 0.0
    r4[5][0] = p / q
    # Step 7.
    c = dm(71, 70) * c4[2][0]
    assert c != 0.0
    r4[2] = [refs["rRef100uA"] / c * c4[2][0], c4[2][1], c4[2][2]]
    # Step 8.
    c1 = dm(73, 72) * r4[2][0]
    c2 = dm(75, 74) * c4[1][0]
    assert c2 != 0.0
    s = c4[1][0] * (c1 / c2)
    r4[1] = [((refs["rRef10uA"] - refs["rRef100uA"]) / -100000.0) * s + s, c4[1][1], c4[1][2]]
    # Step 9.
    r4[0][0] = dcv[5][0] / dcv[6][0] * r4[1][0]
    # Step 10.1: AC voltage and AC voltage with DC coupling.
    for i, v in enumerate([10, 11, 12, 6, 7]):
        f = dcv[v][0] / cur["DCV"][v][0]
        for name in ("ACV", "ACDC"):
            cur[name][i][0] = cur[name][i][0] * f
            w[name][i] = list(cur[name][i])
    # Step 10.2: DC current.
    lists = {3: [6, 6, 5], 8: [6, 5, 5, 5, 5, 5, 6, 5]}
    for i, v in enumerate(lists[len(cur["DCI"])]):
        cur["DCI"][i][0] = cur["DCI"][i][0] * (dcv[v][0] / cur["DCV"][v][0])
        w["DCI"][i] = list(cur["DCI"][i])
    # Step 10.3: AC current.
    for i in range(len(w["ACI"])):
        w["ACI"][i][0] = cur["DCI"][i][0]
    # Step 11: 2-wire from 4-wire.
    for k in range(6):
        w["R2W"][k][0] = r4[k][0]
    return w


LOG_NAMES = ["DC Volts", "AC Volts", "DC Current", "AC Current", "2-wire Resistance", "4-wire Resistance",
             "ACV-DCC ACRMS"]
MAGIC_SAMPLES = [3898, -3898, 0, 12, -7, 2147483647, -2147483648]


def scalar(name, value):
    text = "%0.16f" % value if isinstance(value, float) else "%d" % value
    return "<DBL>\n<Name>" + name + "</Name>\n<Val>" + text + "</Val>\n</DBL>\n"


def constant_set(table):
    out = "<Cluster>\n<Name>New Scaled Calibration Constants</Name>\n<NumElts>7</NumElts>\n"
    for g, name in enumerate(GROUPS):
        out += "<Array>\n<Name>" + LOG_NAMES[g] + "</Name>\n<Dimsize>%d</Dimsize>\n" % len(table[name])
        for s, o, az in table[name]:
            out += "<Cluster>\n<Name>current calibration</Name>\n<NumElts>3</NumElts>\n"
            out += scalar("slope", s) + scalar("offset", o) + scalar("AZ offset", az) + "</Cluster>\n"
        out += "</Array>\n"
    return out + "</Cluster>\n"


def write_logs(cur, meas, refs, new):
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "selfCalLogs")
    os.makedirs(folder, exist_ok=True)
    constants = ("<Cluster>\n<Name>Calibration Constants</Name>\n<NumElts>4</NumElts>\n" +
                 scalar("RRef100uA", refs["rRef100uA"]) + scalar("RRef10uA", refs["rRef10uA"]) +
                 scalar("VRef", refs["vRef"]) + scalar("Magic Number", MAGIC) + "</Cluster>\n")
    array = "<Array>\n<Name>Measurement Array</Name>\n<Dimsize>%d</Dimsize>\n" % len(meas)
    for e in meas:
        array += "<Cluster>\n<Name></Name>\n<NumElts>1</NumElts>\n<Array>\n<Name>X</Name>\n"
        array += "<Dimsize>%d</Dimsize>\n" % len(e) + "".join(scalar("", v) for v in e)
        array += "</Array>\n</Cluster>\n"
    array += "</Array>\n"
    files = {
        "logCalConstants.xml": constants,
        "logCalCoeffs.xml": constant_set(cur),
        "logMeasArray.xml": array,
        "logCalResults.xml": constant_set(new),
        "logMagicNumberArray.txt": "".join("%d\n" % v for v in MAGIC_SAMPLES),
    }
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(text + "\n")


def write(model):
    cur, meas, refs = inputs(model)
    before = {name: [list(e) for e in cur[name]] for name in GROUPS}
    new = compute(cur, meas, refs)
    if model == "V31A":
        write_logs(cur, meas, refs, new)
    lines = ["# Golden vectors of the self-calibration computation, " + model + ".",
             "# Written by selfCalGolden.py; doubles as hexadecimal floats.",
             "magic %d" % MAGIC]
    for key in ("vRef", "rRef100uA", "rRef10uA"):
        lines.append("%s %s" % (key, refs[key].hex()))
    for tag, table in (("cur", before), ("scaled", cur), ("new", new)):
        for name in GROUPS:
            for i, e in enumerate(table[name]):
                lines.append("%s %s %d %s" % (tag, name, i, " ".join(v.hex() for v in e)))
    for k, e in enumerate(meas):
        lines.append("meas %d %s" % (k, " ".join(v.hex() for v in e)))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "selfCalGolden%s.txt" % model)
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


for m in COUNTS:
    write(m)
