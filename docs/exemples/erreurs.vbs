' Intercepter les erreurs du contrôle : Err.Number et Err.Description.
'   cscript //nologo erreurs.vbs
Option Explicit
Dim nydra
Set nydra = CreateObject("ZAVOVO.nydra")

On Error Resume Next
nydra.voie = 40000             ' hors des entiers 16 bits : erreur 6
WScript.Echo "voie = 40000 : erreur " & Err.Number & " (" & Err.Description & ")"
Err.Clear

nydra.voie = 0
nydra.Interval = -5            ' un intervalle que la minuterie refuse : erreur 380
WScript.Echo "Interval = -5 : erreur " & Err.Number & " (" & Err.Description & ")"
Err.Clear
On Error GoTo 0

WScript.Echo "Interval vaut toujours " & nydra.Interval
