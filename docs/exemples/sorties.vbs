' Piloter les sorties : la sortie analogique SA0 et les sorties binaires, relues sur les entrées.
' (Reliez SA0 à EA1 ; le pilote de simulation le fait de lui-même.)
'   cscript //nologo sorties.vbs
Option Explicit
Dim nydra
Set nydra = CreateObject("ZAVOVO.nydra")
WScript.Echo "SA(0, 200) rend " & nydra.SA(0, 200)          ' niveau 0 à 255
WScript.Echo "EA1 lit " & nydra.LireEA(1) \ 256 & " / 255"
WScript.Echo "SB(3, 1) rend " & nydra.SB(3, 1)              ' sortie binaire 3 à 1
WScript.Echo "LireEB(3) : " & nydra.LireEB(3)
WScript.Echo "SBloc(5) rend " & nydra.SBloc(5)              ' toutes les sorties binaires : 101
WScript.Echo "LireEBloc : " & nydra.LireEBloc()
WScript.Echo "SA(0, 0) rend " & nydra.SA(0, 0) & ", SBloc(0) rend " & nydra.SBloc(0)
