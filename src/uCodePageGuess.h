#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// How much of the start of a text the guess is given.
inline constexpr qsizetype GuessedFromFirst = 64 << 10;

// The code page that Start, the start of a text without a mark, is plainly written in when it is
// not UTF-8 and that is another script than SystemCodePage's: Cyrillic, Greek, Hebrew, Arabic,
// Thai, Japanese, Chinese, Korean, the Latin of Western Europe on a system of another script, and
// Central European or Turkish where nothing else could have written the bytes. 0 when in doubt:
// a Western text on a Western system, whatever its length, is never read otherwise.
uint GuessCodePage(QByteArrayView Start, uint SystemCodePage);

// The code page a user names: "1251", "cp1251" or "windows-1251", in any case.
std::optional<uint> CodePageNamed(QStringView Name);
