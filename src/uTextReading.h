#pragma once

#include "uSourceText.h"

#include <QByteArrayView>
#include <QString>

class TAnsiCodePage;

// Why text without a byte-order mark is read in the code page it is read in.
enum TCodePageChoice { cpcSystem, cpcForced, cpcGuessed };

// How the text of a run's source is read, decided at the start of the run and asked by the cue
// pass: its mark; the code page of text without one, and why; whether that text is still taken
// for UTF-8; what the output's bytes are then; and when the pass must start again. The source's
// lines, the cue text and the output take the code page from here.
//
// Text without a mark is taken for UTF-8, and its bytes copied as they are, until one of them is
// not; then the pass starts again with the text read in the code page: turned into UTF-8 for
// WebVTT, which is UTF-8 by definition, and the decoded references of WebVTT written in the code
// page for SubRip, so that an output holds one encoding. A source with a mark may hold any
// character, and only UTF-8 keeps them all: it gives UTF-8 with a mark.
class TTextReading
{
public:
    // For a source that starts with Mark, converted into a format that is UTF-8 only or not; text
    // without a mark is in the system's code page until told otherwise.
    TTextReading(TTextMark Mark, bool TargetUtf8Only);

    TTextMark Mark() const { return FMark; }
    // Text without a mark is in CodePage, for this reason.
    void ReadIn(uint CodePage, TCodePageChoice Choice);
    uint CodePage() const { return FCodePage; }
    TCodePageChoice Choice() const { return FChoice; }
    // The source's bytes as text.
    QString ToString(QByteArrayView Bytes) const;

    // Whether text without a mark must be checked as it is read, from its start: a WebVTT output
    // must be UTF-8, and in a double-byte code page a lead byte may hide a "<" or a "&".
    bool ChecksAsRead() const;
    // Text without a mark, UTF-8 as far as it is read: copied as it is.
    bool TakenForUtf8() const { return FMark == tmNone && FTakenForUtf8; }
    // The code page's tables that the cue text is read in, or none for UTF-8.
    const TAnsiCodePage *CueTextCodePage() const;
    // Whether the output starts with a UTF-8 mark, and the tables its 8-bit text is turned into
    // UTF-8 through (none: its bytes are kept).
    bool OutputMark() const { return FMark != tmNone || OutputFromCodePage(); }
    const TAnsiCodePage *OutputFromCodePage() const;

    // The cue text decoded a character beyond ASCII: right only if the text around it is UTF-8,
    // which Source checks from here on.
    void DecodedBeyondAscii(TSourceText &Source);
    // Whether the pass must start again, as far as Source is read (AtEnd: all of it): text taken
    // for UTF-8 that is not is read in the code page from then on.
    bool MustStartAgain(TSourceText &Source, bool AtEnd)
    {
        // Asked after every line: what most lines need to know, inline.
        return TakenForUtf8() && (AtEnd || !Source.IsUtf8()) && StartsAgain(Source, AtEnd);
    }

private:
    bool StartsAgain(TSourceText &Source, bool AtEnd);

    TTextMark FMark;
    bool FTargetUtf8Only;
    uint FCodePage;
    TCodePageChoice FChoice = cpcSystem;
    bool FTakenForUtf8 = true;
    bool FDecodedBeyondAscii = false; // in this pass
};
