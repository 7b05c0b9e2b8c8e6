' Une voie que l'interface n'a pas : aucune erreur, mais un code d'échec (-3) à la lecture.
'   cscript //nologo voie_hors_modele.vbs
Option Explicit
Dim nydra
Set nydra = CreateObject("ZAVOVO.nydra")
nydra.voie = 12                ' EAD0, transmis au pilote tel quel : la KRT ne l'a pas
WScript.Echo "voie = 12 sur une KRT : valeur lit " & nydra.valeur & " (typeNydra = " & nydra.typeNydra & ")"
nydra.voie = 99                ' aucune entrée n'a ce code : lecture 0, sans appel au pilote
WScript.Echo "voie = 99 : voie vaut " & nydra.voie & ", valeur lit " & nydra.valeur
WScript.Echo "LireEF(3) : " & nydra.LireEF(3) & ", SA(5, 100) : " & nydra.SA(5, 100)
nydra.voie = 0
WScript.Echo "voie = 0 : lecture " & nydra.valeur & " (typeNydra = " & nydra.typeNydra & ")"
nydra.voie = 99                ' une fois connecté, ramené sur la dernière voie du modèle
WScript.Echo "voie = 99 une fois connecte : voie vaut " & nydra.voie
