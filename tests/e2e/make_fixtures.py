#!/usr/bin/env python3
"""Writes the fixed input files of the end-to-end checks into fixtures/.

Run it again only to change the fixtures; the expected files in expected/
then come from a build that is known to be right (see CMakeLists.txt).

Names and settings are full of PC characters from 128 to 255, so that a
platform where char is unsigned (ARM) and one where it is signed (x86) must
agree; the numbers include the signed and unsigned edges of each field.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
RECORD = 176


def record(name, experience=0, level=0, crystals_a=0, crystals_b=0, hit_points=0, kills=0, length=None):
    r = bytearray(RECORD)
    r[47] = len(name) if length is None else length
    r[48:48 + len(name)] = name
    struct.pack_into('<i', r, 79, crystals_a)
    struct.pack_into('<i', r, 83, experience)
    struct.pack_into('<h', r, 88, kills)
    struct.pack_into('<h', r, 107, hit_points)
    struct.pack_into('<i', r, 120, crystals_b)
    r[134] = level
    return r


players = {
    1: record(b'\x8eRGON \xb0\xb1\xb2\xdb', 152300, 14, 820, 1150, 212, 341),
    2: record(b'M\x84ra Stillw\x83ter', 98750, 255, 2400, 0, 180, 199),
    3: record(b'\xc9\xcd\xcd\xbb Old Keg \xc8\xcd\xbc', 98750, 200, 40, 40, -95, -12),
    4: record(b'\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6', 250000, 128,
              2000000000, 2000000000, 32767, 32767),
    5: record(b'\xff\xfe\xfd Pip', -1200, 127, -15, 0, -32768, -32768),
    6: record(b'Vex\x1b[2J\r\n\x1a\x7f', 45000, 9, 300, 300, 140, 88),
    7: record(b'Quillon \x99\x9a', 7300, 4, 60, 25, 95, 12),
    8: record(b'Ysolde \x80\x81\x82', 64000, 10, 1900, 500, 170, 140),
    9: record(b'\xa0\xa1\xa2\xa3\xa4\xa5', 2147483647, 1, -2147483648, -2147483648, 1, 1),
    11: record(b'Long length byte', 5, 5, 5, 5, 5, 5, length=200),
    13: record(b'\xb3 Twelve \xb3', 64000, 10, 1900, 500, 170, 140),
    17: record(b'Thirteen\xf8', -2147483648, 0, 7, 7, 7, 7),
    150: record(b'\xda\xc4\xbf far slot', 100, 3, 1, 2, 3, 4),
    199: record(b'Last \xae\xaf', 99999, 99, 99999, 99999, 9999, 9999),
}
userfile = bytearray(RECORD * 200)
for number, r in players.items():
    userfile[number * RECORD:(number + 1) * RECORD] = r
with open(os.path.join(here, 'fixtures', 'USERFILE.VZ'), 'wb') as f:
    f.write(userfile)

config_lines = [
    b'4', b'Y', b'N', b'St\x84ff\x94', b'\x8e\x99\x9a', b'\xe1\xe9\xff',
    b'C:\\D\x84TEN\\SK\x8eRN', b'C:\\SK\x8eRN\\M\x99GS', b'1016', b'9600',
    b'The \xb0\xb1\xb2 Warden \xdb', b'Tower of \xc9\xcd\xbb\xc8\xcd\xbc', b'45', b'-10',
]
with open(os.path.join(here, 'fixtures', 'CONFIG10.VZ'), 'wb') as f:
    f.write(b''.join(line + b'\r\n' for line in config_lines))

# setup's keys: passwords, a path, the handle and the complex name typed with
# PC characters, a number, then the save.
keys = (b'x'
        b'1' b'1\x9b\xe0\xfe\r' b'2\x80\xff\r' b'0'
        b'2' b'2D:\\\x8f\xb2\r' b'0'
        b'4' b'5\xae \xaf\xdc\xdf\r' b'6\xc3\xc4\xb4\r' b'2-32768\r' b'0'
        b'0')
with open(os.path.join(here, 'fixtures', 'setup_keys'), 'wb') as f:
    f.write(keys)

# A player file one byte short of 200 records.
os.makedirs(os.path.join(here, 'fixtures', 'short'), exist_ok=True)
with open(os.path.join(here, 'fixtures', 'short', 'USERFILE.VZ'), 'wb') as f:
    f.write(userfile[:-1])

# A number answer that is no whole number (error 106), and keys that end
# before the save (the break key): nothing is saved either way.
with open(os.path.join(here, 'fixtures', 'keys_no_number'), 'wb') as f:
    f.write(b'x4' b'5\x8e\x99\r' b'2\xe1\r')
with open(os.path.join(here, 'fixtures', 'keys_end_early'), 'wb') as f:
    f.write(b'x4' b'5\x8e\x99\r' b'0')
