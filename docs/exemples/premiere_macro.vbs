' Première macro : lit l'entrée EA0 et affiche la tension mesurée.
'   cscript //nologo premiere_macro.vbs
Option Explicit
Dim nydra, brut
Set nydra = CreateObject("ZAVOVO.nydra")
nydra.voie = 0                 ' l'entrée EA0 (constante EA0 de voiesKRT)
brut = nydra.valeur            ' une mesure : se connecte à l'interface la première fois
WScript.Echo "Lecture brute : " & brut & " (sur 0..65535)"
WScript.Echo nydra.NomGrandeur & " " & nydra.NomSymbole & " = " & nydra.valgrandeur & " " & nydra.NomUnite
