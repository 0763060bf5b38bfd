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
# Subtitles in another script's code page, which a Western system (1252) reads in their own.
others = {
    "cp1251": ("Я не знаю, что сказать.", "Где ты был всю ночь?", "Мы тебя искали везде!"),
    "cp1253": ("Δεν ξέρω τι να πω.", "Πού ήσουν όλη τη νύχτα;", "Σε ψάχναμε παντού!"),
    "cp1255": ("אני לא יודע מה להגיד.", "איפה היית כל הלילה?", "חיפשנו אותך בכל מקום!"),
    "cp1256": ("لا أعرف ماذا أقول.", "أين كنت طوال الليل؟", "بحثنا عنك في كل مكان!"),
    "cp932": ("何と言えばいいかわからない。", "一晩中どこにいたの？", "みんなで探したんだよ！"),
    "gbk": ("我不知道该说什么。", "你整晚都去哪儿了？", "我们到处找你！"),
}
for codec, sentences in others.items():
    def written(separator):
        return "".join(f"{i + 1}\r\n00:00:0{i}{separator}000 --> 00:00:0{i}{separator}900\r\n"
                       f"{s}\r\n\r\n" for i, s in enumerate(sentences))
    cues = written(",")
    text = "WEBVTT\r\n\r\n" + written(".")
    variants[codec.replace("gbk", "cp936")] = (cues.encode(codec),
                                               b"\xef\xbb\xbf" + text.encode("utf-8"))
for name, (source, expected) in variants.items():
    open(f"encoding-{name}.srt", "wb").write(source)
    open(f"encoding-{name}.expected.vtt", "wb").write(expected)
