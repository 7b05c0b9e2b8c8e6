' Creates the control by its ProgID and reads its current channel (EA0), showing the reading or
' the automation error that it gives (Wine's cscript shows no error of a script).
'   cscript //nologo create_and_read.vbs
Option Explicit

Dim nydra
Set nydra = CreateObject("ZAVOVO.nydra")
WScript.Echo "created: " & TypeName(nydra)

On Error Resume Next
Dim raw
raw = nydra.valeur
If Err.Number = 0 Then
    WScript.Echo "read: " & raw
Else
    WScript.Echo "error " & Err.Number & ": " & Err.Description
End If
