#pragma once

#include "uDestText.h"
#include "uEncoding.h"
#include "uSourceText.h"
#include "uSubtitleFormat.h"
#include "uTextReading.h"
#include "uTimeFields.h"
#include <QString>
#include <optional>

class TNewFile;

// Converts one subtitle file between WebVTT and SubRip. It knows nothing of its host but the two
// operations a host provides: the message log and the name prompt.
class TConversion
{
public:
    virtual ~TConversion() = default;

    // Converts the file at FileFullName into the other format, next to it; true when written.
    // An unrecognised extension is only logged. Failures are exceptions: EAbort after the
    // reason has been logged, any other one to be shown.
    bool OpenSubtitleFile(const QString &FileFullName);
    // Converts standard input, of the given format, onto standard output.
    void ConvertStandardStreams(TSubtitleFileFormat Format);
    // Text without a mark is read in CodePage, not in the system's or the one it plainly is in;
    // 0 for that again.
    void ForceCodePage(uint CodePage) { FForcedCodePage = CodePage; }

protected:
    // Appends one line to the log, at once.
    virtual void AddMessage(const QString &Text) = 0;
    // Asks for a text, showing Value first; true, with Value edited, when OK was chosen.
    virtual bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) = 0;

    void ConvertSubtitleFile();
    // Checks and rewrites one time field of the timing line at LineIndex of FSource, spaces
    // already removed; FieldNumber 1 is the start, 2 the end. When it is malformed, logs the
    // report (in full for the first field of the run, in one line for each later one) and gives
    // nothing: the cue pass goes on to find the others, then stops the run.
    std::optional<TTimeText> GetCorrectTime(qsizetype LineIndex, QByteArrayView TimeText,
                                            qint32 FieldNumber);

    QString FFileFullName;
    QString FFilePath;
    QString FFileName;
    QString FFileExt;
    TSubtitleFileFormat FSourceSubtitleFileFormat = sffVtt;
    TSourceText FSource;
    std::optional<TTextReading> FReading; // how the run reads FSource's text
    TDestText FDest;

private:
    const TFormatTraits &SourceFormat() const { return Traits(FSourceSubtitleFileFormat); }
    const TFormatTraits &TargetFormat() const { return Traits(Other(FSourceSubtitleFileFormat)); }
    TTimeSeparators Separators() const
    {
        return {SourceFormat().DecimalSeparator, TargetFormat().DecimalSeparator};
    }
    // The run of both entry points, FFileFullName being a file's path or standard input's name.
    void Run(bool StandardStreams);
    // Gives the output the name the user agrees to, beside the source.
    void SaveBeside(TNewFile &Output);
    // Reads the source's mark and decides how its text is read.
    void ReadSource();
    void Analyse(TNewFile &Output);
    // The cue pass, with the cue text reader of the source's format.
    template<class TSourceCueText> bool RunCuePass(TNewFile &Output);
    // Appends the cue number and timing line of the timing line at LineIndex, whose arrow is at
    // At; once a time field is malformed, only checks the fields.
    void AddCue(qsizetype LineIndex, QByteArrayView Line, qsizetype At, qsizetype CueNumber,
                QByteArray &Field);
    void AddSeparatingEmptyLine();
    void ReportTimeError(qsizetype LineIndex, TTimeFault Fault, qint32 FieldNumber);

    TTimeErrors FTimeErrors; // of this pass
    uint FForcedCodePage = 0;
};
