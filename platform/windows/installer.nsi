; The Windows installer, made with NSIS (Debian: nsis) by platform/windows/program.cmake:
; korvalen.exe and its data in Program Files (x86)\Korvalen, a Start-menu entry
; that starts the program in the user's Pictures folder, and an uninstall entry
; whose uninstaller takes away exactly what this installer put there, no more.
; makensis defines: VERSION (1.0.0), VERSION_NUMBERS (1.0.0.0), PROGRAM, DATA, ICON, OUTFILE.
Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvalen"
!define PUBLISHER "Korvalen developers"
!define COPYRIGHT "Copyright (C) the Korvalen developers"

Name "Korvalen"
OutFile "${OUTFILE}"
; A 32-bit installer's $PROGRAMFILES is Program Files (x86) on 64-bit Windows.
; Run again, or over an older version, it goes where the last one went.
InstallDir "$PROGRAMFILES\Korvalen"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey "ProductName" "Korvalen"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "Korvalen ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The data files, one list for installing and removing them.
!macro DataFiles Action
  !insertmacro ${Action} "textura.JPG"
  !insertmacro ${Action} "font.bmp"
  !insertmacro ${Action} "FONT-LICENSE"
!macroend
!macro InstallDataFile Name
  File "${DATA}/${Name}"
!macroend
!macro RemoveDataFile Name
  Delete "$INSTDIR\data\${Name}"
!macroend

Section
  ; The Start menu of every user.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=korvalen.exe" "${PROGRAM}"
  SetOutPath "$INSTDIR\data"
  !insertmacro DataFiles InstallDataFile
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; A shortcut's working directory is $OUTDIR, set here without creating it: the
  ; Pictures folder of whoever starts the entry (expanded at the start), where
  ; F12's screenshots are found. The data then comes from the program's folder.
  StrCpy $OUTDIR "%USERPROFILE%\Pictures"
  CreateShortcut "$SMPROGRAMS\Korvalen.lnk" "$INSTDIR\korvalen.exe" "" "$INSTDIR\korvalen.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Korvalen"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvalen.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Apps & features reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Korvalen.lnk"
  !insertmacro DataFiles RemoveDataFile
  Delete "$INSTDIR\korvalen.exe"
  Delete "$INSTDIR\uninstall.exe"
  ; Folders only when empty: what the user put there stays, and so does its folder.
  RMDir "$INSTDIR\data"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
