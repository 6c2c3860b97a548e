#pragma once

// The window classes and control identifiers of the Win32 windows, by which
// the tests' driver finds them too. Plain macros: the resource compiler
// reads this file as well.

// Resources.
#define TRASVELO_ICONO 1

// The main window's controls.
#define ID_BEXPORTAR 101
#define ID_BIMPORTAR 102
#define ID_BCLOSE 103
#define ID_BUTTON1 104
#define ID_LABEL1 105
#define ID_LABEL3 106
#define ID_LABEL4 107

// The time-frame chooser's controls.
#define ID_BITBTNCONTINUAR 201
#define ID_COMBOBOXPLANTILLA 202
#define ID_LISTBOX1 203
#define ID_LISTBOX2 204
#define ID_LABELPLANTILLAS 205
#define ID_LABELSELEC 206
#define ID_LABELMARCOS 207
#define ID_LABELHORAS 208
#define ID_LABELNOMBRE 209
#define ID_LABELPLANFEC1 210
#define ID_LABELPLANFEC2 211

// The end message with its report, and the report window.
#define ID_INFORME_MENSAJE 301
#define ID_INFORME_ICONO 302
#define ID_INFORME_ACEPTAR 303
#define ID_INFORME_VER 304
#define ID_INFORME_EXPLICACION 305
#define ID_INFORME_ARBOL 306
#define ID_INFORME_GUARDAR 307
#define ID_INFORME_COPIAR 308
#define ID_INFORME_CERRAR 309

// The main window's menu.
#define ID_RESTAURAR_COPIA 401

// The two answers of a question (a task dialog).
#define ID_PREGUNTA_SI 501
#define ID_PREGUNTA_NO 502

#define CLASE_TMFORM L"TrasveloTMForm"
#define CLASE_TPLANTILLAS L"TrasveloTPlantillas"
#define CLASE_MENSAJE L"TrasveloMensaje"
#define CLASE_INFORME L"TrasveloInforme"
