// libFuzzer target: arbitrary bytes through a whole conversion run, in both directions.
// The first byte chooses the direction and how the name prompt answers; the rest is the file.
// Whatever the bytes, a run ends in a written file or a report, and leaves nothing else; the cue
// text's quick road, which keeps a line as it is, gives what its translation gives; and a time
// field copied in place as a full form reads the same through the full steps.

#include "uConversion.h"
#include "uSubRipCueText.h"
#include "uTimeFields.h"
#include "uWebVttCueText.h"
#include "uErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzConversion : public TConversion
{
public:
    explicit TFuzzConversion(uint8_t Script) : FScript(Script) { }
    int Queries = 0;

protected:
    void AddMessage(const QString &) override { }
    bool InputQuery(const QString &, const QString &, QString &Value) override
    {
        ++Queries;
        switch ((FScript >> 1) % 4) {
        case 0:
            return false;
        case 1: // OK without a change a few times, then Annuler
            return Queries < 4;
        case 2:
            Value += QStringLiteral("x");
            return true;
        default:
            Value = QString::fromLatin1("sub/../n") + QChar(Queries);
            return Queries < 3;
        }
    }

private:
    uint8_t FScript;
};

// The bytes' lines taken for cue text (a timing line starts a cue; an empty line, which ends one,
// never reaches the cue text), once through the cue pass's two roads (a line kept as it is where
// it can be, translated otherwise) and once only translated: both must write the same lines.
template<class TReader> void CheckQuickRoad(QByteArrayView Bytes)
{
    TReader Quick, Translating;
    QByteArray Out, Translated;
    for (QByteArrayView Rest = Bytes; !Rest.isEmpty();) {
        const qsizetype Break = Rest.indexOf('\n');
        QByteArrayView Line = Break < 0 ? Rest : Rest.first(Break);
        Rest = Break < 0 ? QByteArrayView() : Rest.sliced(Break + 1);
        if (Line.endsWith('\r'))
            Line.chop(1);
        if (Line.isEmpty()) // never cue text: it ends a cue, or is left out
            continue;
        if (const qsizetype Arrow = Line.indexOf("-->"); Arrow >= 0) {
            // placed as the cue pass places it, by what follows the arrow
            Quick.BeginCue(Line.sliced(Arrow + 3));
            Translating.BeginCue(Line.sliced(Arrow + 3));
            continue;
        }
        const bool Kept = Quick.TakeAsItIs(Line);
        const bool Written = Kept || Quick.Translate(Line, Out);
        if (Written != Translating.Translate(Line, Translated)
            || (Written && (Kept ? Line.toByteArray() : Out) != Translated))
            abort();
    }
}

// Every field around an arrow, as the cue pass gives it (blanks at either end left out, for the
// full reading spaces inside too), in both directions: where the quick path takes it, the full
// reading gives the same twelve bytes.
void CheckTimeFields(QByteArrayView Bytes)
{
    QByteArray Buffer;
    for (qsizetype Arrow = Bytes.indexOf("-->"); Arrow >= 0;
         Arrow = Bytes.indexOf("-->", Arrow + 1)) {
        qsizetype Start = Arrow, End = Arrow + 3;
        while (Start > 0 && Bytes[Start - 1] != '\n' && Bytes[Start - 1] != '\r')
            --Start;
        while (End < Bytes.size() && Bytes[End] != '\n' && Bytes[End] != '\r')
            ++End;
        const QByteArrayView Fields[]
            = {Bytes.sliced(Start, Arrow - Start), Bytes.sliced(Arrow + 3, End - Arrow - 3)};
        for (const QByteArrayView &Field : Fields) {
            const bool IsStart = &Field == Fields;
            const QByteArrayView InPlace = Trimmed(Field);
            const QByteArrayView WithoutBlanks = WithoutSpaces(InPlace, Buffer);
            for (const TTimeSeparators Separators : {TTimeSeparators {'.', ','}, {',', '.'}}) {
                char Quick[12];
                if (!CopyFullForm(InPlace, Separators, IsStart, Quick))
                    continue;
                const TTimeField Full = ReadTimeField(WithoutBlanks, Separators, IsStart);
                if (Full.Fault != tfNone || Full.Text.View() != QByteArrayView(Quick, 12))
                    abort();
            }
        }
    }
}

QTemporaryDir &Folder()
{
    static QTemporaryDir Dir(QDir("/dev/shm").exists() ? "/dev/shm/sublexa-fuzz-XXXXXX"
                                                       : QDir::tempPath() + "/sublexa-fuzz-XXXXXX");
    return Dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const uint8_t Script = Data[0];
    const QByteArrayView Bytes(Data + 1, qsizetype(Size - 1));
    CheckTimeFields(Bytes);
    if (Script & 1)
        CheckQuickRoad<TSubRipCueText>(Bytes);
    else
        CheckQuickRoad<TWebVttCueText>(Bytes);
    const QString Source = Folder().filePath(Script & 1 ? "in.srt" : "in.vtt");
    const QString Output = Folder().filePath(Script & 1 ? "in.vtt" : "in.srt");
    {
        QFile File(Source);
        if (!File.open(QIODevice::WriteOnly))
            abort();
        File.write(reinterpret_cast<const char *>(Data + 1), qint64(Size - 1));
    }
    if (Script & 0x10) { // the default name taken: the prompt decides
        QFile Taken(Output);
        if (!Taken.open(QIODevice::WriteOnly))
            abort();
    }

    TFuzzConversion Conversion(Script);
    Conversion.RepairTimeFields(Script & 0x20); // malformed time fields read as players do
    bool Converted = false;
    try {
        Converted = Conversion.OpenSubtitleFile(Source);
    } catch (...) {
        CurrentExceptionMessage(); // a reported failure; anything else goes on and stops the run
    }

    // The source is untouched; a converted run left exactly one new file, a failed one none.
    QDir Dir(Folder().path());
    const QStringList Left = Dir.entryList(QDir::Files | QDir::Hidden);
    const qsizetype Expected = 1 + ((Script & 0x10) ? 1 : 0) + (Converted ? 1 : 0);
    if (Left.size() != Expected)
        abort();
    if (QFile(Source).size() != qint64(Size - 1))
        abort();
    for (const QString &Name : Left)
        Dir.remove(Name);
    return 0;
}
