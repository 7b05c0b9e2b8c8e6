' Choisir le calibre d'une KRV : calibre, puis voie (l'affectation de voie recalcule l'échelle).
'   cscript //nologo calibre_krv.vbs
Option Explicit
Dim nydra, brut
Set nydra = CreateObject("ZAVOVO.nydra")
brut = nydra.valeur            ' se connecte : le calibre ne s'applique qu'à une KRV connectée
nydra.calibre = 3              ' c1V : ±1 V
nydra.voie = 0                 ' EA0 avec ce calibre : l'échelle devient -1 V .. +1 V
WScript.Echo "typeNydra " & nydra.typeNydra & ", calibre " & nydra.calibre & " : CalMin = " & nydra.CalMin & ", CalMax = " & nydra.CalMax
WScript.Echo "EA0 : " & nydra.valeur & " soit " & nydra.valgrandeur & " V"
nydra.ChangeCalibreKRV 0, 1    ' c10v sur EA1, une autre voie que la voie choisie
