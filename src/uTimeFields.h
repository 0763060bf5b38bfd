#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstring>

// A normalised time field: hours of two digits or more, MM:SS, the target's decimal separator,
// three-digit milliseconds.
class TTimeText
{
public:
    static constexpr qsizetype Capacity = 20; // the hours of a 32-bit count in ten digits
    const char *Data() const { return FBytes.data(); }
    char *Data() { return FBytes.data(); }
    qsizetype Size() const { return FSize; }
    QByteArrayView View() const { return {FBytes.data(), FSize}; }
    void Resize(qsizetype Size) { FSize = Size; }

private:
    std::array<char, Capacity> FBytes;
    qsizetype FSize = 0;
};

// The separators of a conversion's time fields: before the source's milliseconds, and before the
// target's.
struct TTimeSeparators
{
    char Source;
    char Target;
};

// What is wrong with a malformed time field: the first part found wrong, read from the end.
enum TTimeFault { tfNone, tfMilliseconds, tfSeconds, tfMinutes, tfHours };

// A time field read: its full form, or what is wrong with it.
struct TTimeField
{
    TTimeText Text;
    TTimeFault Fault = tfNone;
};

// Field without the spaces and tabs at either end: WebVTT allows any run of them around the
// arrow, and SubRip readers skip them too. Asked of every line: inline.
inline QByteArrayView Trimmed(QByteArrayView Field)
{
    auto IsBlank = [](char C) { return C == ' ' || C == '\t'; };
    while (!Field.isEmpty() && IsBlank(Field.front()))
        Field = Field.sliced(1);
    while (!Field.isEmpty() && IsBlank(Field.back()))
        Field.chop(1);
    return Field;
}

// A trimmed Field without the spaces inside it, copied into Buffer if it holds any: what
// ReadTimeField is given.
inline QByteArrayView WithoutSpaces(QByteArrayView Field, QByteArray &Buffer)
{
    if (!std::memchr(Field.data(), ' ', size_t(Field.size())))
        return Field;
    Buffer.resize(0);
    for (char C : Field)
        if (C != ' ')
            Buffer.append(C);
    return Buffer;
}

// Reads a time field, its blanks already removed, backwards from its decimal separator:
// milliseconds after it (one to three digits, and no fourth), then seconds and minutes of one or
// two digits, and optional hours of one digit or more, separated by colons. After the end field's
// milliseconds may follow anything but a digit (cue settings, coordinates); after the start
// field's, nothing: it ends at the arrow.
TTimeField ReadTimeField(QByteArrayView Field, TTimeSeparators Separators, bool Start);

// The full form HH:MM:SS.mmm, by far the most common, read in place: its twelve bytes written at
// Out with the target's separator, and true; false, with nothing written, for any other form.
// What may follow it, ReadTimeField leaves too. Asked of every field: inline.
inline bool CopyFullForm(QByteArrayView Field, TTimeSeparators Separators, bool Start, char *Out)
{
    auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    if (Field.size() < 12 || Field[2] != ':' || Field[5] != ':' || Field[8] != Separators.Source)
        return false;
    if (Field.size() > 12 && (Start || IsDigit(Field[12])))
        return false;
    for (int I : {0, 1, 3, 4, 6, 7, 9, 10, 11})
        if (!IsDigit(Field[I]))
            return false;
    if (Field[3] > '5' || Field[6] > '5')
        return false;
    std::memcpy(Out, Field.data(), 12);
    Out[8] = Separators.Target;
    return true;
}

// What the writer of a malformed time field got wrong, where it is plain.
enum TTimeCause {
    tcUnknown,
    tcMissing, // no field at all
    tcOtherSeparator, // the other format's separator before the milliseconds
    tcColon, // a colon before SubRip's milliseconds
    tcSign, // a sign before the time
    tcOver59Seconds, // seconds of 60 to 99
    tcOver59Minutes,
    tcMoreDigits, // more than three digits of milliseconds
    tcAfterStart // a character other than a blank between the start field and the arrow
};

// A malformed time field as the players that forgive most read it, and what is wrong with it.
struct TTimeRepair
{
    TTimeCause Cause = tcUnknown;
    qint64 Value = 0; // of the seconds or the minutes over 59
    bool Readable = false;
    qint64 Milliseconds = 0; // the time meant, below zero for a time with a "-"
};

// Reads a malformed field, its blanks already removed, as its writer meant it: the other
// format's separator before the milliseconds, or in SubRip a colon; seconds and minutes up to
// 99, carried into the next unit; a sign; more than three digits of milliseconds, rounded to the
// millisecond. Anything else is not read.
TTimeRepair ReadAsPlayers(QByteArrayView Field, TTimeSeparators Separators, bool Start);

// A time of 0 or more milliseconds in the full form, with Separator.
TTimeText FullForm(qint64 Milliseconds, char Separator);

// The malformed time fields of one pass: the first one is reported in full, each later one in a
// line, up to a cap, then how many more there were; so that a file with many is mended in one go.
class TTimeErrors
{
public:
    enum TReport { trFull, trFirstLine, trLine, trUncounted };

    // Counts one more, and tells how it is reported.
    TReport Add()
    {
        ++FCount;
        return FCount == 1           ? trFull
            : FCount == 2            ? trFirstLine
            : FCount - 1 <= MaxLines ? trLine
                                     : trUncounted;
    }
    bool Any() const { return FCount > 0; }
    // Those found beyond the lines' cap.
    qsizetype Uncounted() const { return qMax<qsizetype>(0, FCount - 1 - MaxLines); }

private:
    static constexpr qsizetype MaxLines = 20;
    qsizetype FCount = 0;
};
