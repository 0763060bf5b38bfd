#include "uTimeFields.h"

#include <charconv>
#include <cstring>
#include <limits>

TTimeField ReadTimeField(QByteArrayView Field, TTimeSeparators Separators)
{
    const qsizetype Length = Field.size();
    // 1-based positions; outside the text there is no character.
    auto At = [&](qsizetype P) { return P >= 1 && P <= Length ? Field[P - 1] : '\0'; };
    auto IsDigit = [&](qsizetype P) { return At(P) >= '0' && At(P) <= '9'; };
    // The Count characters from position From as a decimal number of 32 bits, or -1.
    auto Number = [&](qsizetype From, qsizetype Count) -> qint64 {
        if (Count < 1 || From < 1 || From + Count - 1 > Length)
            return -1;
        qint64 Value = 0;
        for (qsizetype P = From; P < From + Count; ++P) {
            if (!IsDigit(P))
                return -1;
            Value = Value * 10 + (Field[P - 1] - '0');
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

    qsizetype P = Field.indexOf(Separators.Source) + 1;
    qsizetype MillisecondDigits = 0;
    while (P > 0 && MillisecondDigits < 3 && IsDigit(P + 1 + MillisecondDigits))
        ++MillisecondDigits;
    const qint64 Milliseconds = Number(P + 1, MillisecondDigits);
    if (Milliseconds < 0)
        return Fail(tfMilliseconds);

    qint64 Seconds;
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
        if (P > 0 && At(P) != ':')
            Minutes = -1;
    }
    if (Minutes < 0 || Minutes > 59)
        return Fail(tfMinutes);

    qint64 Hours = 0;
    if (P >= 1) {
        Hours = Number(1, P - 1);
        if (Hours < 0)
            return Fail(tfHours);
    }

    char *Out = Result.Text.Data();
    if (Hours < 10)
        *Out++ = '0';
    Out = std::to_chars(Out, Out + 10, Hours).ptr;
    auto Put = [&Out](qint64 Value, int Digits) {
        for (int D = Digits - 1; D >= 0; --D, Value /= 10)
            Out[D] = char('0' + Value % 10);
        Out += Digits;
    };
    *Out++ = ':';
    Put(Minutes, 2);
    *Out++ = ':';
    Put(Seconds, 2);
    *Out++ = Separators.Target;
    Put(Milliseconds, 3);
    Result.Text.Resize(Out - Result.Text.Data());
    return Result;
}

bool CopyFullForm(QByteArrayView Field, TTimeSeparators Separators, char *Out)
{
    if (Field.size() < 12 || Field[2] != ':' || Field[5] != ':' || Field[8] != Separators.Source)
        return false;
    for (int I : {0, 1, 3, 4, 6, 7, 9, 10, 11})
        if (Field[I] < '0' || Field[I] > '9')
            return false;
    if (Field[3] > '5' || Field[6] > '5')
        return false;
    std::memcpy(Out, Field.data(), 12);
    Out[8] = Separators.Target;
    return true;
}
