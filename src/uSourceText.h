#pragma once

#include "uFileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What the bytes of the text are: the 8-bit code page (no byte-order mark) or UTF-8 (a UTF-8 mark;
// UTF-16 and UTF-32 are turned into UTF-8 as they are read).
enum TTextEncoding { teAnsi, teUtf8 };

// The byte-order mark a source starts with.
enum TTextMark { tmNone, tmUtf8, tmUtf16LE, tmUtf16BE, tmUtf32LE, tmUtf32BE };

// The source of a run, read in blocks and never held whole: a first pass learns what its text is,
// then its lines come one by one, each with the one after it. Lines end at CR LF, lone CR and
// lone LF; a break at the very end opens no other line.
class TSourceText
{
public:
    // Opens a regular file; raises EFOpenError with the reason.
    void Open(const QString &FileName);
    // Takes standard input, read to its end into an anonymous file, so that it can be read
    // twice; raises EFOpenError naming DisplayName.
    void OpenStandardInput(const QString &DisplayName);
    // Closes the file; the lines held stay.
    void Close() { FFile = {}; }

    // Reads the byte-order mark (UTF-8, UTF-32 little-endian, UTF-16 little-endian, whose mark
    // starts UTF-32's, UTF-16 big-endian, UTF-32 big-endian, in this order), and returns it.
    // After a UTF-8 mark, a first pass through the whole text finds whether it is valid UTF-8.
    TTextMark Examine();
    TTextEncoding Encoding() const { return FMark == tmNone ? teAnsi : teUtf8; }
    // After a UTF-8 mark: the file offset of the first invalid sequence, or -1.
    qsizetype InvalidUtf8Offset() const { return FMark == tmUtf8 ? FInvalidUtf8 : -1; }
    // Whether the text, checked, is valid UTF-8 as far as it is read.
    bool IsUtf8() const { return FInvalidUtf8 < 0; }
    // Checks text without a mark as it is read from the current line on.
    void CheckUtf8FromHere();
    // Whether the whole text is valid UTF-8, what was not checked as it was read checked now; back
    // before the first line then.
    bool IsUtf8Throughout();
    // Back before the first line, without checking the text again.
    void StartAgain();
    // The first Size bytes of the text, after the mark.
    QByteArray Sample(qsizetype Size) const;
    // Checks text without a mark as it is read, from the start.
    void CheckUtf8AsRead() { FCheckUtf8 = FCheckedAsRead = FMark == tmNone; }

    // Moves to the next line, the first one at first; false past the last. Line() holds until the
    // next call.
    bool Advance();
    QByteArrayView Line() const { return View(FLine); }
    QByteArrayView NextLine() const { return View(FNext); }
    // Where the first arrow "-->" of the line, or of the line after it, starts, or -1: found with
    // the line's end.
    qsizetype Arrow() const { return FLine.Arrow; }
    qsizetype NextArrow() const { return FNext.Arrow; }
    qsizetype LineIndex() const { return FLineIndex; }
    // The line at Index; Index is the current line or the next one (EListError else).
    QByteArrayView LineAt(qsizetype Index) const;

private:
    struct TSpan
    {
        qsizetype Start = 0, End = 0;
        qsizetype Arrow = -1; // from Start
        bool Valid = false;
    };
    QByteArrayView View(const TSpan &Span) const
    {
        return Span.Valid ? QByteArrayView(FBuffer.constData() + Span.Start, Span.End - Span.Start)
                          : QByteArrayView();
    }
    void Rewind();
    void CheckRead();
    TSpan ReadLine();
    bool Fill();

    TSourceFile FFile;
    TTextMark FMark = tmNone;
    qsizetype FTextStart = 0; // after the mark
    qsizetype FInvalidUtf8 = -1;
    bool FCheckUtf8 = false;
    bool FCheckedAsRead = false; // from the start
    qint64 FCheckedFrom = -1; // the file offset from which it is, or -1

    QByteArray FBuffer; // text read and still needed: the current line, the next one, the rest
    qsizetype FScan = 0; // where the next line starts
    qsizetype FSearch = 0; // where the search for its end goes on
    qsizetype FChecked = 0; // where the UTF-8 check goes on
    qsizetype FOffset = 0; // in the file, of what Fill() reads next
    QByteArray FCarry; // UTF-16 or UTF-32 bytes that did not make a whole character yet
    bool FEnd = false;
    qsizetype FArrow = -1; // in the buffer, of the line being read
    TSpan FLine, FNext;
    qsizetype FLineIndex = -1;
};
