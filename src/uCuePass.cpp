#include "uConversion.h"
#include "uSubRipCueText.h"
#include "uWebVttCueText.h"
#include "uErrors.h"
#include "uMessages.h"

#include <charconv>
#include <cstring>

namespace {

// A WebVTT comment block starts with "NOTE" alone or followed by a space or a tab.
bool IsNoteLine(QByteArrayView Line)
{
    // Asked of every cue's first line: compared in place.
    return Line.size() >= 4 && std::memcmp(Line.data(), "NOTE", 4) == 0
        && (Line.size() == 4 || Line[4] == ' ' || Line[4] == '\t');
}

bool IsBlank(char C)
{
    return C == ' ' || C == '\t';
}

// Field without the spaces and tabs at either end: WebVTT allows any run of them around the
// arrow, and SubRip readers skip them too.
QByteArrayView Trimmed(QByteArrayView Field)
{
    while (!Field.isEmpty() && IsBlank(Field.front()))
        Field = Field.sliced(1);
    while (!Field.isEmpty() && IsBlank(Field.back()))
        Field.chop(1);
    return Field;
}

// A SubRip cue number: digits alone on their line.
bool IsCueNumber(QByteArrayView Line)
{
    Line = Trimmed(Line);
    if (Line.isEmpty())
        return false;
    for (char C : Line)
        if (C < '0' || C > '9')
            return false;
    return true;
}

// A trimmed Field without the spaces inside it, copied into Buffer if it holds any.
QByteArrayView WithoutSpaces(QByteArrayView Field, QByteArray &Buffer)
{
    if (!std::memchr(Field.data(), ' ', size_t(Field.size())))
        return Field;
    Buffer.resize(0);
    for (char C : Field)
        if (C != ' ')
            Buffer.append(C);
    return Buffer;
}

} // namespace

// Until the pass holds to how the text is read, it starts again, over an empty output.
void TConversion::Analyse(TNewFile &Output)
{
    AddMessage(SAnalysing);
    while (!(FSourceSubtitleFileFormat == sffSrt ? RunCuePass<TSubRipCueText>(Output)
                                                 : RunCuePass<TWebVttCueText>(Output))) {
        FSource.StartAgain();
        Output.Clear();
    }
    AddMessage(SAnalysingDone);
}

// The cue pass: everything before the first timing line is header; cue numbers and identifiers
// (a line that starts a block and is followed by a timing line) are dropped, cues renumbered
// from 1, timing lines rewritten, text copied as it is, and never two empty lines in a row.
// A line right before a timing line that continues a cue stays in it, as browsers keep it (in
// SubRip, a number there is the next cue's). SubRip readers take a blank line followed by text as
// part of the cue, where WebVTT would end the cue there: in a WebVTT output that blank line is
// left out. False when the source turns out not to be the UTF-8 it was taken for.
template<class TSourceCueText> bool TConversion::RunCuePass(TNewFile &Output)
{
    const TFormatTraits &Source = SourceFormat();
    const TFormatTraits &Target = TargetFormat();
    FDest.Begin(Output, FReading->OutputMark(), FReading->OutputFromCodePage(),
                Target.PlacedByTimingLine);
    if (Target.Header) {
        FDest.Add(Target.Header);
        FDest.Add({});
    }
    QByteArray Field;
    FTimeErrors = {};
    TSourceCueText CueText;
    if (const TAnsiCodePage *CodePage = FReading->CueTextCodePage())
        CueText.ReadInCodePage(*CodePage);
    QByteArray Translated;
    qsizetype CueCount = 0;
    bool InComment = false;
    bool PreviousIsEmpty = false;
    bool BlankPending = false; // in SubRip, until the next line tells whether it ends a cue
    while (FSource.Advance()) {
        // Once a field is malformed nothing is written: the rest is only read for the others.
        if (!FTimeErrors.Any() && FReading->MustStartAgain(FSource, false))
            return false;
        const QByteArrayView Line = FSource.Line();
        const qsizetype Arrow = FSource.Arrow();
        const bool NextIsTiming = FSource.NextArrow() >= 0;
        if (FTimeErrors.Any()) {
            if (Arrow >= 0)
                AddCue(FSource.LineIndex(), Line, Arrow, ++CueCount, Field);
        } else if (Arrow >= 0) {
            CueText.BeginCue(Line.sliced(Arrow + 3));
            AddCue(FSource.LineIndex(), Line, Arrow, ++CueCount, Field);
            FDest.PlaceCue(CueText.TakePlace());
            InComment = false;
            BlankPending = false;
        } else if (CueCount == 0 || (InComment && !Line.isEmpty())) {
            // header, or a comment
        } else if (Line.isEmpty()) {
            InComment = false;
            if (Source.EmptyLineEndsCue)
                AddSeparatingEmptyLine();
            else
                BlankPending = true;
        } else if (Source.HasNotes && PreviousIsEmpty && IsNoteLine(Line)) {
            InComment = true;
        } else if (!NextIsTiming || (!PreviousIsEmpty && (Source.HasNotes || !IsCueNumber(Line)))) {
            // Before a timing line, SubRip readers take a number for the next cue's, even
            // without an empty line before it; browsers keep any line in the cue it ends.
            BlankPending = false;
            if (CueText.TakeAsItIs(Line)) {
                FDest.Add(Line);
            } else {
                const bool Written = CueText.Translate(
                    Line, Translated, NextIsTiming || FSource.NextLine().isEmpty());
                FDest.PlaceCue(CueText.TakePlace());
                if (CueText.DecodedBeyondAscii())
                    FReading->DecodedBeyondAscii(FSource);
                if (!Written)
                    continue; // left out, as if it were not there
                FDest.Add(Translated);
            }
        }
        PreviousIsEmpty = Line.isEmpty();
    }
    if (FTimeErrors.Any()) {
        if (FTimeErrors.Uncounted() > 0)
            AddMessage(SMoreTimeErrors.arg(FTimeErrors.Uncounted()));
        Abort();
    }
    if (BlankPending)
        AddSeparatingEmptyLine();
    if (FReading->MustStartAgain(FSource, true))
        return false;
    // Nothing of the source would reach the output.
    if (CueCount == 0) {
        AddMessage(QString());
        AddMessage(SNoTimingLine);
        Abort();
    }
    FDest.Flush();
    return true;
}

void TConversion::AddCue(qsizetype LineIndex, QByteArrayView Line, qsizetype At,
                         qsizetype CueNumber, QByteArray &Field)
{
    // A field in the full form is read in place; any other goes through GetCorrectTime's steps.
    // Each is copied whole, over the end of the one before: a copy of a fixed size costs no call.
    char Timing[2 * TTimeText::Capacity + 5];
    qsizetype Length = 0;
    auto Put = [&](QByteArrayView Text, qint32 FieldNumber) {
        const QByteArrayView Bare = Trimmed(Text);
        if (CopyFullForm(Bare, Separators(), Timing + Length)) {
            Length += 12;
            return true;
        }
        const std::optional<TTimeText> Time
            = GetCorrectTime(LineIndex, WithoutSpaces(Bare, Field), FieldNumber);
        if (Time) {
            std::memcpy(Timing + Length, Time->Data(), TTimeText::Capacity);
            Length += Time->Size();
        }
        return Time.has_value();
    };
    // Both fields are read, so that each malformed one is reported.
    const bool StartRead = Put(Line.first(At), 1);
    std::memcpy(Timing + Length, " --> ", 5);
    Length += 5;
    const bool EndRead = Put(Line.sliced(At + 3), 2);
    if (!StartRead || !EndRead || FTimeErrors.Any())
        return;
    AddSeparatingEmptyLine();
    char Number[24];
    // Its place, and none other of its settings, the cue pass adds once its reader knows it.
    FDest.AddCueStart(
        QByteArrayView(Number, std::to_chars(Number, Number + sizeof Number, CueNumber).ptr),
        QByteArrayView(Timing, Length));
}

void TConversion::AddSeparatingEmptyLine()
{
    if (!FDest.IsEmpty() && !FDest.LastIsEmpty())
        FDest.Add({});
}

std::optional<TTimeText> TConversion::GetCorrectTime(qsizetype LineIndex, QByteArrayView TimeText,
                                                     qint32 FieldNumber)
{
    if (FieldNumber != 1 && FieldNumber != 2)
        throw Exception(SFieldNumberInvalid + QString::number(FieldNumber));
    const TTimeField Field = ReadTimeField(TimeText, Separators());
    if (Field.Fault != tfNone) {
        ReportTimeError(LineIndex, Field.Fault, FieldNumber);
        return std::nullopt;
    }
    return Field.Text;
}

void TConversion::ReportTimeError(qsizetype LineIndex, TTimeFault Fault, qint32 FieldNumber)
{
    const QString &Detail = Fault == tfMilliseconds ? SMillisecondsWrong
        : Fault == tfSeconds                        ? SSecondsWrong
        : Fault == tfMinutes                        ? SMinutesWrong
                                                    : SHoursWrong;
    const QString Line = FReading->ToString(FSource.LineAt(LineIndex));
    const QString Field = (FieldNumber == 1 ? SFirstField : SSecondField) + STimeField + Line;
    switch (FTimeErrors.Add()) {
    case TTimeErrors::trFull:
        AddMessage(QString());
        AddMessage(SLineNotConform.arg(LineIndex + 1).arg(SourceFormat().DisplayName));
        AddMessage(QString());
        AddMessage(Detail + Field);
        if (Fault == tfHours) {
            AddMessage(QString());
            AddMessage(Line);
        }
        break;
    case TTimeErrors::trFirstLine:
        AddMessage(QString());
        [[fallthrough]];
    case TTimeErrors::trLine:
        AddMessage(SFurtherTimeError.arg(LineIndex + 1)
                       .arg(Detail.front().toLower() + Detail.sliced(1) + Field));
        break;
    case TTimeErrors::trUncounted:
        break;
    }
}
