' Lire une voie : le modèle, l'échelle, la grandeur et la date de la mesure.
'   cscript //nologo lire_une_voie.vbs
Option Explicit
Dim nydra, brut
Set nydra = CreateObject("ZAVOVO.nydra")
nydra.voie = 2                 ' EA2
nydra.Temps = 0                ' les temps comptent à partir de maintenant
brut = nydra.valeur            ' mesure, étiquette, échelle de la voie, date
WScript.Echo "Interface : " & nydra.ROM & " (typeNydra = " & nydra.typeNydra & ")"
WScript.Echo "Voie " & nydra.voie & " : brut " & brut & ", " & nydra.valgrandeur & " " & nydra.NomUnite
WScript.Echo "CalMin = " & nydra.CalMin & ", CalMax = " & nydra.CalMax & " " & nydra.NomUnite
WScript.Echo "Temps de la mesure : " & nydra.Temps & " ms"
' Une lecture directe, sans échelle ni date : LireEA pour les entrées analogiques 0 à 15.
WScript.Echo "LireEA(2) : " & nydra.LireEA(2)
