#pragma once

#include <QByteArrayView>
#include <array>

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

// Reads a time field, its blanks already removed, backwards from its decimal separator:
// milliseconds after it (the digits up to three, whatever follows them), then seconds and minutes
// of one or two digits, and optional hours of one digit or more, separated by colons.
TTimeField ReadTimeField(QByteArrayView Field, TTimeSeparators Separators);

// The full form HH:MM:SS.mmm, by far the most common, read in place: its twelve bytes written at
// Out with the target's separator, and true; false, with nothing written, for any other form.
// What may follow it, ReadTimeField leaves too.
bool CopyFullForm(QByteArrayView Field, TTimeSeparators Separators, char *Out);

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
