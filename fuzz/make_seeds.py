#!/usr/bin/env python3
"""Writes the small seed files of tests/fuzz_seeds/, one folder per fuzz target. Deterministic.

Inputs the fuzzers found are kept beside these under their own names; this script does not
touch them."""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz_seeds")


def write(folder, name, data):
    path = os.path.join(ROOT, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


# --- GIF -----------------------------------------------------------------------------------

def lzw_literal(pixels, min_code_size):
    """Literal codes only, with a clear code often enough that the code size never grows."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    size = min_code_size + 1
    codes = [clear]
    run = 0
    for p in pixels:
        if run == clear - 2:
            codes.append(clear)
            run = 0
        codes.append(p)
        run += 1
    codes.append(end)
    acc = nbits = 0
    out = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out) + b"\0"


def gif(width, height, frames, palette, version=b"89a", extra=b""):
    """frames: (left, top, w, h, pixels, disposal, transparent or None, interlaced, local)."""
    bits = max(1, (len(palette) - 1).bit_length())
    table = b"".join(bytes(c) for c in palette) + b"\0" * (3 * ((1 << bits) - len(palette)))
    out = bytearray(b"GIF" + version)
    out += struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0) + table + extra
    for left, top, w, h, pixels, disposal, transparent, interlaced, local in frames:
        packed = disposal << 2 | (1 if transparent is not None else 0)
        out += b"\x21\xF9\x04" + struct.pack("<BHB", packed, 10, transparent or 0) + b"\0"
        flags = 0x40 if interlaced else 0
        local_table = b""
        if local:
            lbits = max(1, (len(local) - 1).bit_length())
            flags |= 0x80 | (lbits - 1)
            local_table = b"".join(bytes(c) for c in local) + b"\0" * (
                3 * ((1 << lbits) - len(local)))
        out += b"\x2C" + struct.pack("<HHHHB", left, top, w, h, flags) + local_table
        mcs = max(2, bits)
        out += bytes([mcs]) + sub_blocks(lzw_literal(pixels, mcs))
    return bytes(out) + b";"


FOUR = [(255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
write("gif", "static_4x4.gif",
      gif(4, 4, [(0, 0, 4, 4, [i % 4 for i in range(16)], 0, None, False, None)], FOUR, b"87a"))
write("gif", "anim_disposals.gif",
      gif(6, 5, [(0, 0, 6, 5, [1] * 30, 1, None, False, None),
                 (1, 1, 3, 2, [2, 0, 2, 0, 2, 0], 2, 0, False, None),
                 (2, 2, 3, 3, [3] * 9, 3, None, False, None),
                 (0, 0, 2, 2, [0, 1, 2, 3], 0, None, False, [(9, 9, 9), (1, 2, 3)])],
          FOUR, extra=b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
                      b"\x21\xFE\x05hello\x00"))
write("gif", "interlaced_8x9.gif",
      gif(8, 9, [(0, 0, 8, 9, [(x + y) % 4 for y in range(9) for x in range(8)], 0, None, True,
                  None)], FOUR))
write("gif", "frame_past_screen.gif",
      gif(3, 3, [(2, 2, 4, 4, [1] * 16, 1, None, False, None)], FOUR))
write("gif", "truncated.gif",
      gif(4, 4, [(0, 0, 4, 4, [2] * 16, 0, None, False, None)], FOUR)[:-6])

# --- PCX -----------------------------------------------------------------------------------

def pcx(bits, planes, width, height, rows, rle=True, palette16=b"", tail=b""):
    bpl = (width * bits + 7) // 8
    bpl += bpl & 1
    h = bytearray(128)
    h[0], h[1], h[2], h[3] = 10, 5, 1 if rle else 0, bits
    struct.pack_into("<HHHH", h, 4, 0, 0, width - 1, height - 1)
    struct.pack_into("<HH", h, 12, 72, 72)
    h[16:16 + len(palette16)] = palette16
    h[65] = planes
    struct.pack_into("<HH", h, 66, bpl, 1)
    data = bytearray()
    for row in rows:  # one list of bytes per plane, already bpl long
        for plane in row:
            for b in plane:
                if rle and b >= 0xC0:
                    data += bytes([0xC1, b])
                else:
                    data.append(b)
    return bytes(h) + bytes(data) + tail


write("pcx", "gray8_4x3.pcx",
      pcx(8, 1, 4, 3, [[[y * 60, 0xC8, 7, 0xFF]] for y in range(3)]))
write("pcx", "rgb24_3x2.pcx",
      pcx(8, 3, 3, 2, [[[255, 0, 9, 0], [0, 255, 9, 0], [0, 0, 255, 0]] for _ in range(2)]))
write("pcx", "ega16_planes_9x2.pcx",
      pcx(1, 4, 9, 2, [[[0xAA, 0x80], [0x55, 0x00], [0xF0, 0x80], [0x0F, 0x00]]] * 2,
          palette16=bytes(range(48))))
write("pcx", "mono_stored_16x2.pcx",
      pcx(1, 1, 16, 2, [[[0xF0, 0x0F]], [[0x0F, 0xF0]]], rle=False))
write("pcx", "run_across_lines.pcx",
      pcx(4, 1, 4, 2, [[[0x12, 0x34]]]) + b"\xC5\x77")
write("pcx", "truncated.pcx", pcx(2, 1, 8, 4, [[[0x1B, 0xE4]]]))

# --- probe ---------------------------------------------------------------------------------

def png_header(w, h):
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr
            + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr)))


jpeg = (b"\xFF\xD8" + b"\xFF\xE0" + struct.pack(">H", 16) + b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
        + b"\xFF\xFE" + struct.pack(">H", 6) + b"hey!" + b"\xFF\xFF"
        + b"\xFF\xC2" + struct.pack(">HBHHB", 11, 8, 480, 640, 1) + b"\x01\x11\x00" + b"\xFF\xD9")
write("probe", "frame_after_segments.jpg", jpeg)
write("probe", "screen.gif", b"GIF89a" + struct.pack("<HH", 320, 200) + b"\x00\x00\x00;")
write("probe", "top_down.bmp", b"BM" + struct.pack("<IHHIIiiHH", 70, 0, 0, 54, 40, 7, -5, 1, 24)
      + b"\0" * 16)
write("probe", "two_icons.ico", struct.pack("<HHH", 0, 1, 2)
      + struct.pack("<BBBBHHII", 16, 48, 0, 0, 1, 32, 40, 38)
      + struct.pack("<BBBBHHII", 0, 8, 0, 0, 1, 32, 40, 78))
write("probe", "ihdr.png", png_header(33, 17))
write("probe", "window.pcx", bytes([10, 5, 1, 8]) + struct.pack("<HHHH", 5, 6, 104, 55)
      + b"\0" * 116)
write("probe", "rgb.psd", b"8BPS" + struct.pack(">H", 1) + b"\0" * 6
      + struct.pack(">HIIHH", 3, 90, 160, 8, 3))
write("probe", "plain.tga", bytes([0, 0, 2]) + b"\0" * 9 + struct.pack("<HHBB", 12, 34, 24, 0))


def tiff(big, entries, ifd_at=8, pad=b""):
    e = ">" if big else "<"
    head = (b"MM" if big else b"II") + struct.pack(e + "HI", 42, ifd_at) + pad
    ifd = struct.pack(e + "H", len(entries))
    for tag, typ, val in entries:
        if typ == 3:
            ifd += struct.pack(e + "HHIHH", tag, 3, 1, val, 0)
        else:
            ifd += struct.pack(e + "HHII", tag, 4, 1, val)
    return head + ifd + struct.pack(e + "I", 0)


write("probe", "little.tif", tiff(False, [(256, 3, 200), (257, 4, 100)]))
write("probe", "big_far_ifd.tif", tiff(True, [(254, 4, 0), (256, 4, 7), (257, 3, 9)], 24,
                                       b"\0" * 16))


# --- LZW (first byte: code size and flags, second: frame size, then the sub-blocks) --------

write("lzw", "literal_8bit.bin", bytes([8, 0x0F]) + sub_blocks(lzw_literal(range(16), 8)))
write("lzw", "literal_2bit_interlaced.bin",
      bytes([0x12, 0x47]) + sub_blocks(lzw_literal([i % 4 for i in range(8 * 43)], 2)))
write("lzw", "clipped_4bit.bin",
      bytes([0x80 | 0x40 | 4, 0x89]) + sub_blocks(lzw_literal([i % 16 for i in range(10 * 22)], 4)))
write("lzw", "bad_code_size.bin", bytes([13, 3]) + sub_blocks(b"\xFF\x00\x01"))

# --- JPEG ----------------------------------------------------------------------------------
# Flat pictures coded with one-symbol Huffman tables: every DC difference is category 0 and
# every block ends at once, one bit each, so any size takes a few bytes of scan data.

def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def bits_of_zeros(count):
    """`count` zero bits padded with ones to a byte."""
    data = bytearray(b"\0" * (count // 8))
    if count % 8:
        data.append((1 << (8 - count % 8)) - 1)
    return bytes(data)


def jpeg_file(width, height, comps, progressive=False, extra=b"", scan_cut=None):
    """comps: (id, h, v). Baseline interleaved, or progressive: an interleaved DC scan, then
    one AC scan per component."""
    hmax = max(c[1] for c in comps)
    vmax = max(c[2] for c in comps)
    out = bytearray(b"\xFF\xD8") + extra
    out += segment(0xDB, b"\0" + b"\1" * 64)
    sof = struct.pack(">BHHB", 8, height, width, len(comps))
    for cid, h, v in comps:
        sof += bytes([cid, h << 4 | v, 0])
    out += segment(0xC2 if progressive else 0xC0, sof)
    one_symbol = bytes([1] + [0] * 15) + b"\0"
    out += segment(0xC4, b"\x00" + one_symbol + b"\x10" + one_symbol)
    ceil = lambda a, b: -(-a // b)
    mcus = ceil(width, 8 * hmax) * ceil(height, 8 * vmax)
    scans = []
    if len(comps) == 1:
        blocks = ceil(width, 8) * ceil(height, 8)
    else:
        blocks = mcus * sum(h * v for _, h, v in comps)
    head = bytes([len(comps)]) + b"".join(bytes([c[0], 0]) for c in comps)
    if not progressive:
        scans.append((head + b"\x00\x3F\x00", blocks * 2))
    else:
        scans.append((head + b"\x00\x00\x00", blocks))
        for cid, h, v in comps:
            cw, ch = ceil(width * h, hmax), ceil(height * v, vmax)
            scans.append((bytes([1, cid, 0]) + b"\x01\x3F\x00", ceil(cw, 8) * ceil(ch, 8)))
    for body, bit_count in scans:
        out += segment(0xDA, body) + bits_of_zeros(bit_count)
    if scan_cut is not None:
        return bytes(out[:scan_cut])
    return bytes(out) + b"\xFF\xD9"


GREY = [(1, 1, 1)]
YCC420 = [(1, 2, 2), (2, 1, 1), (3, 1, 1)]
write("jpeg", "grey_16x16.jpg", jpeg_file(16, 16, GREY))
write("jpeg", "ycc420_33x17.jpg", jpeg_file(33, 17, YCC420))
write("jpeg", "progressive_40x24.jpg", jpeg_file(40, 24, YCC420, progressive=True))
adobe = segment(0xEE, b"Adobe" + struct.pack(">HHHB", 100, 0, 0, 0))
write("jpeg", "cmyk_adobe_9x9.jpg",
      jpeg_file(9, 9, [(1, 1, 1), (2, 1, 1), (3, 1, 1), (4, 1, 1)], extra=adobe))
write("jpeg", "cut_baseline_64x64.jpg", jpeg_file(64, 64, GREY)[:-40])
write("jpeg", "huge_progressive_header.jpg",
      jpeg_file(16000, 16000, YCC420, progressive=True, scan_cut=400))
write("jpeg", "arithmetic_sof9.jpg",
      b"\xFF\xD8" + segment(0xC9, struct.pack(">BHHB", 8, 8, 8, 1) + b"\x01\x11\x00")
      + segment(0xDA, b"\x01\x01\x00\x00\x3F\x00") + b"\x00" * 8 + b"\xFF\xD9")

# --- PNG -----------------------------------------------------------------------------------

def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body)))


def png_file(width, height, depth, color, rows, interlace=0, extra=b"", cut=None):
    """rows: the filtered scanlines (filter byte first), already joined."""
    data = (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, interlace))
            + extra + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    return data[:cut] if cut else data


write("png", "rgba_4x3.png",
      png_file(4, 3, 8, 6, b"".join(b"\x01" + bytes(range(y, y + 16)) for y in range(3))))
write("png", "palette_trns_5x2.png",
      png_file(5, 2, 4, 3, b"\x00\x01\x23\x40" * 2,
               extra=chunk(b"PLTE", bytes(range(12))) + chunk(b"tRNS", b"\x00\x80")))
write("png", "grey16_3x3.png", png_file(3, 3, 16, 0, (b"\x02" + b"\x12\x34" * 3) * 3))
def adam7_rows(width, height, pixel_bytes):
    """Unfiltered rows of the seven interlace passes, each pixel a different grey."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    out = bytearray()
    for x0, y0, dx, dy in passes:
        columns = max(0, (width - x0 + dx - 1) // dx)
        rows = max(0, (height - y0 + dy - 1) // dy)
        if columns == 0:
            continue
        for y in range(rows):
            out += b"\0" + bytes((y * 31 + i) % 256 for i in range(columns * pixel_bytes))
    return bytes(out)


write("png", "interlaced_9x9.png", png_file(9, 9, 8, 2, adam7_rows(9, 9, 3), interlace=1))
write("png", "cut_32x32.png", png_file(32, 32, 8, 0, b"".join(b"\x00" + bytes(32) for _ in range(32)),
                                      cut=60))
write("png", "huge_header_tiny_data.png", png_file(16384, 16384, 8, 6, b"\x00" * 64))

# --- WebP ----------------------------------------------------------------------------------

class Bit_writer:
    """Least significant bit first, as VP8L reads."""
    def __init__(self):
        self.acc = self.n = 0
        self.out = bytearray()

    def put(self, value, bits):
        self.acc |= value << self.n
        self.n += bits
        while self.n >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.n -= 8

    def bytes(self):
        return bytes(self.out) + (bytes([self.acc]) if self.n else b"")


def riff_webp(kind, payload):
    body = kind + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body


def vp8l_flat(width, height, argb):
    """A lossless picture of one colour: five one-symbol prefix codes take no bits a pixel."""
    w = Bit_writer()
    w.put(0x2F, 8)
    w.put(width - 1, 14)
    w.put(height - 1, 14)
    w.put(1, 1)  # alpha used
    w.put(0, 3)  # version
    w.put(0, 1)  # no transform
    w.put(0, 1)  # no colour cache
    w.put(0, 1)  # no meta prefix codes
    a, r, g, b = argb
    for symbol in (g, r, b, a, 0):
        w.put(1, 1)  # simple code
        w.put(0, 1)  # one symbol
        w.put(1, 1)  # of eight bits
        w.put(symbol, 8)
    return riff_webp(b"VP8L", w.bytes())


write("webp", "lossless_flat_7x5.webp", vp8l_flat(7, 5, (200, 10, 20, 30)))
write("webp", "lossless_flat_16383x16383.webp", vp8l_flat(16383, 16383, (255, 1, 2, 3)))
write("webp", "lossy_header_only.webp",
      riff_webp(b"VP8 ", b"\x10\x02\x00\x9d\x01\x2a" + struct.pack("<HH", 640, 480) + b"\0" * 8))
write("webp", "animated_header.webp",
      riff_webp(b"VP8X", b"\x02\0\0\0" + b"\x09\0\0" + b"\x09\0\0") )

# --- BMP -----------------------------------------------------------------------------------

def bmp_file(width, height, bits, pixels, palette=b"", compression=0, masks=b"", info=40):
    offset = 14 + info + len(masks) + len(palette)
    header = struct.pack("<IiiHHIIiiII", info, width, height, 1, bits, compression, len(pixels),
                         2835, 2835, len(palette) // 4, 0)
    header += b"\0" * (info - len(header))
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + masks
            + palette + pixels)


write("bmp", "rgb24_3x2.bmp", bmp_file(3, 2, 24, (bytes(range(9)) + b"\0\0\0") * 2))
write("bmp", "pal8_top_down_4x2.bmp",
      bmp_file(4, -2, 8, bytes([0, 1, 2, 3, 3, 2, 1, 0]), palette=bytes(range(16))))
write("bmp", "rle8_5x3.bmp",
      bmp_file(5, 3, 8, b"\x05\x01\x00\x00\x03\x02\x00\x02\x01\x01\x00\x00\x00\x01",
               palette=bytes(range(12)), compression=1))
write("bmp", "bitfields32_2x2.bmp",
      bmp_file(2, 2, 32, bytes(range(16)), compression=3,
               masks=struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)))
write("bmp", "huge_header.bmp", bmp_file(30000, 30000, 24, b"\0" * 16))

# --- ICO / CUR -----------------------------------------------------------------------------

def ico_file(images, kind=1):
    """images: (width, height, data) with data a BMP without file header, or a PNG."""
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for width, height, data in images:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def ico_bmp(width, height):
    xor = bytes((x * 40) % 256 for x in range(width * height * 4))
    and_mask = b"\0" * (((width + 31) // 32 * 4) * height)
    return bmp_file(width, height * 2, 32, xor + and_mask)[14:]


write("ico", "two_sizes.ico", ico_file([(2, 2, ico_bmp(2, 2)), (4, 4, ico_bmp(4, 4))]))
write("ico", "png_inside.ico",
      ico_file([(3, 3, png_file(3, 3, 8, 6, b"".join(b"\0" + bytes(12) for _ in range(3))))]))
write("ico", "cursor.cur", ico_file([(2, 2, ico_bmp(2, 2))], kind=2))
write("ico", "count_lies.ico", struct.pack("<HHH", 0, 1, 60000) + ico_file([(2, 2, ico_bmp(2, 2))])[6:])

# --- XPM -----------------------------------------------------------------------------------

write("xpm", "two_colours.xpm", b'/* XPM */\nstatic char *x[] = {\n"4 3 2 1",\n'
      b'"a c #FF0000",\n". c None",\n"a.a.",\n".a.a",\n"aaaa"};\n')
write("xpm", "two_chars_per_pixel.xpm", b'/* XPM */\nstatic char *x[] = {\n"2 2 2 2",\n'
      b'"aa c red",\n"bb c #00ff00",\n"aabb",\n"bbaa"};\n')
write("xpm", "huge_header.xpm", b'/* XPM */\nstatic char *x[] = {\n"30000 30000 1 1",\n'
      b'"a c #000000",\n"aaaa"};\n')

# --- Metadata ------------------------------------------------------------------------------
# The EXIF block, XMP packet and colour profile in each container that carries them, and a bare
# EXIF block.

def exif_block(big, make=b"Quovex\0", orientation=6):
    """IFD0: the make, the orientation and the EXIF directory's offset; that one: the date."""
    e = ">" if big else "<"
    make_at = 8 + 2 + 3 * 12 + 4
    exif_at = make_at + len(make) + len(make) % 2
    date = b"2021:07:04 10:30:15\0"
    return ((b"MM" if big else b"II") + struct.pack(e + "HI", 42, 8)
            + struct.pack(e + "H", 3)
            + struct.pack(e + "HHII", 271, 2, len(make), make_at)
            + struct.pack(e + "HHIHH", 274, 3, 1, orientation, 0)
            + struct.pack(e + "HHII", 34665, 4, 1, exif_at)
            + struct.pack(e + "I", 0) + make + b"\0" * (len(make) % 2)
            + struct.pack(e + "H", 1)
            + struct.pack(e + "HHII", 36867, 2, len(date), exif_at + 2 + 12 + 4)
            + struct.pack(e + "I", 0) + date)


XMP = b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF/></x:xmpmeta>'
ICC = b"\0\0\0\x80" + b"lcms" + b"\0" * 8 + b"mntrRGB XYZ " + b"\0" * 12 + b"acsp" + b"\0" * 88

write("metadata", "segments.jpg", b"\xFF\xD8"
      + segment(0xE1, b"Exif\0\0" + exif_block(False))
      + segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + XMP)
      + segment(0xE2, b"ICC_PROFILE\0\x01\x02" + ICC[:64])
      + segment(0xE2, b"ICC_PROFILE\0\x02\x02" + ICC[64:]) + b"\xFF\xD9")
write("metadata", "chunks.png", png_file(
    1, 1, 8, 0, b"\x00\x80",
    extra=chunk(b"eXIf", exif_block(True)) + chunk(b"iCCP", b"ICC profile\0\0" + zlib.compress(ICC))
    + chunk(b"iTXt", b"XML:com.adobe.xmp\0\x01\0\0\0" + zlib.compress(XMP))))
webp_chunks = b"".join(kind + struct.pack("<I", len(data)) + data + b"\0" * (len(data) % 2)
                       for kind, data in [(b"VP8X", bytes([0x2C]) + b"\0" * 9), (b"ICCP", ICC),
                                          (b"EXIF", b"Exif\0\0" + exif_block(False)),
                                          (b"XMP ", XMP)])
write("metadata", "chunks.webp", b"RIFF" + struct.pack("<I", 4 + len(webp_chunks)) + b"WEBP"
      + webp_chunks)
# A TIFF's own directory: the make as text, XMP and the profile after it.
tags_at = 8 + 2 + 3 * 12 + 4
write("metadata", "tags.tif", b"II" + struct.pack("<HI", 42, 8) + struct.pack("<H", 3)
      + struct.pack("<HHII", 271, 2, 8, tags_at)
      + struct.pack("<HHII", 700, 1, len(XMP), tags_at + 8)
      + struct.pack("<HHII", 34675, 7, len(ICC), tags_at + 8 + len(XMP))
      + struct.pack("<I", 0) + b"Quovex\0\0" + XMP + ICC)
write("metadata", "block.exif", exif_block(True, b"A make of a longer name\0", 8))

# --- Menu description text -----------------------------------------------------------------

write("menu", "plain.txt", b"OPEN:&Open\tCtrl+O\r\n-\r\nSAVE,d:Save\r\nGRID,c:Grid\r\n")
write("menu", "submenus.txt", b"VIEW:View\r\n(\r\nZOOM:Zoom\r\n(\r\nIN:In\r\nOUT:Out\r\n)\r\n"
      b"FIT:Fit\r\n)\r\nEMPTY:Nothing\r\n(\r\n)\r\n)\r\nAFTER:After\n")
write("menu", "stray_markers.txt", b")\r\n(\r\nA\r\n(\r\n(\r\nB:\xc3\xa4\r\n")

# --- Settings files ------------------------------------------------------------------------

write("config", "values.conf", b"[Main]\nTitle=s:Gr\xc3\xbc\\e\\b\\\\\\n\nx=i:-5\na\\eb=i:1\n\n"
      b"[a\\bb]\nx=i:2147483647\nTitle=s:0.5\n")
write("config", "damaged.conf", b"[Main\nx=\nx=i\nTitle=q:1\n[Main]\nx=i:99999999999\nTitle=s:\\")
write("config", "crlf.conf", b"[Main]\r\nx=i:3\r\nTitle=s:t\r\n")

# --- Language files ------------------------------------------------------------------------

BOM = b"\xEF\xBB\xBF"
write("language", "two_sections.lng",
      BOM + b"[{Vistrel}]\r\nfiles=Dateien\r\nunknown=x\r\n[{Nowhere}]\r\nk=v\r\n")
write("language", "obsolete_mark.lng",
      BOM + b"loose=line\r\n[{Vistrel}] // did not used ? 2020-01-01\r\n=\r\nno equals\r\n")
write("language", "utf16.lng", b"\xFF\xFE" + "[{Vistrel}]\r\nfiles=\u00c4\r\n".encode("utf-16-le"))
