; The per-user installer of zelmana: no administrator rights, a Start-menu entry, and an
; uninstaller that removes what was installed and nothing else (saves and options stay).
; scripts/windows.sh passes VERSION, STAGE (the unpacked folder), UNINSTALL_LIST and OUTFILE.
; A 64-bit installer for a 64-bit program.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

Name "zelmana ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\zelmana"
InstallDirRegKey HKCU "Software\zelmana" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zelmana"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "zelmana"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\zelmana.lnk" "$INSTDIR\zelmana.exe"
  WriteRegStr HKCU "Software\zelmana" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "zelmana"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the zelmana authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zelmana.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\zelmana.lnk"
  ; The installed files one by one: anything the player put here, a save among them, stays,
  ; and so does %APPDATA%\zelmana.
!include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\zelmana"
SectionEnd
