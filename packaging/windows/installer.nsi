; The Windows setup, 64-bit, in French (scripts/package makes it): makensis -DVERSION=...
; -DPUBLISHER=... -DWEBSITE=... -DICON=... -DPICTURE=<the welcome and finish pages' bitmap>
; -DFILES=<the File lines of the installed folder> -DREMOVE=<the lines that remove them>
; -DOUTFILE=<the setup>. Silent with /S (and /D=folder);
; Uninstall.exe /S likewise.
Unicode true
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sublexa"
!define PROGID "Sublexa.Subtitle"

Name "Sublexa"
BrandingText "Sublexa ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Sublexa"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1036 "ProductName" "Sublexa"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de Sublexa"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Sublexa.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Section
    SetShellVarContext all
    SetRegView 64
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    ; The shortcut starts in the folder it is made in: the program's own, as Windows programs
    ; start (the program's dialog does not take its start from there).
    SetOutPath "$INSTDIR"
    CreateShortCut "$SMPROGRAMS\Sublexa.lnk" "$INSTDIR\Sublexa.exe"

    ; Programmes et fonctionnalités
    WriteRegStr HKLM "${KEY}" "DisplayName" "Sublexa"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${KEY}" "URLInfoAbout" "${WEBSITE}"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\Sublexa.exe,0"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
    SectionGetSize 0 $0
    WriteRegDWORD HKLM "${KEY}" "EstimatedSize" $0

    ; Offered under "Ouvrir avec" for both types, the user's default program left as it is.
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Sous-titres"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\Sublexa.exe,0"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\Sublexa.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\.srt\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKLM "Software\Classes\.vtt\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKLM "Software\Classes\Applications\Sublexa.exe" "FriendlyAppName" "Sublexa"
    WriteRegStr HKLM "Software\Classes\Applications\Sublexa.exe\SupportedTypes" ".srt" ""
    WriteRegStr HKLM "Software\Classes\Applications\Sublexa.exe\SupportedTypes" ".vtt" ""
    WriteRegStr HKLM "Software\Classes\Applications\Sublexa.exe\shell\open\command" "" '"$INSTDIR\Sublexa.exe" "%1"'
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    SetRegView 64
    !include "${REMOVE}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Sublexa.lnk"
    DeleteRegKey HKLM "${KEY}"
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    DeleteRegKey HKLM "Software\Classes\Applications\Sublexa.exe"
    DeleteRegValue HKLM "Software\Classes\.srt\OpenWithProgids" "${PROGID}"
    DeleteRegValue HKLM "Software\Classes\.vtt\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKLM "Software\Classes\.srt\OpenWithProgids"
    DeleteRegKey /ifempty HKLM "Software\Classes\.vtt\OpenWithProgids"
    DeleteRegKey /ifempty HKLM "Software\Classes\.srt"
    DeleteRegKey /ifempty HKLM "Software\Classes\.vtt"
SectionEnd
