; The Windows installer of Trasvelo.
;
; Installs, per user by default, into a folder the user can write: the
; timetabling program reads a hosted run's result from Velmora.ini in
; Trasvelo's own folder, which a standard user cannot write under Program
; Files. The directory page lets the user pick another folder, such as the
; timetabling program's own. The uninstaller removes exactly the files the
; installer wrote, its Start-menu entry and its registry key, and the folder
; only when nothing else is left in it (Velmora.ini, other programs' files).
;
; Defined by the build (instalador/CMakeLists.txt):
;   VERSION          the program's version, as in the file name
;   VERSION_ARCHIVO  the same in four numbers, for the version resource
;   ARCHIVOS         the generated list of files (archivos.nsh)
;   SALIDA           the installer's path
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include "${ARCHIVOS}"

!define CLAVE "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trasvelo"
!define DESINSTALADOR "desinstalar-trasvelo.exe"

Name "Trasvelo ${VERSION}"
OutFile "${SALIDA}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Trasvelo"
; A reinstallation or update goes where the last one went.
InstallDirRegKey HKCU "${CLAVE}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_ARCHIVO}"
VIAddVersionKey /LANG=0 "ProductName" "Trasvelo"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalación de Trasvelo"
VIAddVersionKey /LANG=0 "CompanyName" "Proyecto Trasvelo"
VIAddVersionKey /LANG=0 "LegalCopyright" "Proyecto Trasvelo"

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "Trasvelo se instala para este usuario en una carpeta en la que pueda escribir: el programa de horarios lee el resultado de cada proceso del archivo Velmora.ini de esa carpeta. Para usarlo junto al programa de horarios puede elegir la carpeta de ese programa."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

Section "Trasvelo"
  SetShellVarContext current
  ; A folder that cannot be written ends the installation with exit code 2,
  ; before any entry points at it.
  ClearErrors
  SetOutPath "$INSTDIR"
  !insertmacro TrasveloInstalar
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"
  IfErrors 0 +2
    Abort "No se ha podido escribir en $INSTDIR."
!ifdef TRASVELO_VENTANA
  CreateShortCut "$SMPROGRAMS\Trasvelo.lnk" "$INSTDIR\${TRASVELO_VENTANA}"
!endif
  WriteRegStr HKCU "${CLAVE}" "DisplayName" "Trasvelo"
  WriteRegStr HKCU "${CLAVE}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLAVE}" "Publisher" "Proyecto Trasvelo"
  WriteRegStr HKCU "${CLAVE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLAVE}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKCU "${CLAVE}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
!ifdef TRASVELO_VENTANA
  WriteRegStr HKCU "${CLAVE}" "DisplayIcon" "$INSTDIR\${TRASVELO_VENTANA}"
!endif
  WriteRegDWORD HKCU "${CLAVE}" "NoModify" 1
  WriteRegDWORD HKCU "${CLAVE}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${CLAVE}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The entries first, so that the list of programs never shows one whose
  ; files are half gone; the folder last.
  DeleteRegKey HKCU "${CLAVE}"
!ifdef TRASVELO_VENTANA
  Delete "$SMPROGRAMS\Trasvelo.lnk"
!endif
  !insertmacro TrasveloBorrar
  Delete "$INSTDIR\${DESINSTALADOR}"
  ; Only when empty: the folder may be the timetabling program's.
  RMDir "$INSTDIR"
SectionEnd
