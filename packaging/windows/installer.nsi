; The Windows installer: every bundle into %CommonProgramFiles%\VST3, where 64-bit hosts look
; for VST 3 plug-ins, the programs, notices and the uninstaller into %ProgramFiles%\vxm Barvox,
; and an entry among the installed programs. /S runs it, and the uninstaller, silently.
; scripts/package.sh runs makensis with VERSION, STAGE (the files, with shipped.nsh naming
; them) and OUTFILE defined.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The files get the installation's time, not the build's, so the installer's bytes depend on
; the files' contents only.
SetDateSave off

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vxm Barvox"

Name "vxm Barvox ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\vxm Barvox"
LicenseData "${STAGE}/LICENSE.txt"

Page license
Page instfiles
UninstPage instfiles

!include "${STAGE}/shipped.nsh"

Section
  SetShellVarContext all
  SetRegView 64
  !insertmacro InstallShipped
  SetOutPath "$INSTDIR"
  File "${STAGE}/LICENSE.txt" "${STAGE}/NOTICE.txt" "${STAGE}/README.md"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "vxm Barvox"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "vxm"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  !insertmacro RemoveShipped
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\NOTICE.txt"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
