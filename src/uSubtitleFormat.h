#pragma once

#include "uMessages.h"

#include <QStringView>
#include <optional>

// The format of a source file; the output is always the other one.
enum TSubtitleFileFormat { sffVtt, sffSrt };

// Everything that makes a format itself, one record each; what cue text means in each is in
// uCueText.
struct TFormatTraits
{
    QStringView Extension; // with its dot, in lower case
    QStringView Token; // as sublexa-convert's --from names it
    const QString &DisplayName; // in messages
    const QString &DialogFilter; // in the open dialog
    char DecimalSeparator; // before the milliseconds of a time field
    const char *Header; // the first line of an output, an empty line after it; or none
    bool Utf8Only; // text of an 8-bit code page becomes UTF-8 in it
    bool HasNotes; // NOTE blocks between cues are comments
    bool EmptyLineEndsCue; // else readers read on through it to the text that follows
    bool PlacedByTimingLine; // a cue's place is in its timing line's settings, else in its text
};

inline const TFormatTraits FormatTraits[] = {
    {u".vtt", u"vtt", SFormatVtt, SOpenDialogVtt, '.', "WEBVTT", true, true, true, true},
    {u".srt", u"srt", SFormatSrt, SOpenDialogSrt, ',', nullptr, false, false, false, false},
};

inline const TFormatTraits &Traits(TSubtitleFileFormat Format)
{
    return FormatTraits[Format];
}

inline TSubtitleFileFormat Other(TSubtitleFileFormat Format)
{
    return Format == sffVtt ? sffSrt : sffVtt;
}

// The format with this extension, or with this token (for Key, as Field names it).
inline std::optional<TSubtitleFileFormat> FormatOf(QStringView Key,
                                                   QStringView TFormatTraits::*Field)
{
    for (const TFormatTraits &Format : FormatTraits)
        if (Key == Format.*Field)
            return TSubtitleFileFormat(&Format - FormatTraits);
    return std::nullopt;
}
