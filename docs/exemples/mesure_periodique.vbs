' Mesurer régulièrement : cinq mesures de EA0 espacées de 200 ms, datées par Temps.
' (Un hôte qui reçoit les événements utilise plutôt Interval et TimerNydra.)
'   cscript //nologo mesure_periodique.vbs
Option Explicit
Dim nydra, i, debut
Set nydra = CreateObject("ZAVOVO.nydra")
nydra.voie = 0
nydra.Temps = 0                ' l'origine des temps
For i = 1 To 5
    debut = Timer
    WScript.Echo "mesure " & i & " : " & nydra.valeur & " (t = " & nydra.Temps & " ms)"
    Do While Timer >= debut And Timer - debut < 0.2
    Loop                       ' attendre 200 ms (sans WScript.Sleep, absent de certains hôtes)
Next
