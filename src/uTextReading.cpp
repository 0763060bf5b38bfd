/*
 * Answers how a source's bytes are read and written from its mark, its code page, the target
 * format and whether unmarked text still passes for UTF-8. StartsAgain() clears that last flag,
 * which brings the code page tables into use; nothing sets it again, so a pass starts again at
 * most once.
 */
#include "uTextReading.h"
#include "uEncoding.h"
#include "uFileSystem.h"

TTextReading::TTextReading(TTextMark Mark, bool TargetUtf8Only)
    : FMark(Mark), FTargetUtf8Only(TargetUtf8Only), FCodePage(SystemCodePage())
{
}

void TTextReading::ReadIn(uint CodePage, TCodePageChoice Choice)
{
    FCodePage = CodePage;
    FChoice = Choice;
}

QString TTextReading::ToString(QByteArrayView Bytes) const
{
    return FMark != tmNone ? QString::fromUtf8(Bytes) : CodePageTables(FCodePage).ToString(Bytes);
}

bool TTextReading::ChecksAsRead() const
{
    return FMark == tmNone && (FTargetUtf8Only || IsDoubleByteCodePage(FCodePage));
}

// Its tables are built only where the text is read in it: most files are UTF-8.
const TAnsiCodePage *TTextReading::CueTextCodePage() const
{
    return FMark == tmNone && !FTakenForUtf8 ? &CodePageTables(FCodePage) : nullptr;
}

const TAnsiCodePage *TTextReading::OutputFromCodePage() const
{
    return FTargetUtf8Only ? CueTextCodePage() : nullptr;
}

void TTextReading::DecodedBeyondAscii(TSourceText &Source)
{
    if (!TakenForUtf8())
        return;
    FDecodedBeyondAscii = true;
    Source.CheckUtf8FromHere();
}

bool TTextReading::StartsAgain(TSourceText &Source, bool AtEnd)
{
    // IsUtf8Throughout() moves the source back before its first line, so it is asked last, and
    // only at the end of a pass that decoded such a character.
    if (Source.IsUtf8() && !(AtEnd && FDecodedBeyondAscii && !Source.IsUtf8Throughout()))
        return false;
    FTakenForUtf8 = false;
    FDecodedBeyondAscii = false;
    return true;
}
