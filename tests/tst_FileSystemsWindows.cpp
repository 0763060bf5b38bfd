/*
 * Runs conversions on Windows and compares the exact French messages, the logged steps and the
 * files left in the folder. QtTest calls init before each test and each data row, so every run
 * starts in an empty temporary folder, which Path, Hold and Files all work on. Some tests drive
 * the conversion in this process through TTestConversion, which supplies answers to the name
 * prompt and records log lines and queries. Others start the real program with RunProgram, to
 * check its exit status, output bytes and command line.
 */
#include "TTestConversion.h"
#include "uFileSystem.h"

#include <QtTest>
#include <windows.h>

// The file layer on Windows: devices, files held open by other programs, long and wide names.
// (A name taken between the prompt and the save: tst_ConversionRun, on every platform.)
class TFileSystemsWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void RefusesWhatIsNotAFile_data();
    void RefusesWhatIsNotAFile();
    void ReportsAFileHeldOpen();
    void NeverReplacesAFileHeldOpen();
    void ConvertsALongPath();
    void ConvertsANameOutsideTheAnsiCodePage();
    void GivesEveryReasonInFrench();

private:
    QString Path(const QString &Name) const
    {
        return QDir::toNativeSeparators(FFolder->filePath(Name));
    }
    // Opens Name as another program would, sharing nothing; closed with CloseHandle.
    HANDLE Hold(const QString &Name) const
    {
        // A share mode of 0 makes other attempts to open the file fail until the handle is closed.
        // The file must already exist (OPEN_EXISTING), otherwise the result is
        // INVALID_HANDLE_VALUE, which callers check.
        return CreateFileW(reinterpret_cast<const wchar_t *>(Path(Name).utf16()),
                           GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    QStringList Files() const { return EntriesOf(FFolder->path()); }

    std::unique_ptr<QTemporaryDir> FFolder;
};

void TFileSystemsWindowsTest::init()
{
    // Assigning the new folder destroys the previous one, and QTemporaryDir then deletes its
    // contents.
    FFolder = std::make_unique<QTemporaryDir>();
}

void TFileSystemsWindowsTest::RefusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Reason");
    const QString Device = "Le nom désigne un périphérique, pas un fichier.";
    // Classic Win32 path rules reserve these names even with an extension and inside an ordinary
    // folder, so no such file needs to be created.
    QTest::newRow("NUL.srt") << "NUL.srt" << Device;
    QTest::newRow("CON.vtt") << "CON.vtt" << Device;
    QTest::newRow("COM1.srt") << "COM1.srt" << Device;
    QTest::newRow("device path") << "\\\\.\\NUL.srt" << Device;
    QTest::newRow("named pipe") << "\\\\.\\pipe\\sublexa.srt"
                                << "Le nom désigne un tube nommé, pas un fichier.";
    QTest::newRow("folder") << "folder.vtt"
                            << "Le nom désigne un dossier, pas un fichier.";
}

void TFileSystemsWindowsTest::RefusesWhatIsNotAFile()
{
    QFETCH(QString, Name);
    QFETCH(QString, Reason);
    // Made for every row, not just the folder one, so that the final listing is the same for all
    // and shows that nothing was added.
    QVERIFY(QDir(FFolder->path()).mkdir("folder.vtt"));
    // Names starting with two backslashes are already complete device paths; the others are placed
    // in the temporary folder.
    const QString Source = Name.startsWith("\\\\") ? Name : Path(Name);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Source),
             QString("Impossible d'ouvrir le fichier \"%1\". %2").arg(Source, Reason));
    QCOMPARE(Conversion.Log.last(), QString("- Lecture du fichier..."));
    QCOMPARE(Files(), QStringList {"folder.vtt"});
}

// A subtitle open in an editor that shares nothing is reported as such, and left alone.
void TFileSystemsWindowsTest::ReportsAFileHeldOpen()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    const HANDLE Held = Hold("a.vtt");
    QVERIFY(Held != INVALID_HANDLE_VALUE);
    const TRunResult Result = RunProgram(SUBLEXA_CONVERT, {"a.vtt"}, FFolder->path());
    // Released before the checks, because a failing QCOMPARE returns at once and would leave the
    // file held.
    CloseHandle(Held);
    QCOMPARE(Result.Status, 1);
    QCOMPARE(QString::fromUtf8(Result.Err),
             QString("sublexa-convert: Impossible d'ouvrir le fichier \"a.vtt\". Le fichier est "
                     "utilisé par un autre programme.\r\n"));
    QCOMPARE(Files(), QStringList {"a.vtt"});
}

// An output name held open by another program is as taken as any other.
void TFileSystemsWindowsTest::NeverReplacesAFileHeldOpen()
{
    WriteAll(Path("a.vtt"), SimpleVtt);
    WriteAll(Path("a.srt"), "old");
    const HANDLE Held = Hold("a.srt");
    QVERIFY(Held != INVALID_HANDLE_VALUE);
    TTestConversion Conversion;
    Conversion.Answers = {QString("b")};
    QCOMPARE(Conversion.Run(Path("a.vtt")), QString("converted"));
    // The hold shares nothing, so a.srt can be read back only after this.
    CloseHandle(Held);
    // One query only: the name b was free, so the first answer was enough.
    QCOMPARE(Conversion.Queries.size(), 1);
    QCOMPARE(ReadAll(Path("a.srt")), QByteArray("old"));
    QCOMPARE(ReadAll(Path("b.srt")), SimpleSrt);
    QCOMPARE(Files(), QStringList({"a.srt", "a.vtt", "b.srt"}));
}

void TFileSystemsWindowsTest::ConvertsALongPath()
{
    QString Folder = FFolder->path();
    // Each pass adds 41 characters: a 50-character start grows to 296, then 337, well past the
    // classic MAX_PATH of 260, while each folder name stays short enough to be legal.
    while (Folder.size() < 300)
        Folder += "/" + QString(40, u'd');
    QVERIFY(QDir().mkpath(Folder));
    const QString Source = QDir::toNativeSeparators(Folder + "/a.vtt");
    QVERIFY(Source.size() > 300);
    WriteAll(Source, SimpleVtt);
    TTestConversion Conversion;
    QCOMPARE(Conversion.Run(Source), QString("converted"));
    QCOMPARE(ReadAll(Folder + "/a.srt"), SimpleSrt);
}

// Names are UTF-16 from the command line to the file: none goes through the ANSI code page.
void TFileSystemsWindowsTest::ConvertsANameOutsideTheAnsiCodePage()
{
    // Code page 1252, for example, has the accented letter and the dash but not the Japanese
    // characters.
    const QString Name = QString::fromUtf8("épisode – 東京");
    WriteAll(Path(Name + ".srt"), SimpleSrt);
    const TRunResult Result = RunProgram(SUBLEXA_CONVERT, {Name + ".srt"}, FFolder->path());
    QCOMPARE(Result.Status, 0);
    QVERIFY(
        QString::fromUtf8(Result.Out).contains("- Sauvegarde du fichier \"" + Name + ".vtt\"..."));
    QCOMPARE(ReadAll(Path(Name + ".vtt")),
             QByteArray("WEBVTT\r\n\r\n1\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n"));
}

// The system's own texts are in the system's language: none of them may reach the user.
void TFileSystemsWindowsTest::GivesEveryReasonInFrench()
{
    for (DWORD ErrorCode = 1; ErrorCode < 16000; ++ErrorCode) {
        const QString Reason = SystemErrorText(ErrorCode);
        wchar_t *System = nullptr;
        // Inserts are ignored because some messages contain placeholders for which no arguments
        // are given here. For a code without a message, Length is 0 and System stays null, which
        // gives an empty text.
        const DWORD Length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, ErrorCode, 0, reinterpret_cast<wchar_t *>(&System), 0, nullptr);
        // System messages end with a line break, which would keep the search below from matching.
        const QString SystemText = QString::fromWCharArray(System, int(Length)).trimmed();
        LocalFree(System);
        // The empty case is tested first because every string contains the empty string.
        QVERIFY2(!Reason.isEmpty() && (SystemText.isEmpty() || !Reason.contains(SystemText)),
                 qPrintable(Reason));
    }
    QCOMPARE(SystemErrorText(ERROR_LOCK_VIOLATION),
             QString("Le fichier est utilisé par un autre programme."));
    // A code without a French text of its own is reported by its number.
    QCOMPARE(SystemErrorText(12345), QString("Erreur système 12345."));
}

QTEST_GUILESS_MAIN(TFileSystemsWindowsTest)
#include "tst_FileSystemsWindows.moc"
