#!/usr/bin/env python3
"""Writes the small seed files of tests/fuzz_seeds/ (gif, pcx, probe). Deterministic."""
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
