#!/usr/bin/env python3
"""Turns an X window dump (xwd) into a PNG, with nothing but the Python standard library.

    xwd -root -silent -display :N | scripts/xwd-to-png.py shot.png

Pixel positions in the PNG are screen positions, so they can be given to xdotool as they are.
Xvfb at depth 24 dumps 3 bytes a pixel (bits_per_pixel 24) in lines padded to 4 bytes a pixel;
reading 4 bytes a pixel squeezes the picture to three quarters of its width, and the greys of
the window hardly show it. The pixel size is therefore taken from the dump's header.

`xwd -root` can leave a dialog that stands over the main window as a black box even though the
dialog is painted on the screen (`xwd -id` of the dialog shows it). Xvfb's own screen memory is
the picture to trust; started with `-fbdir DIR` it keeps it as an xwd file that this script reads:

    xvfb-run -a -s '-screen 0 1400x1000x24 -fbdir /tmp/fb' ...
    scripts/xwd-to-png.py shot.png < /tmp/fb/Xvfb_screen0
"""
import struct
import sys
import zlib


def read_xwd(data):
    header_size = struct.unpack(">I", data[:4])[0]
    fields = struct.unpack(">25I", data[:100])
    width, height = fields[4], fields[5]
    byte_order = fields[7]  # 0 least significant byte first
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"xwd-to-png: {bits_per_pixel} bits a pixel are not handled")
    pixel_bytes = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [(mask, shift(mask)) for mask in (red_mask, green_mask, blue_mask)]
    start = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * pixel_bytes]
        row = bytearray(b"\x00")
        for x in range(width):
            pixel = int.from_bytes(line[x * pixel_bytes:(x + 1) * pixel_bytes], order)
            row += bytes(((pixel & mask) >> s) & 0xFF for mask, s in shifts)
        rows.append(bytes(row))
    return width, height, b"".join(rows)


def write_png(path, width, height, raw):
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload +
                struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: xwd -root -silent -display :N | xwd-to-png.py OUT.png")
    write_png(sys.argv[1], *read_xwd(sys.stdin.buffer.read()))
