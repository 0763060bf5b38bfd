// The code pages' tables against Qt's decoders doing the same work:
//     decoders
// 100 MB of 8-bit text in code pages 1251 and 932 turned into UTF-8 line by line, as the
// conversion does, through the code page's tables and through QStringDecoder (ICU's converters
// on Linux, which Qt reads Windows' code pages with); the best of five runs of each, in
// milliseconds.

#include "uEncoding.h"
#include "uFileSystem.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype Size = 100'000'000;
constexpr qsizetype Block = 32 << 10;

double Best(const std::function<void()> &Run)
{
    qint64 Best = -1;
    for (int Round = 0; Round < 5; ++Round) {
        QElapsedTimer Timer;
        Timer.start();
        Run();
        if (Best < 0 || Timer.nsecsElapsed() < Best)
            Best = Timer.nsecsElapsed();
    }
    return Best / 1e6;
}

// Dialogue of 40-byte lines, each ending in CR LF.
QByteArray Text(const QString &Line, QStringEncoder &&Encoder)
{
    const QByteArray One = QByteArray(Encoder.encode(Line)) + "\r\n";
    QByteArray Text;
    Text.reserve(Size + One.size());
    while (Text.size() < Size)
        Text += One;
    return Text;
}

void CompareCodePage(uint CodePage, const QString &Line)
{
    const QByteArray Name = "windows-" + QByteArray::number(CodePage);
    const QByteArray Source = Text(Line, QStringEncoder(Name.constData()));
    const TAnsiCodePage Tables = LoadCodePage(CodePage);
    QByteArray Out;
    auto EachLine = [&](const std::function<void(QByteArrayView)> &Convert) {
        return [&, Convert] {
            Out.resize(0);
            for (qsizetype At = 0; At < Source.size();) {
                const qsizetype End = Source.indexOf('\r', At);
                Convert(QByteArrayView(Source).sliced(At, End - At));
                At = End + 2;
            }
        };
    };
    const double Own
        = Best(EachLine([&](QByteArrayView Bytes) { Tables.AppendAsUtf8(Bytes, Out); }));
    QStringDecoder Decoder(Name.constData(), QStringConverter::Flag::Stateless);
    const double Qt = Best(
        EachLine([&](QByteArrayView Bytes) { Out += QString(Decoder.decode(Bytes)).toUtf8(); }));
    std::printf("| %u | %.0f | %.0f | %.2f |\n", CodePage, Own, Qt, Qt / Own);
}

} // namespace

int main()
{
    std::printf("| text (100 MB) | Sublexa's (ms) | Qt's (ms) | Qt's / Sublexa's |\n");
    std::printf("|---|---|---|---|\n");
    CompareCodePage(1251, QStringLiteral("Уже здесь, где вы все были ?"));
    CompareCodePage(932, QStringLiteral("もう、ここにいたのですか？"));
    return 0;
}
