#include "uConversion.h"
#include "uSubRipCueText.h"
#include "uWebVttCueText.h"
#include "uErrors.h"
#include "uMessages.h"

#include <charconv>
#include <cstring>
#include <tuple>

namespace {

// A WebVTT comment block starts with "NOTE" alone or followed by a space or a tab.
bool IsNoteLine(QByteArrayView Line)
{
    // Asked of every cue's first line: compared in place.
    return Line.size() >= 4 && std::memcmp(Line.data(), "NOTE", 4) == 0
        && (Line.size() == 4 || Line[4] == ' ' || Line[4] == '\t');
}

// The format a subtitle file without timing lines is written in, by its first line: MicroDVD's
// frames in braces, "{0}{25}Hello", or MPL2's tenths of a second in brackets, "[0][6]Hello".
QString OtherFormatOf(QByteArrayView Line)
{
    for (const auto &[Open, Close, Name] :
         {std::tuple {'{', '}', "MicroDVD"}, std::tuple {'[', ']', "MPL2"}}) {
        qsizetype At = 0;
        bool Shaped = true;
        for (int Count = 0; Shaped && Count < 2; ++Count) {
            Shaped = At < Line.size() && Line[At++] == Open;
            // The first holds a number; the second may be empty, the end left to the player.
            const qsizetype Digits = At;
            while (At < Line.size() && Line[At] >= '0' && Line[At] <= '9')
                ++At;
            Shaped
                = Shaped && (At > Digits || Count == 1) && At < Line.size() && Line[At++] == Close;
        }
        if (Shaped)
            return QString::fromLatin1(Name);
    }
    return {};
}

// Repairs logged one line each, then how many more.
constexpr qsizetype MaxRepairLines = 20;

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
    FFieldsRepaired = FCuesLeftOut = 0;
    bool LeavingOut = false; // the text of a cue left out
    QString OtherFormat; // the one the first line of a file without a timing line looks like
    bool FirstLineSeen = false;
    bool TimingSeen = false;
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
            TimingSeen = true;
            CueText.BeginCue(Line.sliced(Arrow + 3));
            LeavingOut = !AddCue(FSource.LineIndex(), Line, Arrow, CueCount + 1, Field);
            if (!LeavingOut)
                ++CueCount;
            FDest.PlaceCue(CueText.TakePlace());
            InComment = false;
            BlankPending = false;
        } else if (CueCount == 0 || LeavingOut || (InComment && !Line.isEmpty())) {
            if (CueCount == 0 && !FirstLineSeen && !Line.isEmpty()) {
                FirstLineSeen = true;
                OtherFormat = OtherFormatOf(Line);
            }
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
        FStoppedAtTimeFields = true;
        Abort();
    }
    if (FFieldsRepaired + FCuesLeftOut > MaxRepairLines)
        AddMessage(SMoreRepairs.arg(FFieldsRepaired + FCuesLeftOut - MaxRepairLines));
    if (BlankPending)
        AddSeparatingEmptyLine();
    if (FReading->MustStartAgain(FSource, true))
        return false;
    // Nothing of the source would reach the output.
    if (!TimingSeen) {
        AddMessage(QString());
        AddMessage(SNoTimingLine);
        if (!OtherFormat.isEmpty())
            AddMessage(SOtherFormat.arg(OtherFormat));
        Abort();
    }
    FDest.Flush();
    return true;
}

bool TConversion::AddCue(qsizetype LineIndex, QByteArrayView Line, qsizetype At,
                         qsizetype CueNumber, QByteArray &Field)
{
    // A field in the full form is read in place; any other goes through GetCorrectTime's steps.
    // Each is copied whole, over the end of the one before: a copy of a fixed size costs no call.
    char Timing[2 * TTimeText::Capacity + 5];
    qsizetype Length = 0;
    TFieldFault Faults[2];
    auto Copy = [&](const TTimeText &Time) {
        std::memcpy(Timing + Length, Time.Data(), TTimeText::Capacity);
        Length += Time.Size();
    };
    auto Put = [&](QByteArrayView Text, qint32 FieldNumber) {
        const bool Start = FieldNumber == 1;
        const QByteArrayView Bare = Trimmed(Text);
        if (CopyFullForm(Bare, Separators(), Start, Timing + Length)) {
            Length += 12;
            return;
        }
        const QByteArrayView Spaceless = WithoutSpaces(Bare, Field);
        const TTimeField Time = GetCorrectTime(LineIndex, Spaceless, FieldNumber);
        if (Time.Fault == tfNone)
            return Copy(Time.Text);
        TFieldFault &Fault = Faults[FieldNumber - 1];
        Fault = {Time.Fault, ReadAsPlayers(Spaceless, Separators(), Start), Bare};
        // Before zero, the time is not shown: from zero on.
        if (FRepairTimeFields && Fault.Repair.Readable)
            Copy(FullForm(qMax<qint64>(0, Fault.Repair.Milliseconds), Separators().Target));
    };
    // Both fields are read, so that each malformed one is reported.
    Put(Line.first(At), 1);
    std::memcpy(Timing + Length, " --> ", 5);
    Length += 5;
    const qsizetype EndAt = Length;
    Put(Line.sliced(At + 3), 2);
    if (Faults[0].Fault != tfNone || Faults[1].Fault != tfNone) {
        if (!FRepairTimeFields) {
            ReportTimeError(LineIndex, Faults);
            return false;
        }
        const TTimeText Zero = FullForm(0, Separators().Target);
        const bool EndsAtZero = QByteArrayView(Timing + EndAt, Length - EndAt) == Zero.View();
        if (!RepairTimeLine(LineIndex, Faults, EndsAtZero))
            return false;
    }
    if (FTimeErrors.Any())
        return false;
    AddSeparatingEmptyLine();
    char Number[24];
    // Its place, and none other of its settings, the cue pass adds once its reader knows it.
    FDest.AddCueStart(
        QByteArrayView(Number, std::to_chars(Number, Number + sizeof Number, CueNumber).ptr),
        QByteArrayView(Timing, Length));
    return true;
}

// Logs each malformed field of a timing line as players read it; false, logged too, when the
// cue is left out: no player reads its timing line, or it is shifted before zero and ends there,
// where no player shows it.
bool TConversion::RepairTimeLine(qsizetype LineIndex, const TFieldFault (&Faults)[2],
                                 bool EndsAtZero)
{
    // The cue, as the log names it: its first line, cut short.
    auto Cue = [this] {
        QString Text = FReading->ToString(FSource.NextLine());
        if (Text.size() > 30)
            Text = Text.first(30) + u'…';
        return Text;
    };
    auto Unread
        = [](const TFieldFault &Fault) { return Fault.Fault != tfNone && !Fault.Repair.Readable; };
    if (Unread(Faults[0]) || Unread(Faults[1])) {
        ++FCuesLeftOut;
        AddRepair(SCueLeftOut.arg(LineIndex + 1).arg(Cue()));
        return false;
    }
    const bool Shifted = Faults[0].Repair.Cause == tcSign || Faults[1].Repair.Cause == tcSign;
    if (Shifted && EndsAtZero) {
        ++FCuesLeftOut;
        AddRepair(SCueBeforeZero.arg(LineIndex + 1).arg(Cue()));
        return false;
    }
    for (const TFieldFault &Fault : Faults) {
        if (Fault.Fault == tfNone)
            continue;
        ++FFieldsRepaired;
        const TTimeText Meant
            = FullForm(qMax<qint64>(0, Fault.Repair.Milliseconds), Separators().Source);
        AddRepair(SRepairedField.arg(LineIndex + 1)
                      .arg(FReading->ToString(Fault.Text), QString::fromLatin1(Meant.View())));
    }
    return true;
}

void TConversion::AddRepair(const QString &Text)
{
    if (FFieldsRepaired + FCuesLeftOut <= MaxRepairLines)
        AddMessage(Text);
}

void TConversion::AddSeparatingEmptyLine()
{
    if (!FDest.IsEmpty() && !FDest.LastIsEmpty())
        FDest.Add({});
}

TTimeField TConversion::GetCorrectTime(qsizetype LineIndex, QByteArrayView TimeText,
                                       qint32 FieldNumber)
{
    Q_UNUSED(LineIndex)
    if (FieldNumber != 1 && FieldNumber != 2)
        throw Exception(SFieldNumberInvalid + QString::number(FieldNumber));
    return ReadTimeField(TimeText, Separators(), FieldNumber == 1);
}

// The first malformed line is reported as the steps found its first malformed field, then what
// is wrong with its fields where it is plain; each later line in one line naming both fields.
void TConversion::ReportTimeError(qsizetype LineIndex, const TFieldFault (&Faults)[2])
{
    const int First = Faults[0].Fault != tfNone ? 0 : 1;
    const TTimeFault Fault = Faults[First].Fault;
    const QString &Detail = Fault == tfMilliseconds ? SMillisecondsWrong
        : Fault == tfSeconds                        ? SSecondsWrong
        : Fault == tfMinutes                        ? SMinutesWrong
                                                    : SHoursWrong;
    const QString Line = FReading->ToString(FSource.LineAt(LineIndex));
    // What is wrong with each malformed field, and whether any of it is more than the step's.
    bool Plain = Faults[0].Fault != tfNone && Faults[1].Fault != tfNone;
    QStringList Parts, Wrongs;
    for (int I = 0; I < 2; ++I) {
        if (Faults[I].Fault == tfNone)
            continue;
        const QString Ordinal = I == 0 ? SFirstField : SSecondField;
        const TTimeRepair &Repair = Faults[I].Repair;
        const bool FullStop = Separators().Source == ',';
        const QString Cause = Repair.Cause == tcOtherSeparator
            ? (FullStop ? SCauseFullStop : SCauseComma)
            : Repair.Cause == tcColon         ? SCauseColon
            : Repair.Cause == tcSign          ? SCauseSign
            : Repair.Cause == tcOver59Seconds ? SCauseSeconds.arg(Repair.Value)
            : Repair.Cause == tcOver59Minutes ? SCauseMinutes.arg(Repair.Value)
            : Repair.Cause == tcMoreDigits    ? SCauseMoreDigits
            : Repair.Cause == tcAfterStart    ? SCauseAfterStart
                                              : QString();
        Plain = Plain || Repair.Cause != tcUnknown;
        if (Repair.Cause == tcMissing) {
            Parts << SFieldMissing.arg(Ordinal);
            continue;
        }
        const QString &Step = Faults[I].Fault == tfMilliseconds ? SMillisecondsWrong
            : Faults[I].Fault == tfSeconds                      ? SSecondsWrong
            : Faults[I].Fault == tfMinutes                      ? SMinutesWrong
                                                                : SHoursWrong;
        // The step's own words, "Les secondes sont erronées dans le ", without their end.
        const QString Wrong = Cause.isEmpty()
            ? Step.front().toLower() + Step.sliced(1).chopped(QStringLiteral(" dans le ").size())
            : Cause;
        Parts << SInField.arg(Wrong, Ordinal);
        Wrongs << Wrong;
    }
    if (Wrongs.size() == 2 && Wrongs[0] == Wrongs[1])
        Parts = QStringList {SInBothFields.arg(Wrongs[0])};
    switch (FTimeErrors.Add()) {
    case TTimeErrors::trFull:
        AddMessage(QString());
        AddMessage(SLineNotConform.arg(LineIndex + 1).arg(SourceFormat().DisplayName));
        AddMessage(QString());
        AddMessage(Detail + (First == 0 ? SFirstField : SSecondField) + STimeField + Line);
        if (Fault == tfHours) {
            AddMessage(QString());
            AddMessage(Line);
        }
        if (Plain)
            AddMessage(SCauseIs.arg(Parts.join(QStringLiteral(", "))));
        break;
    case TTimeErrors::trFirstLine:
        AddMessage(QString());
        [[fallthrough]];
    case TTimeErrors::trLine:
        AddMessage(SFurtherTimeError.arg(LineIndex + 1)
                       .arg(Parts.join(QStringLiteral(", ")) + QStringLiteral(" : ") + Line));
        break;
    case TTimeErrors::trUncounted:
        break;
    }
}
