#include "uConversion.h"
#include "uCueText.h"
#include "uErrors.h"
#include "uFileSystem.h"
#include "uMessages.h"

#include <QScopeGuard>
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

// Field without its spaces at either end (U+0020 only: a tab stays and makes the field fail).
QByteArrayView Trimmed(QByteArrayView Field)
{
    while (Field.startsWith(' '))
        Field = Field.sliced(1);
    while (Field.endsWith(' '))
        Field.chop(1);
    return Field;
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

// The full form HH:MM:SS.mmm of a time field, by far the most common: for it the steps of
// GetCorrectTime come down to checking the digits and swapping the separator. What may follow
// it, GetCorrectTime leaves too.
bool IsFullForm(QByteArrayView Field, char Separator)
{
    if (Field.size() < 12 || Field[2] != ':' || Field[5] != ':' || Field[8] != Separator)
        return false;
    for (int I : {0, 1, 3, 4, 6, 7, 9, 10, 11})
        if (Field[I] < '0' || Field[I] > '9')
            return false;
    return Field[3] <= '5' && Field[6] <= '5';
}

} // namespace

bool TConversion::OpenSubtitleFile(const QString &FileFullName)
{
    FFileFullName = FileFullName;
    qsizetype NameStart = FileFullName.size();
    while (NameStart > 0 && !IsPathSeparator(FileFullName[NameStart - 1]))
        --NameStart;
    FFilePath = FileFullName.left(NameStart);
    FFileName = FileFullName.mid(NameStart);
    qsizetype Dot = FileFullName.lastIndexOf(u'.');
    FFileExt = Dot >= NameStart ? FileFullName.mid(Dot) : QString();
    FFileName.chop(FFileExt.size());

    // Lower-cased in the ASCII letters only, as the file systems compare names.
    QString Extension = FFileExt;
    for (QChar &C : Extension)
        if (C >= u'A' && C <= u'Z')
            C = QChar(C.unicode() + (u'a' - u'A'));
    const std::optional<TSubtitleFileFormat> Format
        = FormatOf(Extension, &TFormatTraits::Extension);
    if (!Format) {
        AddMessage(SUnknownFormat + FFileExt);
        return false;
    }
    FSourceSubtitleFileFormat = *Format;
    ConvertSubtitleFile();
    return true;
}

void TConversion::ConvertSubtitleFile()
{
    // Open only while it is read: on Windows, other programs can neither write, rename nor
    // remove a file that is open, and the user may want to mend the source the run stopped at.
    const auto CloseSource = qScopeGuard([this] { FSource.Close(); });
    BeginRun(FFileFullName);
    AddMessage(SReading);
    FSource.Open(FFileFullName);
    ReadSource();
    AddMessage(SReadingDone);
    // Written as it is analysed, into a file that has no name yet, beside where it will be.
    const QString Extension = Traits(Other(FSourceSubtitleFileFormat)).Extension.toString();
    TNewFile Output = TNewFile::Beside(FFilePath + FFileName + Extension);
    Analyse(Output);

    QString ChosenName = FFileName;
    QString OutputPath = FFilePath + ChosenName + Extension;
    bool Cancelled = false;
    while (NameTaken(OutputPath) && !Cancelled) {
        if (!InputQuery(SFileExistsCaption.arg(FFileName + Extension), SNewNamePrompt, ChosenName))
            Cancelled = true;
        OutputPath = FFilePath + ChosenName + Extension;
    }
    if (Cancelled) {
        AddMessage(QString());
        AddMessage(SCancelled);
        Abort();
    }

    AddMessage(SSaving.arg(ChosenName + Extension));
    // The answer is a name, not a path: it may not lead elsewhere.
    for (QChar C : ChosenName)
        if (IsPathSeparator(C) || C.isNull())
            throw EFCreateError(SCannotCreate.arg(OutputPath, SErrorInvalidName));
    Output.Commit(OutputPath);
    EndRun();
}

void TConversion::ConvertStandardStreams(TSubtitleFileFormat Format)
{
    FFileFullName = SStandardInput;
    FFilePath.clear();
    FFileName.clear();
    FFileExt.clear();
    FSourceSubtitleFileFormat = Format;
    const auto CloseSource = qScopeGuard([this] { FSource.Close(); });
    BeginRun(FFileFullName);
    AddMessage(SReading);
    FSource.OpenStandardInput(FFileFullName);
    ReadSource();
    AddMessage(SReadingDone);
    // Staged whole first: a failed run writes nothing to the output.
    TNewFile Staged = TNewFile::ForStandardOutput();
    Analyse(Staged);
    AddMessage(SSaving.arg(SStandardOutput));
    Staged.SendToStandardOutput();
    EndRun();
}

void TConversion::BeginRun(const QString &SourceName)
{
    AddMessage(SSourceFile + SourceName);
    AddMessage(QString());
}

// A source with a UTF-8 mark is checked whole before anything else is done.
void TConversion::ReadSource()
{
    FSource.Examine(Traits(Other(FSourceSubtitleFileFormat)).Utf8Only);
    if (FSource.InvalidUtf8Offset() >= 0) {
        AddMessage(QString());
        AddMessage(SInvalidUtf8.arg(FSource.InvalidUtf8Offset()));
        Abort();
    }
}

// A SubRip source without a mark becomes WebVTT, which is UTF-8 by definition: its bytes are
// taken for UTF-8, and copied as they are, until one of them is not; then the pass starts again,
// over an empty output, turning the 8-bit text into UTF-8.
void TConversion::Analyse(TNewFile &Output)
{
    AddMessage(SAnalysing);
    while (!AnalyseOnce(Output)) {
        FSource.StartAgain();
        Output.Clear();
    }
    AddMessage(SAnalysingDone);
}

// The cue pass: everything before the first timing line is header; cue numbers and identifiers
// (a line that starts a block and is followed by a timing line) are dropped, cues renumbered
// from 1, timing lines rewritten, text copied as it is, and never two empty lines in a row.
// A line right before a timing line that continues a cue stays in it, as browsers and SubRip
// readers keep it. SubRip readers take a blank line followed by text as part of the cue, where
// WebVTT would end the cue there: in a WebVTT output that blank line is left out. A source with
// a mark may hold any character, and only UTF-8 keeps them all; 8-bit text that is not UTF-8
// becomes UTF-8 in a WebVTT output. False when the source turns out not to be the UTF-8 it was
// taken for.
bool TConversion::AnalyseOnce(TNewFile &Output)
{
    const TFormatTraits &Source = Traits(FSourceSubtitleFileFormat);
    const TFormatTraits &Target = Traits(Other(FSourceSubtitleFileFormat));
    const bool WithMark = FSource.Encoding() == teUtf8 || (Target.Utf8Only && !FSource.IsUtf8());
    const bool TakenForUtf8 = Target.Utf8Only && !WithMark;
    FDest.Begin(Output, WithMark, WithMark && FSource.Encoding() == teAnsi);
    if (Target.Header) {
        FDest.Add(Target.Header);
        FDest.Add({});
    }
    QByteArray Field;
    TCueText CueText(FSourceSubtitleFileFormat);
    QByteArray Translated;
    qsizetype CueCount = 0;
    bool InComment = false;
    bool PreviousIsEmpty = false;
    bool BlankPending = false; // in SubRip, until the next line tells whether it ends a cue
    while (FSource.Advance()) {
        if (TakenForUtf8 && !FSource.IsUtf8())
            return false;
        const QByteArrayView Line = FSource.Line();
        const qsizetype Arrow = FSource.Arrow();
        const bool NextIsTiming = FSource.NextArrow() >= 0;
        if (Arrow >= 0) {
            AddCue(FSource.LineIndex(), Line, Arrow, ++CueCount, Field,
                   CueText.BeginCue(Line.sliced(Arrow + 3), FSource.NextLine()));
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
        } else if (!NextIsTiming || !PreviousIsEmpty) {
            BlankPending = false;
            if (CueText.KeepsAsItIs(Line))
                FDest.Add(Line);
            else if (CueText.Translate(Line, Translated))
                FDest.Add(Translated);
            else
                continue; // left out, as if it were not there
        }
        PreviousIsEmpty = Line.isEmpty();
    }
    if (BlankPending)
        AddSeparatingEmptyLine();
    if (TakenForUtf8 && !FSource.IsUtf8())
        return false;
    if (Source.NeedsACue && CueCount == 0) {
        AddMessage(QString());
        AddMessage(SNoTimingLine);
        Abort();
    }
    FDest.Flush();
    return true;
}

void TConversion::AddCue(qsizetype LineIndex, QByteArrayView Line, qsizetype At,
                         qsizetype CueNumber, QByteArray &Field, QByteArrayView Settings)
{
    const char Separator = Traits(FSourceSubtitleFileFormat).DecimalSeparator;
    const char TargetSeparator = Traits(Other(FSourceSubtitleFileFormat)).DecimalSeparator;
    // A field in the full form is read in place; any other goes through GetCorrectTime's steps.
    auto Time = [&](QByteArrayView Text, qint32 FieldNumber) {
        const QByteArrayView Bare = Trimmed(Text);
        if (!IsFullForm(Bare, Separator))
            return GetCorrectTime(LineIndex, WithoutSpaces(Bare, Field), FieldNumber);
        TTimeText Result;
        std::memcpy(Result.data(), Bare.data(), Result.size());
        Result[8] = TargetSeparator;
        return Result;
    };
    const TTimeText Start = Time(Line.first(At), 1);
    const TTimeText End = Time(Line.sliced(At + 3), 2);
    AddSeparatingEmptyLine();
    char Number[24];
    FDest.Add(QByteArrayView(Number, std::to_chars(Number, Number + sizeof Number, CueNumber).ptr));
    char Timing[Start.size() + 5 + End.size() + 64];
    std::memcpy(Timing, Start.data(), Start.size());
    std::memcpy(Timing + Start.size(), " --> ", 5);
    std::memcpy(Timing + Start.size() + 5, End.data(), End.size());
    const qsizetype Length = Start.size() + 5 + End.size();
    const qsizetype Placed = qMin(Settings.size(), qsizetype(64)); // none but the cue's place
    if (Placed > 0)
        std::memcpy(Timing + Length, Settings.data(), size_t(Placed));
    FDest.Add(QByteArrayView(Timing, Length + Placed));
}

void TConversion::AddSeparatingEmptyLine()
{
    if (!FDest.IsEmpty() && !FDest.LastIsEmpty())
        FDest.Add({});
}

void TConversion::EndRun()
{
    AddMessage(SSavingDone);
    AddMessage(QString());
    AddMessage(SSuccess);
}

// The field is read backwards from its decimal separator: milliseconds after it, then seconds,
// minutes and optional hours, each of one or two digits, separated by colons.
TTimeText TConversion::GetCorrectTime(qsizetype LineIndex, QByteArrayView TimeText,
                                      qint32 FieldNumber)
{
    if (FieldNumber != 1 && FieldNumber != 2)
        throw Exception(SFieldNumberInvalid + QString::number(FieldNumber));
    const char Separator = Traits(FSourceSubtitleFileFormat).DecimalSeparator;
    const char TargetSeparator = Traits(Other(FSourceSubtitleFileFormat)).DecimalSeparator;
    TTimeText Result;
    const qsizetype Length = TimeText.size();
    // 1-based positions; outside the text there is no character.
    auto At = [&](qsizetype P) { return P >= 1 && P <= Length ? TimeText[P - 1] : '\0'; };
    // The Count characters from position From as a decimal number, or -1.
    auto Number = [&](qsizetype From, qsizetype Count) {
        if (Count < 1 || From < 1 || From + Count - 1 > Length)
            return -1;
        int Value = 0;
        for (qsizetype P = From; P < From + Count; ++P) {
            char C = TimeText[P - 1];
            if (C < '0' || C > '9')
                return -1;
            Value = Value * 10 + (C - '0');
        }
        return Value;
    };

    qsizetype P = TimeText.indexOf(Separator) + 1;
    const int Milliseconds = Number(P + 1, qMin(qsizetype(3), Length - P));
    if (Milliseconds < 0)
        ReportTimeError(LineIndex, SMillisecondsWrong, FieldNumber, false);

    int Seconds;
    if (At(P - 2) == ':') {
        Seconds = Number(P - 1, 1);
        P -= 2;
    } else {
        Seconds = Number(P - 2, 2);
        P -= 3;
        if (At(P) != ':')
            Seconds = -1;
    }
    if (Seconds < 0 || Seconds > 59)
        ReportTimeError(LineIndex, SSecondsWrong, FieldNumber, false);

    int Minutes;
    if (P == 2 || At(P - 2) == ':') {
        Minutes = Number(P - 1, 1);
        P -= 2;
    } else {
        Minutes = Number(P - 2, 2);
        P -= 3;
        if (P > 0 && At(P) != ':')
            Minutes = -1;
    }
    if (Minutes < 0 || Minutes > 59)
        ReportTimeError(LineIndex, SMinutesWrong, FieldNumber, false);

    int Hours = 0;
    if (P >= 1) {
        Hours = P - 1 == 1 || P - 1 == 2 ? Number(1, P - 1) : -1;
        if (Hours < 0)
            ReportTimeError(LineIndex, SHoursWrong, FieldNumber, true);
    }

    auto Put = [&Result](int Offset, int Value, int Digits) {
        for (int D = Digits - 1; D >= 0; --D, Value /= 10)
            Result[Offset + D] = char('0' + Value % 10);
    };
    Put(0, Hours, 2);
    Result[2] = ':';
    Put(3, Minutes, 2);
    Result[5] = ':';
    Put(6, Seconds, 2);
    Result[8] = TargetSeparator;
    Put(9, Milliseconds, 3);
    return Result;
}

void TConversion::ReportTimeError(qsizetype LineIndex, const QString &Detail, qint32 FieldNumber,
                                  bool RepeatLine)
{
    const QString Line = FSource.Strings(LineIndex);
    AddMessage(QString());
    AddMessage(
        SLineNotConform.arg(LineIndex + 1).arg(Traits(FSourceSubtitleFileFormat).DisplayName));
    AddMessage(QString());
    AddMessage(Detail + (FieldNumber == 1 ? SFirstField : SSecondField) + STimeField + Line);
    if (RepeatLine) {
        AddMessage(QString());
        AddMessage(Line);
    }
    Abort();
}
