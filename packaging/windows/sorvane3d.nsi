; The Windows installer of Sorvane 3D, built by CMake's "installer" target with Debian's makensis:
;   makensis -DVERSION=x.y.z -DSCR=<Sorvane3D.scr> -DSOURCE_DIR=<checkout> -DOUTFILE=<setup.exe>
; It copies the saver to the 64-bit system folder (where the screen-saver settings look), puts
; a read-me and the uninstaller in "Program Files\Quillfen\Sorvane3D" (the folder the settings
; dialog opens the read-me from) and registers the uninstaller with Add/Remove Programs.
; Optionally it makes the saver the current one: the "current screen saver" component, or
; /CURRENT on the command line (also with /S). The user's settings are kept on uninstall.

!macro RequireDefine NAME
  !ifndef ${NAME}
    !error "define ${NAME} (-D${NAME}=...)"
  !endif
!macroend
!insertmacro RequireDefine VERSION
!insertmacro RequireDefine SCR
!insertmacro RequireDefine SOURCE_DIR
!insertmacro RequireDefine OUTFILE

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Sorvane 3D"
!define DESCRIPTION "Sorvane Ellivar 3D"
!define MAKER "Quillfen"
!define SCR_NAME "Sorvane3D.scr"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane3D"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${MAKER}\Sorvane3D"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Sorvane 3D developers"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define MUI_ICON "${SOURCE_DIR}\resources\icons\sorvane3d.ico"
!define MUI_UNICON "${SOURCE_DIR}\resources\icons\sorvane3d.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\readme.htm"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_LICENSE "${SOURCE_DIR}\LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "${DESCRIPTION} (required)" SecSaver
  SectionIn RO
  SetRegView 64
  SetOutPath "$SYSDIR"
  File "/oname=${SCR_NAME}" "${SCR}"
  SetOutPath "$INSTDIR"
  File "${SOURCE_DIR}\packaging\windows\readme.htm"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\${SCR_NAME},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\readme.htm"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$SYSDIR" "/M=${SCR_NAME} /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Make it the current screen saver" SecCurrent
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\${SCR_NAME}"
  ; SPI_SETSCREENSAVEACTIVE on, stored (ScreenSaveActive "1") and announced to running programs.
  System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)"
SectionEnd

; A 64-bit installer starts only on 64-bit Windows, so there is no check for it here.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CURRENT" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecCurrent}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetRegView 64
  ; The current screen saver is forgotten only when it is this file, under its long name or the
  ; short one the screen-saver settings may have stored (the comparison ignores case).
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 "$SYSDIR\${SCR_NAME}"
  ${If} $0 != ""
    ${If} $0 == "$SYSDIR\${SCR_NAME}"
    ${OrIf} $0 == $1
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}
  Delete "$SYSDIR\${SCR_NAME}"
  Delete "$INSTDIR\readme.htm"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
