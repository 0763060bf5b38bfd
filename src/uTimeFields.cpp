/*
 * Turns time fields into milliseconds, strictly or leniently, and milliseconds into text.
 * ReadTimeField() works leftwards from the decimal separator, and the first part that fails
 * decides the fault; FullForm() writes its result. ReadAsPlayers() splits the field into digit
 * runs from the left, judges their number, separators and sizes, and gives a cause even where it
 * cannot read a time. They share no state.
 */
#include "uTimeFields.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace {

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

} // namespace

TTimeField ReadTimeField(QByteArrayView Field, TTimeSeparators Separators, bool Start)
{
    const qsizetype Length = Field.size();
    // 1-based positions; outside the text there is no character.
    auto At = [&](qsizetype P) { return P >= 1 && P <= Length ? Field[P - 1] : '\0'; };
    auto IsDigitAt = [&](qsizetype P) { return IsDigit(At(P)); };
    // The Count characters from position From as a decimal number of 32 bits, or -1.
    auto Number = [&](qsizetype From, qsizetype Count) -> qint64 {
        if (Count < 1 || From < 1 || From + Count - 1 > Length)
            return -1;
        qint64 Value = 0;
        for (qsizetype P = From; P < From + Count; ++P) {
            if (!IsDigitAt(P))
                return -1;
            Value = Value * 10 + (Field[P - 1] - '0');
            // Tested after each digit, so Value cannot overflow however many hour digits there
            // are.
            if (Value > std::numeric_limits<qint32>::max())
                return -1;
        }
        return Value;
    };
    TTimeField Result;
    auto Fail = [&Result](TTimeFault Fault) {
        Result.Fault = Fault;
        return Result;
    };

    // P is the 1-based position of the separator, or 0 without one; then no digit is counted and
    // Number() gives -1, a milliseconds fault.
    qsizetype P = Field.indexOf(Separators.Source) + 1;
    qsizetype MillisecondDigits = 0;
    while (P > 0 && MillisecondDigits < 3 && IsDigitAt(P + 1 + MillisecondDigits))
        ++MillisecondDigits;
    const qint64 Milliseconds = Number(P + 1, MillisecondDigits);
    const qsizetype End = P + MillisecondDigits; // where the digits end
    // A fourth digit is a fault. Only a start time must end with its digits; an end time may have
    // text after them. The digits are a plain number: ",5" is 5 ms.
    if (Milliseconds < 0 || IsDigit(At(End + 1)) || (Start && End != Length))
        return Fail(tfMilliseconds);

    qint64 Seconds;
    // Each part moves P to the separator on its left: in "1:02,500" it goes from 5 to 2 to 0. A
    // colon two places back means a single digit.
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
        return Fail(tfSeconds);

    qint64 Minutes;
    if (P == 2 || At(P - 2) == ':') {
        Minutes = Number(P - 1, 1);
        P -= 2;
    } else {
        Minutes = Number(P - 2, 2);
        P -= 3;
        // P is 0 when the field starts with two-digit minutes: no colon is needed there, and the
        // hours stay 0.
        if (P > 0 && At(P) != ':')
            Minutes = -1;
    }
    if (Minutes < 0 || Minutes > 59)
        return Fail(tfMinutes);

    qint64 Hours = 0;
    if (P >= 1) {
        // A field that starts with a colon, as ":01:02,500", leaves P at 1 here, and its empty
        // hours are a fault.
        Hours = Number(1, P - 1);
        if (Hours < 0)
            return Fail(tfHours);
    }

    Result.Text = FullForm(((Hours * 60 + Minutes) * 60 + Seconds) * 1000 + Milliseconds,
                           Separators.Target);
    return Result;
}

// Milliseconds must not be negative, since the digits come from remainders. 3723004 with ',' gives
// "01:02:03,004"; the hours have at least two digits and grow as needed.
TTimeText FullForm(qint64 Milliseconds, char Separator)
{
    TTimeText Text;
    const qint64 Hours = Milliseconds / 3600000;
    char *Out = Text.Data();
    if (Hours < 10)
        *Out++ = '0';
    Out = std::to_chars(Out, Out + 12, Hours).ptr;
    auto Put = [&Out](qint64 Value, int Digits) {
        for (int D = Digits - 1; D >= 0; --D, Value /= 10)
            Out[D] = char('0' + Value % 10);
        Out += Digits;
    };
    *Out++ = ':';
    Put(Milliseconds / 60000 % 60, 2);
    *Out++ = ':';
    Put(Milliseconds / 1000 % 60, 2);
    *Out++ = Separator;
    Put(Milliseconds % 1000, 3);
    Text.Resize(Out - Text.Data());
    return Text;
}

TTimeRepair ReadAsPlayers(QByteArrayView Field, TTimeSeparators Separators, bool Start)
{
    TTimeRepair Repair;
    if (Field.isEmpty()) {
        Repair.Cause = tcMissing;
        return Repair;
    }
    // Runs of digits, each after a separator but the first.
    struct TRun
    {
        char Before;
        QByteArrayView Digits;
    };
    // Room for a fifth run lets a field with too many be refused below, rather than read by its
    // first four.
    TRun Runs[5];
    int Count = 0;
    const bool Signed = Field.startsWith('-') || Field.startsWith('+');
    qsizetype At = Signed ? 1 : 0;
    char Before = 0;
    while (Count < 5 && At < Field.size() && IsDigit(Field[At])) {
        const qsizetype From = At;
        while (At < Field.size() && IsDigit(Field[At]))
            ++At;
        Runs[Count++] = {Before, Field.sliced(From, At - From)};
        // A separator counts only with a digit after it; else it stays in Rest, which a start time
        // must not have.
        const bool Separated = At + 1 < Field.size() && IsDigit(Field[At + 1])
            && (Field[At] == ':' || Field[At] == '.' || Field[At] == ',');
        if (!Separated)
            break;
        Before = Field[At++];
    }
    const QByteArrayView Rest = Field.sliced(At);
    // The separator before the milliseconds: the source's, the other format's, or in SubRip the
    // fourth run's colon.
    const char Last = Count > 1 ? Runs[Count - 1].Before : 0;
    const bool Colon = Last == ':' && Count == 4 && Separators.Source == ',';
    const bool Decimal = Last == '.' || Last == ',' || Colon;
    int Parts = Count - 1; // before the milliseconds
    bool Read = Decimal && (Parts == 2 || Parts == 3) && (!Start || Rest.isEmpty());
    for (int I = 1; I < Parts; ++I)
        Read = Read && Runs[I].Before == ':';
    // Parts is 2 or 3 while Read holds, so the index never falls below 0.
    for (int I = Parts - 2; Read && I < Parts; ++I)
        Read = Runs[I].Digits.size() <= 2; // minutes and seconds
    // Ten digits at most also keep the sum in milliseconds within 64 bits.
    if (Read && Runs[0].Digits.size() > 10)
        Read = false; // hours beyond any time a player keeps
    const QByteArrayView Fraction = Read ? Runs[Count - 1].Digits : QByteArrayView();
    auto Value = [](QByteArrayView Digits) {
        qint64 V = 0;
        for (char C : Digits)
            V = V * 10 + (C - '0');
        return V;
    };
    // The first cause that applies wins, and later steps replace only tcUnknown: a sign hides a
    // wrong separator or extra digits.
    Repair.Cause = Signed                                ? tcSign
        : Decimal && Last != Separators.Source && !Colon ? tcOtherSeparator
        : Colon                                          ? tcColon
                                                         : tcUnknown;
    if (!Read) {
        if (Repair.Cause == tcUnknown && Start && Count >= 2 && !Rest.isEmpty())
            Repair.Cause = tcAfterStart;
        return Repair;
    }
    qint64 Milliseconds = Value(Fraction.first(qMin<qsizetype>(3, Fraction.size())));
    if (Fraction.size() > 3) {
        // Rounded to the millisecond: 5678 ten-thousandths are 568 ms.
        const QByteArrayView Beyond = Fraction.sliced(3);
        // Only the first digit beyond counts. 9996 gives 1000, which the sum below carries into
        // the seconds.
        Milliseconds += Beyond.front() >= '5' ? 1 : 0;
        if (Repair.Cause == tcUnknown)
            Repair.Cause = tcMoreDigits;
    }
    const qint64 Seconds = Value(Runs[Parts - 1].Digits);
    const qint64 Minutes = Value(Runs[Parts - 2].Digits);
    const qint64 Hours = Parts == 3 ? Value(Runs[0].Digits) : 0;
    // In SubRip "00:01:75,000" gives 135000 ms, with tcOver59Seconds and the value 75; with
    // another source separator the return comes before Readable is set.
    if (Seconds > 59 || Minutes > 59) {
        if (Repair.Cause == tcUnknown) {
            Repair.Cause = Seconds > 59 ? tcOver59Seconds : tcOver59Minutes;
            Repair.Value = Seconds > 59 ? Seconds : Minutes;
        }
        // As SubRip's readers carry them; browsers leave such a WebVTT cue out.
        if (Separators.Source != ',')
            return Repair;
    }
    Repair.Readable = true;
    Repair.Milliseconds = ((Hours * 60 + Minutes) * 60 + Seconds) * 1000 + Milliseconds;
    // A plus sign changes only the cause; "-00:00:01,500" gives -1500.
    if (Field.startsWith('-'))
        Repair.Milliseconds = -Repair.Milliseconds;
    return Repair;
}
