; The Windows installer of Sorvane 3D, built by CMake's "installer" target with Debian's makensis:
;   makensis -DVERSION=x.y.z -DSCR=<Sorvane3D.scr> -DSOURCE_DIR=<checkout> -DOUTFILE=<setup.exe>
; It copies the saver to the 64-bit system folder (where the screen-saver settings look), puts
; a read-me and the uninstaller in "Program Files\Quillfen\Sorvane3D" (the folder the settings
; dialog opens the read-me from) and registers the uninstaller with Add/Remove Programs.
; Optionally it makes the saver the current one: the "current screen saver" component, or
; /CURRENT on the command line (also with /S); it then remembers the screen saver and
; ScreenSaveActive it found, in the uninstall key, and the uninstaller puts them back while the
; saver is still the current one. The user's settings are kept on uninstall.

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
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen-saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\readme.htm"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

; The MIT licence asks for no agreement: the page only shows it, with the pictures' credits,
; and goes on with Next.
!define MUI_PAGE_HEADER_TEXT "Licence and picture credits"
!define MUI_PAGE_HEADER_SUBTEXT "The licence of ${PRODUCT} and the credits of its pictures."
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the MIT licence; the credits of its pictures follow it."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The same credits are in the read-me, which the last page offers to show. Press Next to go on."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${SOURCE_DIR}\packaging\windows\license.txt"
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
  ; What was there before, kept from the first installation that made it current; a previous
  ; choice of this very file counts as none, since the uninstaller removes the file.
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeCurrent"
  ${If} $0 != 1
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    GetFullPathName /SHORT $2 "$SYSDIR\${SCR_NAME}"
    ${If} $1 == "$SYSDIR\${SCR_NAME}"
    ${OrIf} $1 == $2
      StrCpy $1 ""
    ${EndIf}
    ReadRegStr $3 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" $1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaveActive" $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeCurrent" 1
  ${EndIf}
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

; The finish page's option. Vista and later map desk.cpl's screen-saver page to their own
; screen-saver settings; it only opens them and chooses nothing.
Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

Section "Uninstall"
  SetRegView 64
  ; The current screen saver and ScreenSaveActive are changed only while the current screen saver
  ; is this file, under its long name or the short one the screen-saver settings may have stored
  ; (the comparison ignores case). If the installer made it current, what it found comes back;
  ; ScreenSaveActive only if it is still on, as the installer left it. Otherwise the choice was
  ; the user's: the file goes, so the current screen saver is forgotten and ScreenSaveActive stays.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 "$SYSDIR\${SCR_NAME}"
  ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "MadeCurrent"
  ${If} $0 != ""
    ${If} $0 == "$SYSDIR\${SCR_NAME}"
    ${OrIf} $0 == $1
      ${If} $2 == 1
        ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
        ${If} $3 == ""
          DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${Else}
          WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $3
        ${EndIf}
        ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaveActive"
        ReadRegStr $5 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
        ${If} $5 == "1"
          ${If} $4 == "0"
            ; SPI_SETSCREENSAVEACTIVE off, stored and announced, as it was switched on.
            System::Call "user32::SystemParametersInfoW(i 17, i 0, p 0, i 3)"
          ${ElseIf} $4 == ""
            DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
          ${EndIf}
        ${EndIf}
      ${Else}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Delete "$SYSDIR\${SCR_NAME}"
  Delete "$INSTDIR\readme.htm"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
