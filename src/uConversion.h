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
    // Malformed time fields are read as the players that forgive them read them, each repair
    // logged, and a cue whose timing line none of them reads left out.
    void RepairTimeFields(bool Repair) { FRepairTimeFields = Repair; }
    // Whether the last run stopped at malformed time fields only: the repairs would convert it.
    bool StoppedAtTimeFields() const { return FStoppedAtTimeFields; }

protected:
    // Appends one line to the log, at once.
    virtual void AddMessage(const QString &Text) = 0;
    // Asks for a text, showing Value first; true, with Value edited, when OK was chosen.
    virtual bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) = 0;

    void ConvertSubtitleFile();
    // Checks and rewrites one time field of the timing line at LineIndex of FSource, spaces
    // already removed; FieldNumber 1 is the start, 2 the end. A malformed one gives what is
    // wrong, which the cue pass reports with the line's other field.
    TTimeField GetCorrectTime(qsizetype LineIndex, QByteArrayView TimeText, qint32 FieldNumber);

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
    // A malformed field of a timing line: the step that found it, and the repairs' reading.
    struct TFieldFault
    {
        TTimeFault Fault = tfNone;
        TTimeRepair Repair;
        QByteArrayView Text; // as written, blanks around it left out
    };
    // Appends the cue number and timing line of the timing line at LineIndex, whose arrow is at
    // At; false when the cue is left out. Once a time field is malformed, only checks the fields.
    bool AddCue(qsizetype LineIndex, QByteArrayView Line, qsizetype At, qsizetype CueNumber,
                QByteArray &Field);
    void AddSeparatingEmptyLine();
    void ReportTimeError(qsizetype LineIndex, const TFieldFault (&Faults)[2]);
    // Logs the repairs of a malformed timing line: false when its cue is left out.
    bool RepairTimeLine(qsizetype LineIndex, const TFieldFault (&Faults)[2], bool EndsAtZero);
    void AddRepair(const QString &Text);
    QString SuccessMessage() const;

    TTimeErrors FTimeErrors; // of this pass
    uint FForcedCodePage = 0;
    bool FRepairTimeFields = false;
    bool FStoppedAtTimeFields = false;
    qsizetype FFieldsRepaired = 0, FCuesLeftOut = 0; // by this pass's repairs
};
