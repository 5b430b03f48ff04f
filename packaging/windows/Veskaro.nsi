; The per-user installer of Veskaro. It never asks for elevation: it installs into the user's own
; %LOCALAPPDATA%\Programs\Veskaro, puts a shortcut into the user's Start menu and an entry into
; the user's list of installed programs (HKCU). make-package.sh runs makensis on it with:
;   VERSION                                the project's version
;   BINARY_VERSION                         the same in four numbers, as the version resource of
;                                          tovrand-lookup.exe has it: 1.0.20130320 is 1.0.2013.320
;   PUBLISHER                              the publisher shown in the list of installed programs
;   ESTIMATED_SIZE                         the installed size in KiB
;   ICON                                   the large icon of the setup, the uninstaller and the
;                                          program's shortcut and entry, installed as ICON_NAME
;   ICON_NAME                              that icon's name in the program folder
;   SIDE_BITMAP                            the picture of the welcome and finish pages, 164 x 314
;   STAGE_FILES                            the files of the program folder, into ${STAGE}
;   COMMIT_FILES                           the same files moved from ${STAGE} into the folder
;   UNINSTALL_FILES                        the files of the program folder, ${UninstallFile}
;                                          each, then its folders, ${UninstallFolder} each,
;                                          deepest first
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
!include WordFunc.nsh

!define PRODUCT "Veskaro"
!define PROGRAM "tovrand.exe"
!define LOOKUP "tovrand-lookup.exe"
!define UNINSTALL_KEYS "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_KEYS}\${PRODUCT}"
!define DEFAULT_FOLDER "$LOCALAPPDATA\Programs"
; Where the setup puts the new files first: a folder of its own inside the program folder, so
; that moving them in never crosses a drive (see OwnFolder).
!define STAGE "$Stage"

!ifdef SIGN
  !finalize '${SIGN} "%1"' = 0
  !uninstfinalize '${SIGN} "%1"' = 0
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "${DEFAULT_FOLDER}\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${BINARY_VERSION}"
VIFileVersion "${BINARY_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup and Uninstall"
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
LangString OtherSetup ${LANG_ENGLISH} "Another setup or uninstall of ${PRODUCT} is running. Let it finish, then press Retry."
LangString OtherSetup ${LANG_SIMPCHINESE} "另一个 ${PRODUCT} 安装或卸载程序正在运行。请等它结束，然后按“重试”。"
LangString FileInUse ${LANG_ENGLISH} "Another program is using $BusyFile. Close it, then press Retry. The installed copy of ${PRODUCT} stays as it is."
LangString FileInUse ${LANG_SIMPCHINESE} "另一个程序正在使用 $BusyFile。请先关闭它，然后按“重试”。已安装的 ${PRODUCT} 保持不变。"
LangString NotWritten ${LANG_ENGLISH} "The files of ${PRODUCT} could not be written. The installed copy, if any, is unchanged."
LangString NotWritten ${LANG_SIMPCHINESE} "无法写入 ${PRODUCT} 的文件。已安装的副本（如果有）保持不变。"

; Sets $R9 to 1 while a program of ours runs from FOLDER, however it was started, whose files a
; setup or uninstall must not pull away. Windows lets nobody open the file of a running program
; for writing, so an existing program file that cannot be opened so is in use. A copy running
; from another folder (a portable one) is none of our business.
!macro FindRunning FOLDER
  StrCpy $R9 0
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

; Keeps setups and uninstalls apart: takes the mutex SETUP_LOCK, which the process holds until
; it ends. A silent run waits up to SILENT_LOCK_WAIT ms for another one to end; a run with its
; pages asks the user to let that one finish and retry. A silent run that waited in vain, or a
; user who cancels, ends with status 2, nothing touched.
!define SETUP_LOCK "Local\${PRODUCT}-setup"
!define SILENT_LOCK_WAIT 120000
!macro TakeSetupLock
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_LOCK}") p .R8'
  ${Do}
    StrCpy $R9 1000
    IfSilent 0 +2
      StrCpy $R9 ${SILENT_LOCK_WAIT}
    ${If} $R8 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p R8, i R9) i .R9'
    ${EndIf}
    ; Ours (WAIT_OBJECT_0), or left by a process that ended without letting go (WAIT_ABANDONED).
    ${If} $R9 = 0
    ${OrIf} $R9 = 0x80
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(OtherSetup)" /SD IDCANCEL IDRETRY`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend

; A folder of this process's own beside FOLDER's files, named after the process so that no other
; run shares it: "FOLDER\~KIND-<process id>.tmp", into the variable VAR.
!macro OwnFolder VAR FOLDER KIND
  System::Call 'kernel32::GetCurrentProcessId() i .R8'
  StrCpy ${VAR} "${FOLDER}\~${KIND}-$R8.tmp"
!macroend

Var MoveFrom      ; MoveTree's source folder
Var MoveTo        ; its target folder
Var MoveMode      ; "aside", "back" or "leftovers", see MoveTree
Var MoveList      ; the file listing the files to move, one relative path a line
Var MoveHandle
Var MoveEntry
Var BusyFile      ; the first file that could not be moved, "" for none
Var EmptyFolders  ; how many empty folders RemoveEmptyFolders found in its last round

; Moves the files of $MoveFrom, in all its subfolders, to the same places under $MoveTo, and
; sets $BusyFile to the first one that could not be moved (a file another program holds open
; without letting it be deleted, say), "" when all moved. Entries of $MoveFrom named ~* (the
; temporary folders of setups and uninstalls) are passed over. The modes:
;   aside      stops at the first file that does not move;
;   back       moves whatever it can;
;   leftovers  moves a file that $MoveTo does not have, and deletes one that it has, and
;              Uninstall.exe at the top.
!macro MoveTreeFunctions PREFIX
Function ${PREFIX}MoveTree
  StrCpy $BusyFile ""
  InitPluginsDir
  GetTempFileName $MoveList "$PLUGINSDIR"
  FileOpen $MoveHandle $MoveList w
  ${Locate} "$MoveFrom" "/L=F /M=*.* /G=1" "${PREFIX}ListFile"
  FileClose $MoveHandle
  FileOpen $MoveHandle $MoveList r
  ${Do}
    ClearErrors
    FileReadUTF16LE $MoveHandle $MoveEntry
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    StrCpy $MoveEntry $MoveEntry -2  ; the line end
    ${If} $MoveMode == "leftovers"
      ${If} $MoveEntry == "Uninstall.exe"
      ${OrIf} ${FileExists} "$MoveTo\$MoveEntry"
        Delete "$MoveFrom\$MoveEntry"
        ${Continue}
      ${EndIf}
    ${EndIf}
    ${GetParent} "$MoveTo\$MoveEntry" $R8
    CreateDirectory "$R8"
    ClearErrors
    Rename "$MoveFrom\$MoveEntry" "$MoveTo\$MoveEntry"
    ${If} ${Errors}
    ${AndIf} $BusyFile == ""
      StrCpy $BusyFile "$MoveFrom\$MoveEntry"
      ${If} $MoveMode == "aside"
        ${Break}
      ${EndIf}
    ${EndIf}
  ${Loop}
  FileClose $MoveHandle
  Delete $MoveList
FunctionEnd

; Removes the empty folders under $MoveFrom, those left empty by that too, and so on, then
; $MoveFrom itself if it is left empty; a file in them keeps its folder.
Function ${PREFIX}RemoveEmptyFolders
  ${Do}
    StrCpy $EmptyFolders 0
    ${Locate} "$MoveFrom" "/L=DE /M=*.* /G=1" "${PREFIX}RemoveEmptyFolder"
  ${LoopUntil} $EmptyFolders = 0
  RMDir "$MoveFrom"
FunctionEnd
Function ${PREFIX}RemoveEmptyFolder
  RMDir $R9
  IntOp $EmptyFolders $EmptyFolders + 1
  Push ""  ; go on
FunctionEnd

; ${Locate}'s call for each file: $R9 is its path.
Function ${PREFIX}ListFile
  StrLen $0 "$MoveFrom\"
  StrCpy $1 $R9 "" $0
  StrCpy $2 $1 1
  ${If} $2 != "~"
    FileWriteUTF16LE $MoveHandle "$1$\r$\n"
  ${EndIf}
  Push ""  ; go on
FunctionEnd
!macroend
!insertmacro MoveTreeFunctions ""
!insertmacro MoveTreeFunctions "un."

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

Var Stage        ; where this setup writes the new files first
Var OldFolder    ; the folder of the installed copy, "" for none
Var OldAside     ; where that copy's files wait while the new ones move in
Var FolderAside  ; the same for files in the chosen folder when it is another one

Function .onInit
  ${IfNot} ${AtLeastWin10}
    IfSilent +2
      MessageBox MB_OK|MB_ICONSTOP "$(NeedsWindows10)"
    SetErrorLevel 1
    Quit
  ${EndIf}
  !insertmacro TakeSetupLock
  !insertmacro WaitUntilAllClosed Nop
FunctionEnd

; Takes the new files out again, and the folder when it is left empty (a first install).
Function RemoveStage
  SetOutPath "$TEMP"  ; the working folder, which nobody can remove
  RMDir /r "$Stage"
  RMDir "$INSTDIR"
FunctionEnd

Function .onInstFailed
  Call RemoveStage
FunctionEnd

; Moves the files of FOLDER (but setups' temporary folders) aside into ASIDE; when one of them
; does not move, moves back those that did and clears ASIDE. $BusyFile names that file.
!macro MoveAside FOLDER ASIDE
  StrCpy $MoveFrom "${FOLDER}"
  StrCpy $MoveTo "${ASIDE}"
  StrCpy $MoveMode "aside"
  Call MoveTree
  ${If} $BusyFile != ""
    Push $BusyFile
    !insertmacro MoveBack "${ASIDE}" "${FOLDER}"
    Pop $BusyFile
  ${EndIf}
!macroend
; Moves whatever is in ASIDE back into FOLDER and removes ASIDE (a file that would not move
; back stays there, and the folder with it).
!macro MoveBack ASIDE FOLDER
  ${If} "${ASIDE}" != ""
    StrCpy $MoveFrom "${ASIDE}"
    StrCpy $MoveTo "${FOLDER}"
    StrCpy $MoveMode "back"
    Call MoveTree
    StrCpy $MoveFrom "${ASIDE}"
    Call RemoveEmptyFolders
  ${EndIf}
!macroend

; Moves the files of the installed copy, and of the chosen folder if it is another one, aside,
; so that nothing of them is in the way. When a file does not move, everything goes back as it
; was; the user may close the program that holds it and retry, else the setup ends with 2.
Function MoveOldCopyAside
  ${Do}
    StrCpy $OldAside ""
    StrCpy $FolderAside ""
    StrCpy $BusyFile ""
    ${If} $OldFolder != ""
      !insertmacro OwnFolder $OldAside "$OldFolder" "old"
      !insertmacro MoveAside "$OldFolder" "$OldAside"
    ${EndIf}
    ${If} $BusyFile == ""
    ${AndIf} $OldFolder != $INSTDIR
      !insertmacro OwnFolder $FolderAside "$INSTDIR" "old"
      !insertmacro MoveAside "$INSTDIR" "$FolderAside"
      ${If} $BusyFile != ""
        Push $BusyFile
        !insertmacro MoveBack "$OldAside" "$OldFolder"
        Pop $BusyFile
      ${EndIf}
    ${EndIf}
    ${If} $BusyFile == ""
      Return
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FileInUse)" /SD IDCANCEL IDRETRY`
      Call RemoveStage
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
FunctionEnd

; The old files, once the new copy is whole: the old uninstaller removes its own from where they
; wait (in place, /upgrade: it leaves its own file, and the entry and shortcut are written anew
; after it), then what it left (files the user put into the folder) goes back beside the new copy;
; the old files that the new copy replaced go.
!macro RemoveAside ASIDE FOLDER
  ${If} "${ASIDE}" != ""
    ${If} ${FileExists} "${ASIDE}\Uninstall.exe"
      ExecWait '"${ASIDE}\Uninstall.exe" /S /upgrade _?=${ASIDE}'
    ${EndIf}
    StrCpy $MoveFrom "${ASIDE}"
    StrCpy $MoveTo "${FOLDER}"
    StrCpy $MoveMode "leftovers"
    Call MoveTree
    StrCpy $MoveFrom "${ASIDE}"
    Call RemoveEmptyFolders
  ${EndIf}
!macroend

; Moves the file FILE (a path inside the folder) from the staging folder into its place.
!macro Commit FILE
  Rename "$Stage\${FILE}" "$INSTDIR\${FILE}"
!macroend

; The new files are first written beside the installed copy, which stays whole and working
; until they are all in: a failure or an abort up to there leaves it as it was. Then the old
; files move aside, the new ones into their places, and only then do the old ones go; a file
; that does not move puts everything back where it was.
Section
  !insertmacro WaitUntilAllClosed Nop
  !insertmacro OwnFolder $Stage "$INSTDIR" "setup"
  RMDir /r "$Stage"
  ClearErrors
  !include "${STAGE_FILES}"
  WriteUninstaller "$Stage\Uninstall.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
    Abort
  ${EndIf}

  SetOutPath "$INSTDIR"  ; the working folder, no longer inside the staging folder
  !insertmacro WaitUntilAllClosed "Call RemoveStage"
  !insertmacro InstalledFolder
  StrCpy $OldFolder $R7
  Call MoveOldCopyAside
  ClearErrors
  !include "${COMMIT_FILES}"
  !insertmacro Commit "Uninstall.exe"
  ${If} ${Errors}
    ; The new files go back to the staging folder, which goes, and the old ones to their places.
    StrCpy $MoveFrom "$INSTDIR"
    StrCpy $MoveTo "$Stage"
    StrCpy $MoveMode "back"
    Call MoveTree
    !insertmacro MoveBack "$FolderAside" "$INSTDIR"
    !insertmacro MoveBack "$OldAside" "$OldFolder"
    MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
    Abort
  ${EndIf}
  RMDir /r "$Stage"
  !insertmacro RemoveAside "$FolderAside" "$INSTDIR"
  !insertmacro RemoveAside "$OldAside" "$OldFolder"
  ${If} $OldFolder != ""
    StrCpy $MoveFrom "$OldFolder"
    Call RemoveEmptyFolders
    ${If} $OldFolder != $INSTDIR
      RMDir "$OldFolder"
    ${EndIf}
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
; status: 0, or 2 while a program of ours runs or a file of the folder is held by another one.
; Run in place, it cannot delete its own file, so it leaves that to a copy of itself started with
; /cleanup, which waits until it has ended; so does the copy that NSIS started in the temporary
; folder, which names its own file with /runner=. A setup that upgrades runs it with /upgrade on the
; old files it has moved aside, while it holds the setups' mutex itself.
Function un.onInit
  ${GetOptions} $CMDLINE "/cleanup" $0
  ${IfNot} ${Errors}
    Call un.RemoveUninstaller
    Call un.RemoveRunner
    ; This copy goes when Windows next starts, where the user may have that done.
    Delete /REBOOTOK "$EXEPATH"
    Quit
  ${EndIf}
  ${GetOptions} $CMDLINE "/upgrade" $0
  ${If} ${Errors}
    !insertmacro TakeSetupLock
  ${EndIf}
  !insertmacro WaitUntilClosed "$INSTDIR" Nop
FunctionEnd

; Deletes the copy that NSIS made to run the uninstaller from the temporary folder (/runner=,
; its folder and file there: ~nsu<N>.tmp\Un.exe) as soon as it has ended (within 30 s), and
; that folder.
Function un.RemoveRunner
  ClearErrors
  ${GetOptions} $CMDLINE "/runner=" $2
  StrCpy $3 $2 4
  ${If} ${Errors}
  ${OrIf} $3 != "~nsu"
    Return
  ${EndIf}
  ${WordFind} "$2" ".." "E+1" $3
  ${IfNot} ${Errors}  ; no way out of the temporary folder
    Return
  ${EndIf}
  ${For} $1 1 300
    Delete "$TEMP\$2"
    ${IfNot} ${FileExists} "$TEMP\$2"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  ${GetParent} "$TEMP\$2" $3
  RMDir "$3"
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

Var UninstallAside  ; where the files wait until all of them have moved

; Each file the installer made moves aside first (UninstallFile); a folder it made is removed
; when it is left empty (UninstallFolder).
!macro AsideFile FILE
  ${If} $BusyFile == ""
  ${AndIf} ${FileExists} "$INSTDIR\${FILE}"
    ${GetParent} "$UninstallAside\${FILE}" $R8
    CreateDirectory "$R8"
    ClearErrors
    Rename "$INSTDIR\${FILE}" "$UninstallAside\${FILE}"
    ${If} ${Errors}
      StrCpy $BusyFile "$INSTDIR\${FILE}"
    ${EndIf}
  ${EndIf}
!macroend
!macro RemoveFolder FOLDER
  RMDir "$INSTDIR\${FOLDER}"
!macroend

; Removes exactly what the installer made, and only when all of it can go: its files move aside
; one by one (a file another program holds open puts them all back, and the uninstaller asks to
; close it, or ends with 2), then go, then each folder if it is empty, so a file the user put
; into the program folder stays, and the folder with it.
Section "Uninstall"
  !insertmacro WaitUntilClosed "$INSTDIR" Nop
  ${Do}
    !insertmacro OwnFolder $UninstallAside "$INSTDIR" "uninstall"
    StrCpy $BusyFile ""
    !define UninstallFile "!insertmacro AsideFile"
    !define UninstallFolder ";"
    !include "${UNINSTALL_FILES}"
    !undef UninstallFile
    !undef UninstallFolder
    ${If} $BusyFile == ""
      ${Break}
    ${EndIf}
    Push $BusyFile
    StrCpy $MoveFrom "$UninstallAside"
    StrCpy $MoveTo "$INSTDIR"
    StrCpy $MoveMode "back"
    Call un.MoveTree
    StrCpy $MoveFrom "$UninstallAside"
    Call un.RemoveEmptyFolders
    Pop $BusyFile
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FileInUse)" /SD IDCANCEL IDRETRY`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
  SetOutPath "$TEMP"
  RMDir /r "$UninstallAside"
  !define UninstallFile ";"
  !define UninstallFolder "!insertmacro RemoveFolder"
  !include "${UNINSTALL_FILES}"
  !undef UninstallFile
  !undef UninstallFolder
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "${UNINSTALL_KEYS}"
  ; A setup that upgrades deletes Uninstall.exe itself.
  ${GetOptions} $CMDLINE "/upgrade" $0
  ${If} ${Errors}
    GetTempFileName $0
    CopyFiles /SILENT /FILESONLY "$EXEPATH" "$0"
    ${If} "$EXEDIR" == "$INSTDIR"
      Exec '"$0" /cleanup _?=$INSTDIR'
    ${Else}
      ${GetFileName} "$EXEDIR" $1
      Exec '"$0" /cleanup /runner=$1\$EXEFILE _?=$INSTDIR'
    ${EndIf}
  ${EndIf}
SectionEnd
