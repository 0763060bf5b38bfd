// The reading side of a conversion alone: the source opened, examined and read line by line, each
// line's end and arrow found and the text checked as the conversion does, nothing converted or
// written. bench/run times it beside the whole conversion.
//     read-side FILE.srt|FILE.vtt

#include "uSourceText.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const QString Name = QString::fromLocal8Bit(argv[1]);
    TSourceText Source;
    Source.Open(Name);
    // Text without a mark is checked as it is read where the output is WebVTT.
    if (Source.Examine() == tmNone && Name.endsWith(QLatin1String(".srt")))
        Source.CheckUtf8AsRead();
    qsizetype Arrows = 0;
    while (Source.Advance())
        Arrows += Source.Arrow() >= 0;
    std::printf("%lld timing lines\n", static_cast<long long>(Arrows));
    return 0;
}
