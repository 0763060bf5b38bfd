#!/usr/bin/env python3
"""Writes the encoding fixtures: one SubRip source per encoding variant, and the WebVTT file
each must give. Run from this folder; the outputs are committed."""

cues = "1\r\n00:00:01,000 --> 00:00:02,000\r\nDéjà vu… « ça » – 100 €\r\n"
text = "WEBVTT\r\n\r\n" + cues.replace(",", ".")
variants = {
    # name: (source bytes, expected output bytes)
    "utf8": (cues.encode("utf-8"), text.encode("utf-8")),
    "utf8-bom": (b"\xef\xbb\xbf" + cues.encode("utf-8"), b"\xef\xbb\xbf" + text.encode("utf-8")),
    "utf16le": (b"\xff\xfe" + cues.encode("utf-16-le"), b"\xef\xbb\xbf" + text.encode("utf-8")),
    "utf16be": (b"\xfe\xff" + cues.encode("utf-16-be"), b"\xef\xbb\xbf" + text.encode("utf-8")),
    "utf32le": (b"\xff\xfe\0\0" + cues.encode("utf-32-le"), b"\xef\xbb\xbf" + text.encode("utf-8")),
    "utf32be": (b"\0\0\xfe\xff" + cues.encode("utf-32-be"), b"\xef\xbb\xbf" + text.encode("utf-8")),
    "cp1252": (cues.encode("cp1252"), b"\xef\xbb\xbf" + text.encode("utf-8")),
}
for name, (source, expected) in variants.items():
    open(f"encoding-{name}.srt", "wb").write(source)
    open(f"encoding-{name}.expected.vtt", "wb").write(expected)
