#include "uDesktop.h"
#include "uMessages.h"
#include "uSubtitleFormat.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>
#include <shlobj.h>
#include <shobjidl.h>
#include <vector>

// Tahoma is part of Windows. Wine has its own, but Debian's Wine 8 looks for its font folder at
// Z:\usr\share\wine\..\fonts, a path its file layer does not resolve, so no program under it
// sees that Tahoma, nor "MS Shell Dlg 2", which stands for it; Qt would then take the first
// family it knows, a serif one. Tahoma then stands for a sans-serif the system has, as the
// system classes its fonts: the first of the usual ones, else the first TrueType one.
void AddWindowFonts()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return;
    QStringList SansSerif;
    LOGFONTW Wanted = {};
    Wanted.lfCharSet = DEFAULT_CHARSET;
    const HDC Screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(
        Screen, &Wanted,
        [](const LOGFONTW *Font, const TEXTMETRICW *, DWORD Type, LPARAM Found) {
            if ((Type & TRUETYPE_FONTTYPE) && (Font->lfPitchAndFamily & 0xF0) == FF_SWISS
                && (Font->lfPitchAndFamily & 0x03) != FIXED_PITCH && Font->lfFaceName[0] != L'@')
                *reinterpret_cast<QStringList *>(Found)
                    << QString::fromWCharArray(Font->lfFaceName);
            return 1;
        },
        LPARAM(&SansSerif), 0);
    ::ReleaseDC(nullptr, Screen);
    if (SansSerif.isEmpty())
        return;
    QString Chosen = SansSerif.first();
    for (const char *Usual : {"Segoe UI", "Arial", "Verdana", "Liberation Sans", "DejaVu Sans"})
        if (SansSerif.contains(QLatin1String(Usual))) {
            Chosen = QLatin1String(Usual);
            break;
        }
    QFont::insertSubstitution(QStringLiteral("Tahoma"), Chosen);
}

bool WatchFrame(QWidget *, std::function<void()>)
{
    return false;
}

// The system's own dialog, asked directly: Qt's QFileDialog, native or not, writes its state
// into the registry (HKCU\Software\QtProject), and always hands the system a starting folder.

namespace {

// Releases a COM interface at the end of its scope.
template<typename T> class TComPtr
{
public:
    TComPtr() = default;
    TComPtr(const TComPtr &) = delete;
    TComPtr &operator=(const TComPtr &) = delete;
    ~TComPtr()
    {
        if (FPointer)
            FPointer->Release();
    }
    T *operator->() const { return FPointer; }
    T *Get() const { return FPointer; }
    T **Receive() { return &FPointer; }

private:
    T *FPointer = nullptr;
};

const wchar_t *Wide(const QString &Text)
{
    return reinterpret_cast<const wchar_t *>(Text.utf16());
}

} // namespace

QString ChooseFileToOpen(QWidget *Parent)
{
    TComPtr<IFileOpenDialog> Dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(Dialog.Receive()))))
        return {};
    FILEOPENDIALOGOPTIONS Options = 0;
    Dialog->GetOptions(&Options);
    // Any typed name is taken, the run reports a missing file; the current folder stays.
    Dialog->SetOptions((Options & ~FOS_FILEMUSTEXIST) | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    const QString Title = SOpenDialogTitle;
    // Each format's files, then every file.
    QStringList Names, Patterns;
    for (const TFormatTraits &Format : FormatTraits) {
        Names << Format.DialogFilter;
        Patterns << u'*' + Format.Extension.toString();
    }
    Names << SOpenDialogAll.arg(QStringLiteral("*.*"));
    Patterns << QStringLiteral("*.*");
    std::vector<COMDLG_FILTERSPEC> Types;
    for (qsizetype I = 0; I < Names.size(); ++I)
        Types.push_back({Wide(Names[I]), Wide(Patterns[I])});
    const QString DefaultExtension = Traits(sffVtt).Extension.sliced(1).toString();
    Dialog->SetTitle(Wide(Title));
    Dialog->SetFileTypes(UINT(Types.size()), Types.data());
    Dialog->SetFileTypeIndex(UINT(Types.size())); // from 1: every file
    Dialog->SetDefaultExtension(Wide(DefaultExtension));
    // Where Windows has no memory of this program's last folder: the user's documents, as
    // Windows itself does (Wine would take the current folder, the program's own).
    TComPtr<IShellItem> Documents;
    if (SUCCEEDED(::SHGetKnownFolderItem(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr,
                                         IID_PPV_ARGS(Documents.Receive()))))
        Dialog->SetDefaultFolder(Documents.Get());
    const HWND Owner = Parent ? HWND(Parent->window()->winId()) : nullptr;
    TComPtr<IShellItem> Chosen;
    wchar_t *Path = nullptr;
    if (FAILED(Dialog->Show(Owner)) || FAILED(Dialog->GetResult(Chosen.Receive()))
        || FAILED(Chosen->GetDisplayName(SIGDN_FILESYSPATH, &Path)))
        return {};
    const QString Result = QString::fromWCharArray(Path);
    ::CoTaskMemFree(Path);
    return Result;
}
