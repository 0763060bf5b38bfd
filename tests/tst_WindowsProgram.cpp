/*
 * Runs one data-driven test over two built executables, reading what Windows would read from each
 * file without starting it. The version strings are checked first, then the file is mapped as data
 * to look up its icon and manifest. A failed check ends the current row only.
 */
#include <QtTest>
#include <windows.h>

// What Windows shows of the programs: their file properties, icon and manifest.
class TWindowsProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void CarriesItsProperties_data();
    void CarriesItsProperties();
};

void TWindowsProgramTest::CarriesItsProperties_data()
{
    // The column name must match the variable in QFETCH, which looks it up by that text at run
    // time.
    QTest::addColumn<QString>("Program");
    QTest::newRow("Sublexa") << SUBLEXA_WINDOW;
    QTest::newRow("sublexa-convert") << SUBLEXA_CONVERT;
}

void TWindowsProgramTest::CarriesItsProperties()
{
    QFETCH(QString, Program);
    const std::wstring Name = QDir::toNativeSeparators(Program).toStdWString();
    DWORD Ignored = 0;
    // A size of 0 means no version information was found; the array is then empty and the next
    // check fails.
    QByteArray Info(int(GetFileVersionInfoSizeW(Name.c_str(), &Ignored)), '\0');
    QVERIFY(!Info.isEmpty()
            && GetFileVersionInfoW(Name.c_str(), 0, DWORD(Info.size()), Info.data()));
    // Info must outlive each call, since Text points into it. Length counts the terminating null,
    // which is removed so that the comparisons match. A missing key gives an empty string.
    auto Value = [&](const wchar_t *Key) {
        wchar_t *Text = nullptr;
        UINT Length = 0;
        const std::wstring Path = std::wstring(L"\\StringFileInfo\\040C04B0\\") + Key;
        return VerQueryValueW(Info.data(), Path.c_str(), reinterpret_cast<void **>(&Text), &Length)
            ? QString::fromWCharArray(Text, int(Length)).remove(QChar(0))
            : QString();
    };
    QCOMPARE(Value(L"FileDescription"),
             QString("Convertit des sous-titres VTT en SRT ou inversement"));
    QCOMPARE(Value(L"FileVersion"), QString("1.0.0.0"));
    QCOMPARE(Value(L"ProductName"), QString("Sublexa"));

    const HMODULE Module = LoadLibraryExW(
        Name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY(Module);
    // Resource ID 1 is where Windows looks for an executable's own manifest.
    const HRSRC Manifest = FindResourceW(Module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    const HRSRC Icon = FindResourceW(Module, L"IDI_ICON1", RT_GROUP_ICON);
    // QByteArray copies the bytes, so Text stays valid after the module is freed.
    const QByteArray Text = Manifest
        ? QByteArray(static_cast<const char *>(LockResource(LoadResource(Module, Manifest))),
                     int(SizeofResource(Module, Manifest)))
        : QByteArray();
    // Freed before the checks, because a failing QVERIFY returns at once and would leave the
    // module loaded.
    FreeLibrary(Module);
    QVERIFY(Icon);
    QVERIFY(Text.contains("<dpiAwareness "
                          "xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                          "WindowsSettings\">PerMonitorV2</dpiAwareness>"));
    QVERIFY(Text.contains(">true</longPathAware>"));
    QVERIFY(Text.contains("Microsoft.Windows.Common-Controls"));
}

QTEST_GUILESS_MAIN(TWindowsProgramTest)
#include "tst_WindowsProgram.moc"
