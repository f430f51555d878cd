#!/usr/bin/env python3
"""Writes io/upper_case_table.inc: the simple upper-case mapping of the Basic Multilingual Plane,
as the Unicode Character Database gives it (Debian's unicode-data package), in runs.

File systems that ignore letter case the way NTFS does compare names by mapping every UTF-16
unit through such a table, so only the BMP is kept: characters past it keep their case. And
Windows' table pairs a small letter only with the capital whose small letter it is: the final
sigma, the dotless i, the long s, the micro sign and the title-case digraphs keep their own
form, as they do here.

Usage: scripts/make_upper_case_table.py [/usr/share/unicode/UnicodeData.txt] > io/upper_case_table.inc
"""
import sys

source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt"
version = "?"
try:
    with open(source.replace("UnicodeData.txt", "ReadMe.txt"), encoding="utf-8") as readme:
        for line in readme:
            if "Version" in line and "of the Unicode Standard" in line:
                version = line.split("Version")[1].split("of")[0].strip()
                break
except OSError:
    pass

uppers = {}
lowers = {}
with open(source, encoding="utf-8") as data:
    for line in data:
        fields = line.rstrip("\n").split(";")
        code = int(fields[0], 16)
        if code > 0xFFFF:
            continue
        if fields[12]:
            uppers[code] = int(fields[12], 16)
        if fields[13]:
            lowers[code] = int(fields[13], 16)
pairs = sorted((code, upper) for code, upper in uppers.items()
               if upper != code and upper <= 0xFFFF and lowers.get(upper) == code)

# Runs of code points the same distance from their capitals, one or two apart.
runs = []
for code, upper in pairs:
    delta = upper - code
    if runs:
        first, last, run_delta, stride = runs[-1]
        step = code - last
        if run_delta == delta and (stride == step or (first == last and step in (1, 2))):
            runs[-1] = (first, code, delta, step)
            continue
    runs.append((code, code, delta, 1))

print("// Made by scripts/make_upper_case_table.py from UnicodeData.txt, Unicode %s; do not edit." % version)
print("// {first, last, delta, stride}: every stride-th code point from first to last has its")
print("// capital delta away.")
for first, last, delta, stride in runs:
    print("{0x%04X, 0x%04X, %d, %d}," % (first, last, delta, stride))
