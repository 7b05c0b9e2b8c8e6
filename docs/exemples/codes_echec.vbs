' Reconnaître un code d'échec : une lecture négative n'est pas une valeur mais un échec.
'   cscript //nologo codes_echec.vbs
Option Explicit
Dim nydra, brut
Set nydra = CreateObject("ZAVOVO.nydra")
nydra.voie = 0
brut = nydra.valeur
If brut < 0 Then
    WScript.Echo "Lecture impossible : code " & brut & " (typeNydra = " & nydra.typeNydra & ")"
    If brut = -2 Then WScript.Echo "Code -2 : pas d'interface NYDRA (branchez-la, allumez-la)"
Else
    WScript.Echo "Lecture : " & brut
End If
