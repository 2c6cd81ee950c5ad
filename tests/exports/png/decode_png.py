"""Reads a PNG file as an outsider would and prints what it holds as JSON.

The chunk list, header fields and text chunks are read straight from the bytes (CRCs
checked); the pixels come from PIL, decoded independently of the writer under test.
Usage: decode_png.py FILE [--summary]   (--summary: colour count instead of every pixel)
"""
import json
import struct
import sys
import zlib

from PIL import Image

path = sys.argv[1]
data = open(path, "rb").read()
out = {"chunks": [], "texts": [], "crc_ok": True}
if data[:8] != b"\x89PNG\r\n\x1a\n":
    print(json.dumps({"error": "not a PNG"}))
    sys.exit(0)
pos = 8
idat = b""
while pos + 8 <= len(data):
    (n,) = struct.unpack(">I", data[pos:pos + 4])
    kind = data[pos + 4:pos + 8]
    body = data[pos + 8:pos + 8 + n]
    (crc,) = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
    if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
        out["crc_ok"] = False
    t = kind.decode("latin1")
    out["chunks"].append(t)
    if t == "IHDR":
        w, h, bd, ct, cm, fm, il = struct.unpack(">IIBBBBB", body)
        out.update(width=w, height=h, bit_depth=bd, colour_type=ct, interlace=il)
    elif t == "gAMA":
        out["gamma"] = struct.unpack(">I", body)[0]
    elif t == "pHYs":
        x, y, unit = struct.unpack(">IIB", body)
        out["phys"] = [x, y, unit]
    elif t == "oFFs":
        x, y, unit = struct.unpack(">iiB", body)
        out["offs"] = [x, y, unit]
    elif t == "sBIT":
        out["sbit"] = list(body)
    elif t == "PLTE":
        out["palette"] = list(body)
    elif t == "tEXt":
        key, text = body.split(b"\0", 1)
        out["texts"].append(["tEXt", key.decode("latin1"), text.decode("latin1")])
    elif t == "zTXt":
        key, rest = body.split(b"\0", 1)
        out["texts"].append(["zTXt", key.decode("latin1"), zlib.decompress(rest[1:]).decode("latin1")])
    elif t == "IDAT":
        idat += body
    pos += 12 + n
if len(idat) >= 2:
    out["zlib_flevel"] = idat[1] >> 6  # 0 fastest (levels 0, 1), 1 fast, 2 default, 3 best
    out["idat_bytes"] = len(idat)

im = Image.open(path)
im.load()
out["mode"] = im.mode
if "--summary" in sys.argv[2:]:
    out["distinct_colours"] = len(im.convert("RGB").getcolors(maxcolors=1 << 24))
else:
    out["pixels"] = [list(p) if isinstance(p, tuple) else [p] for p in im.getdata()]
    out["rgb"] = [list(p) for p in im.convert("RGB").getdata()]
print(json.dumps(out))
