// Writes a generated subtitle file for the benchmarks:
//     generate srt|vtt MEGABYTES OUTPUT [--long-line | --markup | --language fr|ru|ja]
// Cues vary in length and timing like dialogue; the WebVTT twin of a size holds the same cues.
// With --long-line every cue holds one text line of 1 MiB; with --markup every word is markup of
// the format that the other one reads otherwise (and a third of SubRip cues start with {\an8}).
// The text is French, or with
// --language Russian or Japanese, in UTF-8 (bench/run gives it the code page of its language).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc < 4 || (std::strcmp(argv[1], "srt") && std::strcmp(argv[1], "vtt"))) {
        std::fprintf(
            stderr,
            "usage: generate srt|vtt MEGABYTES OUTPUT [--long-line | --markup | --language "
            "fr|ru|ja]\n");
        return 2;
    }
    const bool Vtt = argv[1][0] == 'v';
    const double Size = std::atof(argv[2]) * 1e6;
    const bool LongLine = argc > 4 && !std::strcmp(argv[4], "--long-line");
    const bool Markup = argc > 4 && !std::strcmp(argv[4], "--markup");
    FILE *Out = std::fopen(argv[3], "wb");
    if (!Out)
        return 1;

    const char *Language = argc > 5 && !std::strcmp(argv[4], "--language") ? argv[5] : "fr";
    // clang-format off
    const char *French[] = {"le", "la", "les", "un", "une", "des", "et", "ou", "mais", "donc",
                            "je", "tu", "il", "elle", "nous", "vous", "ça", "très", "bien", "oui",
                            "non", "peut-être", "déjà", "là", "où", "été", "<i>ici</i>",
                            "maintenant", "toujours", "jamais"};
    // clang-format on
    // clang-format off
    const char *Russian[] = {"и", "в", "не", "на", "я", "что", "он", "с", "это", "а", "как", "но",
                             "она", "по", "вы", "мы", "да", "нет", "здесь", "там", "очень",
                             "хорошо", "сейчас", "всегда", "никогда", "может", "быть", "уже",
                             "<i>тут</i>", "спасибо"};
    // clang-format on
    // clang-format off
    const char *Japanese[] = {"これ", "それ", "あれ", "私", "あなた", "彼", "彼女", "です", "ます",
                              "はい", "いいえ", "今", "ここ", "そこ", "日本", "東京", "ありがとう",
                              "すみません", "大丈夫", "本当", "何", "誰", "どこ", "いつ", "なぜ",
                              "<i>ここ</i>", "行く", "来る", "見る", "言う"};
    // clang-format on
    // clang-format off
    const char *SubRipMarkup[] = {"<I>oui</I>", "<font color=\"red\">rouge</font>", "a < b",
                                  "&amp;", "{\\i1}là{\\i0}", "<b>très</i> bien</b>", "<3",
                                  "<U>ici</U>", "{laughs}", "<s>non</s>"};
    // clang-format on
    // clang-format off
    const char *WebVttMarkup[] = {"<c.yellow>jaune</c>", "<v Bob>oui</v>", "&amp;", "&lt;3",
                                  "<00:00:01.280>déjà", "<i.loud>non</i>", "<lang fr>là</lang>",
                                  "<ruby>東京<rt>とうきょう</rt></ruby>", "&#x1F600;",
                                  "<b>très</i> bien</b>"};
    // clang-format on
    const char **Words = Markup        ? (Vtt ? WebVttMarkup : SubRipMarkup)
        : !std::strcmp(Language, "ru") ? Russian
        : !std::strcmp(Language, "ja") ? Japanese
                                       : French;
    std::mt19937 Random(1);
    auto Between
        = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
    std::vector<std::string> Texts(5000);
    for (std::string &Text : Texts) {
        for (int Line = Between(1, 2); Line > 0; --Line) {
            for (int Word = Between(3, 9); Word > 0; --Word)
                (Text += Words[Between(0, Markup ? 9 : 29)]) += Word > 1 ? " " : "";
            Text += Line > 1 ? "\r\n" : "";
        }
        if (Markup && !Vtt && Between(0, 2) == 0)
            Text.insert(0, "{\\an8}");
    }
    const std::string Long(1 << 20, 'x');

    double Written = 0;
    if (Vtt)
        Written += std::fprintf(Out, "WEBVTT\r\n\r\n");
    long long Clock = 0;
    const char Separator = Vtt ? '.' : ',';
    auto Stamp = [&](char *Buffer, long long Ms) {
        std::sprintf(Buffer, "%02lld:%02lld:%02lld%c%03lld", Ms / 3600000, Ms / 60000 % 60,
                     Ms / 1000 % 60, Separator, Ms % 1000);
    };
    for (long long Number = 1; Written < Size; ++Number) {
        if (Clock > 99LL * 3600000) // two-digit hours: start the next hundred hours again
            Clock = 0;
        const long long Start = Clock + Between(100, 3000);
        Clock = Start + Between(500, 6000);
        char From[32], To[32];
        Stamp(From, Start);
        Stamp(To, Clock);
        const std::string &Text = LongLine ? Long : Texts[Between(0, 4999)];
        Written
            += std::fprintf(Out, "%lld\r\n%s --> %s\r\n%s\r\n\r\n", Number, From, To, Text.c_str());
    }
    return std::fclose(Out) == 0 ? 0 : 1;
}
