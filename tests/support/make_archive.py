#!/usr/bin/env python3
"""Writes test archives: ZIP (with or without the UTF-8 name flag) and stored RAR4 / RAR5.

Usage: make_archive.py FORMAT OUT ENTRY...
FORMAT is zip, zipstream (a ZIP written as a stream: every entry's sizes follow its data),
rar4 or rar5. Each ENTRY is NAME=TEXT (a file), NAME/ (a folder),
NAME@gbk=TEXT (zip only: the name stored in GBK without the UTF-8 flag),
NAME@utf8=TEXT (zip only: the name stored in UTF-8 without the UTF-8 flag),
NAME@file=PATH (a file with the bytes of PATH), NAME->TARGET (zip only: a symbolic link) or
NAME=>TARGET (rar5 only: a hard link to the earlier entry TARGET).
The RAR writers follow the published format notes (RAR 4.x technote, RAR 5.0 archive format);
they only store, which is all a reader needs to be tested against.
"""
import struct
import sys
import time
import zipfile
import zlib


def parse(entry):
    if "=>" in entry and entry.index("=>") <= entry.index("="):
        name, target = entry.split("=>", 1)
        return ("hardlink", name, target.encode())
    if "->" in entry and ("=" not in entry or entry.index("->") < entry.index("=")):
        name, target = entry.split("->", 1)
        return ("link", name, target.encode())
    if entry.endswith("/"):
        return ("dir", entry, b"")
    name, text = entry.split("=", 1)
    for kind in ("gbk", "utf8"):
        if name.endswith("@" + kind):
            return (kind, name[: -len(kind) - 1], text.encode())
    if name.endswith("@file"):
        with open(text, "rb") as source:
            return ("file", name[:-5], source.read())
    return ("file", name, text.encode())


class UnflaggedInfo(zipfile.ZipInfo):
    """A name stored in the given encoding without the UTF-8 flag."""

    def __init__(self, name, encoding):
        super().__init__(name)
        self.encoding = encoding

    def _encodeFilenameFlags(self):
        return self.filename.encode(self.encoding), self.flag_bits & ~0x800


class Unseekable:
    """A file zipfile cannot seek in, so it writes data descriptors."""

    def __init__(self, file):
        self.file = file

    def write(self, data):
        return self.file.write(data)

    def flush(self):
        self.file.flush()


def write_zipstream(out, entries):
    with open(out, "wb") as file:
        write_zip(Unseekable(file), entries)


def write_zip(out, entries):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for kind, name, data in entries:
            unflagged = kind in ("gbk", "utf8")
            info = UnflaggedInfo(name, kind) if unflagged else zipfile.ZipInfo(name)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            if kind == "dir":
                info.external_attr = (0o40755 << 16) | 0x10
            elif kind == "link":
                info.external_attr = 0o120777 << 16
            else:
                info.external_attr = 0o100640 << 16
            z.writestr(info, data)


def dos_time(t):
    tm = time.localtime(t)
    return ((tm.tm_year - 1980) << 25 | tm.tm_mon << 21 | tm.tm_mday << 16
            | tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec // 2)


def rar4_block(head_type, flags, body, data=b""):
    size = 7 + len(body)
    without_crc = struct.pack("<BHH", head_type, flags, size) + body
    crc = zlib.crc32(without_crc) & 0xFFFF
    return struct.pack("<H", crc) + without_crc + data


def write_rar4(out, entries):
    blob = b"Rar!\x1a\x07\x00" + rar4_block(0x73, 0, b"\x00" * 6)
    for kind, name, data in entries:
        folder = kind == "dir"
        raw = name.rstrip("/").replace("/", "\\").encode("utf-8")
        flags = 0x8000 | (0x00E0 if folder else 0)
        if any(b > 127 for b in raw):
            # Unicode flag without the zero byte that starts the packed form: the whole name
            # field is UTF-8.
            flags |= 0x0200
        attr = 0x10 if folder else 0x20
        body = struct.pack("<IIBIIBBHI", len(data), len(data), 2, zlib.crc32(data),
                           dos_time(time.time()), 20, 0x30, len(raw), attr) + raw
        blob += rar4_block(0x74, flags, body, data)
    blob += rar4_block(0x7B, 0x4000, b"")
    open(out, "wb").write(blob)


def vint(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def rar5_block(fields, data=b""):
    header = vint(len(fields)) + fields
    return struct.pack("<I", zlib.crc32(header)) + header + data


def write_rar5(out, entries):
    blob = b"Rar!\x1a\x07\x01\x00" + rar5_block(vint(1) + vint(0) + vint(0))
    for kind, name, data in entries:
        folder = kind == "dir"
        raw = name.rstrip("/").encode("utf-8")
        extra = b""
        if kind == "hardlink":
            # File system redirection record (type 5), redirection type 4: hard link.
            record = vint(5) + vint(4) + vint(0) + vint(len(data)) + data
            extra, data = vint(len(record)) + record, b""
        file_flags = (0x1 if folder else 0) | 0x2 | 0x4
        header_flags = 0x2 | (0x1 if extra else 0)
        fields = (vint(2) + vint(header_flags) + (vint(len(extra)) if extra else b"")
                  + vint(len(data)) + vint(file_flags) + vint(len(data))
                  + vint(0x10 if folder else 0x20) + struct.pack("<I", int(time.time()))
                  + struct.pack("<I", zlib.crc32(data)) + vint(0) + vint(0)
                  + vint(len(raw)) + raw + extra)
        blob += rar5_block(fields, data)
    blob += rar5_block(vint(5) + vint(0) + vint(0))
    open(out, "wb").write(blob)


def main():
    fmt, out, *raw_entries = sys.argv[1:]
    entries = [parse(e) for e in raw_entries]
    {"zip": write_zip, "zipstream": write_zipstream, "rar4": write_rar4, "rar5": write_rar5}[fmt](out, entries)


if __name__ == "__main__":
    main()
