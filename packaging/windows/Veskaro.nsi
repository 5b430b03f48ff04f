; The per-user installer of Veskaro. It never asks for elevation: it installs into the user's own
; %LOCALAPPDATA%\Programs\Veskaro, puts a shortcut into the user's Start menu and an entry into
; the user's list of installed programs (HKCU). make-package.sh runs makensis on it with:
;   VERSION, VERSION_MAJOR, VERSION_MINOR  the project's version and its first two parts
;   PUBLISHER                              the publisher shown in the list of installed programs
;   ESTIMATED_SIZE                         the installed size in KiB
;   ICON                                   the large icon of the setup, the uninstaller and the
;                                          program's shortcut and entry, installed as ICON_NAME
;   ICON_NAME                              that icon's name in the program folder
;   SIDE_BITMAP                            the picture of the welcome and finish pages, 164 x 314
;   STAGE_FILES                            the files of the program folder, into ${STAGE}
;   COMMIT_FILES                           the same files moved from ${STAGE} into the folder
;   UNINSTALL_FILES                        the files of the program folder, to remove
;   OUTFILE                                the installer to write
;   SIGN                                   optional: a command that signs the file %1 in place

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh
!include FileFunc.nsh

!define PRODUCT "Veskaro"
!define PROGRAM "tovrand.exe"
!define LOOKUP "tovrand-lookup.exe"
!define UNINSTALL_KEYS "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_KEYS}\${PRODUCT}"
!define DEFAULT_FOLDER "$LOCALAPPDATA\Programs"
; Where the setup puts the new files first, inside the program folder so that moving them in
; never crosses a drive.
!define STAGE "$INSTDIR\~setup.tmp"

!ifdef SIGN
  !finalize '${SIGN} "%1"' = 0
  !uninstfinalize '${SIGN} "%1"' = 0
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "${DEFAULT_FOLDER}\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_MAJOR}.${VERSION_MINOR}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a user whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString NeedsWindows10 ${LANG_ENGLISH} "${PRODUCT} needs Windows 10 or later."
LangString NeedsWindows10 ${LANG_SIMPCHINESE} "${PRODUCT} 需要 Windows 10 或更高版本。"
LangString CloseProgram ${LANG_ENGLISH} "${PRODUCT} is running. Close it, then press Retry."
LangString CloseProgram ${LANG_SIMPCHINESE} "${PRODUCT} 正在运行。请先关闭它，然后按“重试”。"
LangString OldNotRemoved ${LANG_ENGLISH} "The installed copy of ${PRODUCT} could not be removed."
LangString OldNotRemoved ${LANG_SIMPCHINESE} "无法删除已安装的 ${PRODUCT}。"
LangString NotWritten ${LANG_ENGLISH} "The files of ${PRODUCT} could not be written. The installed copy, if any, is unchanged."
LangString NotWritten ${LANG_SIMPCHINESE} "无法写入 ${PRODUCT} 的文件。已安装的副本（如果有）保持不变。"

; Sets $R9 to 1 while a program of ours runs that a setup or uninstall must not pull the files
; from under: a copy of the window anywhere in this session (it holds the named mutex "Veskaro"),
; or either program in FOLDER, however it was started. Windows lets nobody open the file of a
; running program for writing, so an existing program file that cannot be opened so is in use.
!macro FindRunning FOLDER
  StrCpy $R9 0
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${PRODUCT}") p .R8'
  ${If} $R8 P<> 0
    System::Call 'kernel32::CloseHandle(p R8)'
    StrCpy $R9 1
  ${EndIf}
  !insertmacro FindRunningFile "${FOLDER}\${PROGRAM}"
  !insertmacro FindRunningFile "${FOLDER}\${LOOKUP}"
!macroend
!macro FindRunningFile FILE
  ${If} ${FileExists} "${FILE}"
    ; GENERIC_WRITE, shared with everyone else, OPEN_EXISTING.
    System::Call 'kernel32::CreateFileW(w "${FILE}", i 0x40000000, i 7, p 0, i 3, i 0, p 0) p .R8'
    ${If} $R8 P= -1
      StrCpy $R9 1
    ${Else}
      System::Call 'kernel32::CloseHandle(p R8)'
    ${EndIf}
  ${EndIf}
!macroend

; Waits until no program of ours runs (see FindRunning) in FOLDER: asks the user to close it and
; retry. A silent run, or a user who cancels, ends with status 2 after ON_REFUSAL, which undoes
; what was done so far; nothing installed is touched.
!macro WaitUntilClosed FOLDER ON_REFUSAL
  ${Do}
    !insertmacro FindRunning "${FOLDER}"
    ${If} $R9 = 0
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(CloseProgram)" /SD IDCANCEL IDRETRY`
      ${ON_REFUSAL}
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend

; The folder of the installed copy, if there is one, into $R7.
!macro InstalledFolder
  ReadRegStr $R7 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R7 != ""
  ${AndIfNot} ${FileExists} "$R7\Uninstall.exe"
    StrCpy $R7 ""
  ${EndIf}
!macroend

; Checks both the installed copy and the chosen folder, which may differ.
!macro WaitUntilAllClosed ON_REFUSAL
  !insertmacro InstalledFolder
  ${If} $R7 != ""
    !insertmacro WaitUntilClosed "$R7" "${ON_REFUSAL}"
  ${EndIf}
  !insertmacro WaitUntilClosed "$INSTDIR" "${ON_REFUSAL}"
!macroend

Function .onInit
  ${IfNot} ${AtLeastWin10}
    IfSilent +2
      MessageBox MB_OK|MB_ICONSTOP "$(NeedsWindows10)"
    SetErrorLevel 1
    Quit
  ${EndIf}
  !insertmacro WaitUntilAllClosed Nop
FunctionEnd

; Takes the new files out again, and the folder when it is left empty (a first install).
Function RemoveStage
  SetOutPath "$TEMP"  ; the working folder, which nobody can remove
  RMDir /r "${STAGE}"
  RMDir "$INSTDIR"
FunctionEnd

Function .onInstFailed
  Call RemoveStage
FunctionEnd

; The installed copy, of any version, is removed by its own uninstaller, so that nothing of it
; stays behind; it runs in place (_?=), refuses while a program of its folder runs, and leaves
; its own file to us (/upgrade).
Function RemoveInstalledCopy
  !insertmacro InstalledFolder
  ${If} $R7 == ""
    Return
  ${EndIf}
  ClearErrors
  ExecWait '"$R7\Uninstall.exe" /S /upgrade _?=$R7' $1
  ${If} ${Errors}
  ${OrIf} $1 != 0
    Call RemoveStage
    IfSilent +2
      MessageBox MB_OK|MB_ICONSTOP "$(OldNotRemoved)"
    SetErrorLevel 2
    Quit
  ${EndIf}
  Delete "$R7\Uninstall.exe"
  RMDir "$R7"
FunctionEnd

; Moves the file FILE (a path inside the folder) from ${STAGE} into its place.
!macro Commit FILE
  Delete "$INSTDIR\${FILE}"
  Rename "${STAGE}\${FILE}" "$INSTDIR\${FILE}"
!macroend

; An upgrade first writes every new file beside the installed copy, which stays whole and
; working until they are all in: a failure or an abort up to there leaves it as it was. Only
; then is the old copy removed and the new files moved into their places.
Section
  !insertmacro WaitUntilAllClosed Nop
  RMDir /r "${STAGE}"
  ClearErrors
  !include "${STAGE_FILES}"
  WriteUninstaller "${STAGE}\Uninstall.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
    Abort
  ${EndIf}

  SetOutPath "$INSTDIR"  ; the working folder, no longer inside ${STAGE}
  !insertmacro WaitUntilAllClosed "Call RemoveStage"
  Call RemoveInstalledCopy
  ClearErrors
  !include "${COMMIT_FILES}"
  !insertmacro Commit "Uninstall.exe"
  RMDir /r "${STAGE}"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
    Abort
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${ICON_NAME}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${ICON_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  ; In place (_?=), so that it ends only when done, with its real status.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller runs either from a copy of itself in the temporary folder (NSIS starts that
; copy and ends at once, status 0), or in place (_?=), which ends only when done, with its real
; status: 0, or 2 while a program of ours runs. Run in place, it cannot delete its own file, so
; it leaves that to a copy of itself started with /cleanup, which waits until it has ended.
Function un.onInit
  ${GetOptions} $CMDLINE "/cleanup" $0
  ${IfNot} ${Errors}
    Call un.RemoveUninstaller
    ; This copy goes when Windows next starts, where the user may have that done.
    Delete /REBOOTOK "$EXEPATH"
    Quit
  ${EndIf}
  !insertmacro WaitUntilClosed "$INSTDIR" Nop
FunctionEnd

; Deletes Uninstall.exe as soon as the uninstaller that ran in place has ended (within 30 s),
; then the folder and the default folder above it if they are empty.
Function un.RemoveUninstaller
  ${For} $1 1 300
    Delete "$INSTDIR\Uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  RMDir "$INSTDIR"
  ${If} "$INSTDIR" == "${DEFAULT_FOLDER}\${PRODUCT}"
    RMDir "${DEFAULT_FOLDER}"
  ${EndIf}
FunctionEnd

; Removes exactly what the installer made: its files one by one, then each folder if it is empty,
; so a file the user put into the program folder stays, and the folder with it.
Section "Uninstall"
  !insertmacro WaitUntilClosed "$INSTDIR" Nop
  !include "${UNINSTALL_FILES}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "${UNINSTALL_KEYS}"
  ; A setup that upgrades deletes Uninstall.exe itself.
  ${GetOptions} $CMDLINE "/upgrade" $0
  ${If} ${Errors}
    ${If} "$EXEDIR" == "$INSTDIR"
      SetOutPath "$TEMP"  ; the copy's working folder, which must not be the one it removes
      GetTempFileName $0
      CopyFiles /SILENT /FILESONLY "$EXEPATH" "$0"
      Exec '"$0" /cleanup _?=$INSTDIR'
    ${Else}
      Call un.RemoveUninstaller
    ${EndIf}
  ${EndIf}
SectionEnd
