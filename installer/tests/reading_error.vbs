' Creates the control by its ProgID and reads a channel, showing the automation error that the
' reading gives instead of stopping at it (Wine's cscript shows no error of a script).
'   cscript //nologo reading_error.vbs
Option Explicit

Dim nydra
Set nydra = CreateObject("ZAVOVO.nydra")
WScript.Echo "created: " & TypeName(nydra)

On Error Resume Next
Dim raw
raw = nydra.valeur
WScript.Echo "error " & Err.Number & ": " & Err.Description
