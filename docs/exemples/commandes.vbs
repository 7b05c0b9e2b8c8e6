' Dialoguer avec l'interface : une commande par emettre, sa réponse par recevoir ;
' puis l'usage exclusif de l'interface.
'   cscript //nologo commandes.vbs
Option Explicit
Dim nydra, commande, n, reponse, recus
Set nydra = CreateObject("ZAVOVO.nydra")
commande = "ID?" & vbCr        ' la fin de ligne termine la commande
n = Len(commande)
WScript.Echo "emettre : " & nydra.emettre(commande, n) & " octets pris"
reponse = Space(80)            ' la place pour la réponse
n = 80
recus = nydra.recevoir(reponse, n)
WScript.Echo "recevoir : " & recus & " octets : " & Trim(Replace(Left(reponse, recus), vbCr, ""))
WScript.Echo "Monopoliser : " & nydra.Monopoliser()
WScript.Echo "Liberer : " & nydra.Liberer()
