#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

class QUrl;
class TAnsiCodePage;

// Everything the program asks of the operating system, and the only place that knows it: the
// policy once in uFileSystem.cpp, the system calls in one source per platform,
// uFileSystemPosix.cpp or uFileSystemWindows.cpp (their shared parts in uFileSystem_p.h).

// A failure as the system reported it: its own code (an errno value, a Win32 error code); 0 for
// none.
using TErrorCode = qint64;
// The reason in French: the system's own texts are English, or in the system's language.
QString SystemErrorText(TErrorCode Code);

// Paths and names

// A byte of a file name that is not UTF-8 (Linux names are bytes), as the name's text holds it:
// one of the lone surrogates U+DC80 to U+DCFF, which no character is.
inline QChar EscapedByte(uchar Byte)
{
    return QChar(0xDC00 + Byte);
}
inline bool IsEscapedByte(QChar C)
{
    return C.unicode() >= 0xDC80 && C.unicode() <= 0xDCFF;
}
inline uchar ByteOfEscape(QChar C)
{
    return uchar(C.unicode() - 0xDC00);
}

// Whether C ends a folder in a path: "/"; on Windows also "\" and the ":" of a drive.
bool IsPathSeparator(QChar C);
// The local file a dropped URL names, exactly as the system names it.
QString LocalFileName(const QUrl &Url);
// The program's arguments after its own name, exactly as the system gave them.
QStringList ProgramArguments(int argc, char *argv[]);
// True when something, whatever it is (a folder, a device, a dangling link), already has
// FileName.
bool NameTaken(const QString &FileName);

// Text in the system's ANSI code page

// The system's ANSI code page: the system's own on Windows. Elsewhere, the one Windows gives the
// user's locale (the first of LC_ALL, LC_CTYPE and LANG that is set), as Wine does: 1251 for
// Russian, 932 for Japanese..., 1252 for C, POSIX and Western languages.
uint SystemCodePage();
// One of Windows' code pages as this system reads it (CodePageTables() keeps it for the run).
TAnsiCodePage LoadCodePage(uint CodePage);

// Files

// A regular file opened to be read; other programs may go on reading it meanwhile, but not
// write it where the system can prevent it.
class TSourceFile
{
public:
    TSourceFile();
    TSourceFile(TSourceFile &&) noexcept;
    TSourceFile &operator=(TSourceFile &&) noexcept;
    ~TSourceFile();

    // Raises EFOpenError with the reason; at once for anything but a regular file (a folder, a
    // pipe, a device, a socket), so that nothing waits for a writer or reads without end.
    static TSourceFile Open(const QString &FileName);
    // Standard input read to its end into an anonymous file, so that it can be read twice; raises
    // EFOpenError naming DisplayName.
    static TSourceFile StageStandardInput(const QString &DisplayName);

    // Reads up to Size bytes at Offset, however many calls it takes; the count, short only at the
    // end. Raises EFOpenError naming the file.
    qsizetype ReadAt(qint64 Offset, char *Data, qsizetype Size) const;

    struct TPrivate;

private:
    std::unique_ptr<TPrivate> FPrivate;
};

// A file that appears under its name only when it is complete and on the disk, and never in place
// of another one. Until Commit() it has no name, or a hidden temporary one that is removed on a
// failure and when the program is stopped (Ctrl+C, its terminal or console closed); Commit()
// flushes it to the disk, gives it its name only if nothing has that name by then, and makes the
// name itself durable. A failure to create or write it is kept and raised, as EFCreateError
// naming the file, by Commit() or SendToStandardOutput().
class TNewFile
{
public:
    TNewFile(TNewFile &&) noexcept;
    TNewFile &operator=(TNewFile &&) noexcept;
    ~TNewFile();

    // A new file to be named in the folder of Path.
    static TNewFile Beside(const QString &Path);
    // A file that only ever goes to standard output, once it is whole.
    static TNewFile ForStandardOutput();

    void Write(const char *Data, qsizetype Size);
    // Empties it, to be written again from its start.
    void Clear();
    // Names it FileName, in the folder it was made in.
    void Commit(const QString &FileName);
    // Copies what was written to standard output.
    void SendToStandardOutput();

    struct TPrivate;

private:
    explicit TNewFile(std::unique_ptr<TPrivate> Private);
    std::unique_ptr<TPrivate> FPrivate;
};

// The standard streams of the command-line tool

enum TStandardStream { ssOutput, ssError, ssInput };

// Makes the streams fit for the tool: binary, and a closed pipe reported as a write error rather
// than ending the program; an interrupt (Ctrl+C) ends it with the code of an interrupted program.
void PrepareStandardStreams();
bool IsTerminal(TStandardStream Stream);
// Writes Text: to a terminal as text it shows, to a file or a pipe as UTF-8 (file names' bytes as
// they are on the disk); the failure.
TErrorCode WriteStandard(TStandardStream Stream, const QString &Text);
// Reads one line typed on the terminal, without its line break; false at the end of input.
bool ReadTerminalLine(QString &Line);
