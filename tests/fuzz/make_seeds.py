#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

The gateway seeds follow the byte layout of fuzz_input.h; the MAT-file seeds
are whole files, sound ones and damaged ones.  Run it again after changing
either layout; the inputs of findings are added to the corpora by hand, with
names that say what they found.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- MAT-files ---------------------------------------------------------------


def variable(name, rows, cols, values=None, mtype=0, imagf=0, namlen=None):
    """One variable: header, name with its NUL, data."""
    raw_name = name.encode() + b"\0"
    if namlen is None:
        namlen = len(raw_name)
    if values is None:
        values = [float(v + 1) for v in range(max(rows, 0) * max(cols, 0))]
    head = struct.pack("<5i", mtype, rows, cols, imagf, namlen)
    return head + raw_name + struct.pack("<%dd" % len(values), *values)


def stored(mtype, rows, cols, imagf, raw_name, element_bytes):
    """A variable of any writer: the name's bytes as given (with or without
    a NUL), data bytes of 0x40 sized by the element size, twice over with an
    imaginary part."""
    data = bytes([0x40]) * (rows * cols * element_bytes * (2 if imagf else 1))
    return struct.pack("<5i", mtype, rows, cols, imagf, len(raw_name)) + raw_name + data


# The element types the reader tells apart by the precision digit (tens) of
# the type field, with their element bytes, and types it counts as doubles:
# text stored as doubles (1), a big-endian writer (1000s), precision digits
# 6 to 9 and types outside 0 to 4999.
ELEMENT_TYPES = {0: 8, 1: 8, 10: 4, 20: 4, 30: 2, 40: 2, 50: 1, 51: 1, 1000: 8, 1010: 4, 1050: 1,
                 60: 8, 90: 8, 4999: 8, 5000: 8, -1: 8}

NAME_LIMIT = 100  # the readers' name buffer


def name_seeds():
    """Names of every length up to the limit and one past it, with and without
    the terminating zero, all with an imaginary part: the empty name searched
    matches every type-0 variable, so each reaches the refusal that prints
    the stored name."""
    seeds = {}
    for length in range(1, NAME_LIMIT + 2):
        with_zero = b"n" * (length - 1) + b"\0"
        without_zero = b"A" * length
        seeds["name_%03d_zero" % length] = stored(0, 1, 1, 1, with_zero, 8)
        seeds["name_%03d_no_zero" % length] = stored(0, 1, 1, 1, without_zero, 8)
    seeds["name_zero_inside"] = stored(0, 1, 1, 1, b"ab\0cd", 8) + variable("ab", 1, 1, [2.0])
    return seeds


def type_seeds():
    """Each element type, real and with an imaginary part, in front of a real
    x that the search must step over it to reach."""
    seeds = {}
    for mtype, size in ELEMENT_TYPES.items():
        for imagf in (0, 1):
            label = ("m%d" % -mtype) if mtype < 0 else str(mtype)
            seeds["type_%s_imag_%d" % (label, imagf)] = stored(mtype, 2, 3, imagf, b"t\0", size) + \
                variable("x", 1, 1, [7.0])
    seeds["imagf_2"] = stored(0, 1, 2, 2, b"z\0", 8)
    seeds["imagf_negative"] = stored(0, 1, 2, -1, b"z\0", 8)
    return seeds


def matfile_seeds():
    two_by_three = variable("x", 2, 3, [1.0, 4.0, 2.0, 5.0, 3.0, 6.0])
    seeds = {
        "x_2x3": two_by_three,
        "abc_then_ab": variable("abc", 1, 2) + variable("ab", 2, 1),
        "type1000_then_x": variable("x", 1, 1, mtype=1000) + variable("x", 1, 1, [7.0]),
        "x_0x3": variable("x", 0, 3),
        "imaginary_part": variable("z", 1, 2, [1.0, 2.0, 3.0, 4.0], imagf=1),
        "name_15": variable("abcdefghijklmno", 1, 1, [0.5]),
        "name_99": variable("n" * 99, 1, 1, [0.25]),
        "empty_file": b"",
        "header_cut": two_by_three[:11],
        "name_cut": two_by_three[:21],
        "data_cut": two_by_three[:60],
        "namlen_0": struct.pack("<5i", 0, 1, 1, 0, 0) + b"\0" * 8,
        "namlen_101": struct.pack("<5i", 0, 1, 1, 0, 101) + b"x" * 101 + b"\0" * 8,
        "namlen_beyond_file": struct.pack("<5i", 0, 1, 1, 0, 50) + b"x\0",
        "rows_negative": struct.pack("<5i", 0, -1, 2, 0, 2) + b"x\0" + b"\0" * 16,
        "data_beyond_32_bits": struct.pack("<5i", 0, 0x10000, 0x10000, 0, 2) + b"x\0",
        "data_beyond_file": struct.pack("<5i", 0, 100, 100, 0, 2) + b"x\0" + b"\0" * 16,
        "skip_then_garbage": variable("q", 1, 1) + b"\xff" * 7,
    }
    seeds.update(name_seeds())
    seeds.update(type_seeds())
    return seeds


def matfile_dictionary():
    """libFuzzer dictionary entries: each header field's telling values as the
    32-bit little-endian word the file holds."""
    words = {}
    for mtype in ELEMENT_TYPES:
        words["type_%d" % mtype] = mtype
    for count in (0, 1, 2, 3, 0x10000, 0x7FFFFFFF, -1, -0x80000000):
        words["size_%d" % count] = count
    for imagf in (0, 1, 2):
        words["imagf_%d" % imagf] = imagf
    for namlen in (1, 2, 15, 16, 17, 99, 100, 101):
        words["namlen_%d" % namlen] = namlen
    lines = ["# The fields of a variable's header, 32-bit little-endian words (make_seeds.py)."]
    for key, value in words.items():
        escaped = "".join("\\x%02x" % b for b in struct.pack("<i", value))
        lines.append('%s="%s"' % (key.replace("-", "m"), escaped))
    lines.append('header_real_1x1_namlen_2="%s"' %
                 "".join("\\x%02x" % b for b in struct.pack("<5i", 0, 1, 1, 0, 2)))
    lines.append('header_complex_1x1_namlen_100="%s"' %
                 "".join("\\x%02x" % b for b in struct.pack("<5i", 0, 1, 1, 1, 100)))
    return "\n".join(lines) + "\n"


# ---- Gateway calls (fuzz_input.h) -------------------------------------------

SPECIALS = {"nan": 16, "inf": 19, "-inf": 20, "max": 21, "denorm": 25, "-0": 1}


def number(v):
    """Selector byte (and bits) of one element."""
    if isinstance(v, str):
        return bytes([SPECIALS[v]])
    eighths = v * 8
    if eighths == int(eighths) and -64 <= eighths < 64:
        return bytes([int(eighths) + 128])
    return b"\xff" + struct.pack("<d", v)


def array(form, values, shape=None):
    """Form byte, the odd shape's bytes when given, then the elements."""
    out = bytes([form])
    if shape is not None:
        out += bytes(shape)
    return out + b"".join(number(v) for v in values)


def natural(values, rows=0, extra_column=False, transposed=False):
    """A real double of the position's natural shape."""
    return array(rows | (0x20 if extra_column else 0) | (0x40 if transposed else 0), values)


def odd(cls, values, shape=None, complex_=False, sparse=False):
    """An odd array; class 7 is double; shape (rows, columns) or the natural one."""
    form = 0xC0 | cls | (0x08 if complex_ else 0) | (0x10 if sparse else 0) | (0x20 if shape else 0)
    return array(form, values, shape)


def call(inputs, outputs, arrays):
    return bytes([inputs, outputs]) + b"".join(arrays)


def scalar(v):
    return natural([v])


def rangepair_call(walls, arcs, x=0.0, y=0.0, theta=0.0, limit=5.0, spacing=1.0, reach=3.0, inputs=8, outputs=3):
    wall_rows = len(walls) // 4
    arc_rows = len(arcs) // 5
    # column-major elements of the map matrices
    wall_cm = [walls[r * 4 + c] for c in range(4) for r in range(wall_rows)]
    arc_cm = [arcs[r * 5 + c] for c in range(5) for r in range(arc_rows)]
    arrays = [scalar(x), scalar(y), scalar(theta), natural(wall_cm, wall_rows), natural(arc_cm, arc_rows),
              scalar(limit), scalar(spacing), scalar(reach)]
    return call(inputs, outputs, arrays[:inputs])


def rangepair_seeds():
    wall_ahead = [-5.0, 2.0, 5.0, 2.0]
    sloped = [-5.0, 1.0, 5.0, 2.5]
    arc = [0.0, 0.0, 2.0, 0.0, 3.0]
    twenty = [float(i % 8) - 4.0 for i in range(4 * 20)]
    twentyone = [float(i % 8) - 4.0 for i in range(4 * 21)]
    bad_scalar = bytes([8, 3]) + odd(7, [], shape=(0, 1)) + b"".join(scalar(0.0) for _ in range(2)) + \
        natural([], 0) + natural([], 0) + b"".join(scalar(1.0) for _ in range(3))
    short_walls = bytes([8, 3]) + b"".join(scalar(0.0) for _ in range(3)) + \
        odd(7, [1.0] * 6, shape=(2, 3)) + natural([], 0) + b"".join(scalar(1.0) for _ in range(3))
    complex_arcs = bytes([8, 3]) + b"".join(scalar(0.0) for _ in range(3)) + natural([], 0) + \
        odd(7, [1.0] * 15, complex_=True) + b"".join(scalar(1.0) for _ in range(3))
    char_theta = bytes([8, 3]) + scalar(0.0) + scalar(0.0) + odd(4, [1.0]) + natural([], 0) + \
        natural([], 0) + b"".join(scalar(1.0) for _ in range(3))
    return {
        "one_wall": rangepair_call(wall_ahead, []),
        "walls_and_arc": rangepair_call(wall_ahead + sloped, arc, theta=0.5),
        "arcs_only": rangepair_call([], arc + [1.0, 1.0, 1.0, 3.0, 6.0]),
        "twenty_walls": rangepair_call(twenty, []),
        "twentyone_walls": rangepair_call(twentyone, []),
        "seven_inputs": rangepair_call(wall_ahead, [], inputs=7),
        "two_outputs": rangepair_call(wall_ahead, [], outputs=2),
        "no_numbers": rangepair_call(["nan", "inf", "-inf", "nan"], ["denorm", "max", "nan", "-0", "inf"],
                                     x="nan", theta="inf", spacing="-0", reach="max"),
        "empty_scalar": bad_scalar,
        "walls_three_columns": short_walls,
        "complex_arcs": complex_arcs,
        "char_theta": char_theta,
    }


ROBOT_PARAMS = [1.0, 1.0, 0.3, 0.05, 0.1, 0.05, 0.01, 0.5, 0.1, 0.01, 0.01, 0.005, 5.0, 0.5]


def velostep_call(state, params, u1=1.0, u2=1.0, T=0.1, inputs=5, outputs=1, state_row=False):
    arrays = [natural(state, transposed=state_row), natural(params), scalar(u1), scalar(u2), scalar(T)]
    return call(inputs, outputs, arrays[:inputs])


def velostep_seeds():
    still = [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]
    moving = [0.0, 0.0, 0.5, 1.0, 1.25, 0.0, 0.0]
    rest = b"".join(scalar(v) for v in (1.0, 1.0, 0.1))
    return {
        "robot_step": velostep_call(moving, ROBOT_PARAMS),
        "robot_row_state": velostep_call(moving, ROBOT_PARAMS, state_row=True),
        "period_zero": velostep_call(moving, ROBOT_PARAMS, T=0.0),
        "standing_still": velostep_call(still, ROBOT_PARAMS, u1=0.0, u2=0.0),
        # P1 and P10 zero: the first column of M is zero, the library reports it
        "mass_singular": velostep_call(moving, [0.0] + ROBOT_PARAMS[1:9] + [0.0] + ROBOT_PARAMS[10:]),
        "params_zero": velostep_call(moving, [0.0] * 14),
        "wheel_distance_zero": velostep_call(moving, ROBOT_PARAMS[:2] + [0.0] + ROBOT_PARAMS[3:]),
        "no_numbers": velostep_call(["nan", "inf", 0.0, "-inf", "max", "denorm", "-0"],
                                    ["nan"] * 3 + ROBOT_PARAMS[3:10] + ["inf"] * 4, u1="max", T="nan"),
        "four_inputs": velostep_call(moving, ROBOT_PARAMS, inputs=4),
        "no_output": velostep_call(moving, ROBOT_PARAMS, outputs=0),
        "state_six": bytes([5, 1]) + odd(7, moving[:6], shape=(6, 1)) + natural(ROBOT_PARAMS) + rest,
        "params_thirteen": bytes([5, 1]) + natural(moving) + odd(7, ROBOT_PARAMS[:13], shape=(1, 13)) + rest,
        "period_empty": bytes([5, 1]) + natural(moving) + natural(ROBOT_PARAMS) + scalar(1.0) + scalar(1.0) +
        odd(7, [], shape=(0, 0)),
        "state_int32": bytes([5, 1]) + odd(2, moving) + natural(ROBOT_PARAMS) + rest,
        "params_sparse": bytes([5, 1]) + natural(moving) + odd(7, ROBOT_PARAMS, sparse=True) + rest,
    }


def lut_lookup_call(table_rows, table_cols, gama=0.05, teta=0.1, inputs=5, outputs=1, table_class=7):
    table = [float((r * 3 + c) % 11) / 4.0 - 1.0 for c in range(table_cols) for r in range(table_rows)]
    arrays = [odd(table_class, table, shape=(table_rows, table_cols)), scalar(gama), scalar(teta),
              scalar(0.125), scalar(0.25)]
    return call(inputs, outputs, arrays[:inputs])


def lut_lookup_seeds():
    return {
        "table_31x11": lut_lookup_call(31, 11),
        "table_3x3": lut_lookup_call(3, 3),
        "table_2x2_statement": lut_lookup_call(2, 2, gama=1.0, teta=-1.0, outputs=0),
        "beyond_scales": lut_lookup_call(4, 5, gama=7.5, teta=-7.5),
        "no_numbers": bytes([5, 1]) + odd(7, ["nan", "inf", "-inf", "max"], shape=(2, 2)) + scalar("nan") +
        scalar("inf") + scalar("-0") + scalar("denorm"),
        "table_one_row": lut_lookup_call(1, 3),
        "table_narrow": lut_lookup_call(4, 3),
        "four_inputs": lut_lookup_call(3, 3, inputs=4),
        "two_outputs": lut_lookup_call(3, 3, outputs=2),
        "table_int32": lut_lookup_call(2, 2, table_class=2),
        "gama_complex": bytes([5, 1]) + odd(7, [1.0] * 4, shape=(2, 2)) + odd(7, [0.1], complex_=True) +
        b"".join(scalar(0.1) for _ in range(3)),
    }


DEMO_ROBOT = [1.0, 1.0, 0.15, 0.02, 0.096, 20.0, 1.0, 0.05, 1.0, 1e-4, 0.005, 1e-5, 1.0, 0.1]
OWN_COUNT = 11  # an input-count byte that stands for the target's own count


def wall_loop_call(steps=40.0, extra=(), outputs=3, walls=(-10.0, 0.375, 100.0, 0.375), params=None):
    """The leading byte picks 16 + len(extra) as the own count; then the call
    as fuzz_input.h lays it out, with a 3 x 3 table of zeros."""
    wall_rows = len(walls) // 4
    wall_cm = [walls[r * 4 + c] for c in range(4) for r in range(wall_rows)]
    arrays = [natural([0.0] * 7), natural(params or DEMO_ROBOT), scalar(0.02), scalar(steps),
              natural(wall_cm, wall_rows), natural([], 0), scalar(1.0), scalar(0.25), scalar(1.0),
              odd(7, [0.0] * 9, shape=(3, 3)), scalar(0.25), scalar(0.125), scalar(0.25), scalar(3.0), scalar(0.5),
              scalar(10.0)] + [scalar(v) for v in extra]
    return bytes([len(extra)]) + call(OWN_COUNT, outputs, arrays)


def wall_loop_seeds():
    return {
        "along_a_wall": wall_loop_call(),
        "log_every_3": wall_loop_call(extra=(3.0,)),
        "settle_time": wall_loop_call(extra=(2.0, 0.25)),
        "no_wall": wall_loop_call(walls=()),
        "no_period": wall_loop_call(steps=0.0),
        "interrupted": wall_loop_call(steps=5000.0, extra=(1000.0,)),
        "most_steps_refused": wall_loop_call(steps=2147483647.0),
        "most_steps_one_row": wall_loop_call(steps=2147483647.0, extra=(2147483647.0,)),
        "log_every_zero": wall_loop_call(extra=(0.0,)),
        "steps_fraction": wall_loop_call(steps=2.5),
        "singular_model": wall_loop_call(params=[0.0] + DEMO_ROBOT[1:9] + [0.0] + DEMO_ROBOT[10:]),
        "statement": wall_loop_call(outputs=0),
        "four_outputs": wall_loop_call(outputs=4),
        "ten_inputs": bytes([0, 10, 1]),
        "diverging": wall_loop_call(steps=3000.0, params=DEMO_ROBOT[:7] + [1e-4] + DEMO_ROBOT[8:]),
        "contact_stop": wall_loop_call(walls=(-10.0, 0.375, 100.0, 0.375, 0.5, -1.0, 0.5, 0.25),
                                       extra=(1.0, 0.0, 0.1425, 1.0)),
        "contact_record": wall_loop_call(walls=(-10.0, 0.375, 100.0, 0.375, 0.5, -1.0, 0.5, 0.25),
                                         extra=(4.0, 0.0, 0.1425, 0.0)),
    }


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, content in seeds.items():
        with open(os.path.join(folder, "seed_" + name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    write("matfile", matfile_seeds())
    with open(os.path.join(HERE, "matfile.dict"), "w") as f:
        f.write(matfile_dictionary())
    write("rangepair", rangepair_seeds())
    write("velostep", velostep_seeds())
    write("lut_lookup", lut_lookup_seeds())
    write("wall_loop", wall_loop_seeds())
