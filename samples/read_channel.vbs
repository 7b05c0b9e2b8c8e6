' read_channel.vbs - reads one input of the NYDRA interface through the nydraX1 control and shows
' the raw reading, the physical quantity with its name, symbol and unit, and the time of the
' reading.
'
'   cscript //nologo read_channel.vbs [channel]
'
' channel: a channel code, 0 (EA0, the default) to 20 (EF3); see the enumeration voiesKRT.
' Needs nydraX1.ocx registered (regsvr32 nydraX1.ocx) and the interface's driver library
' nydracomm32.dll where programs find it (beside the program, in the system folder or in the
' current folder). With the stand-in driver of sim/ it reads the simulated interface.
Option Explicit

Dim channel
channel = 0
If WScript.Arguments.Count > 0 Then channel = CLng(WScript.Arguments(0))

Dim nydra
Set nydra = CreateObject("ZAVOVO.nydra")

nydra.voie = channel           ' selects the input and its scale
nydra.Temps = 0                ' times count from now
Dim raw
raw = nydra.valeur             ' one measurement: connects on first use, dates the reading

WScript.Echo "interface: " & nydra.ROM & " (model " & nydra.typeNydra & ")"
WScript.Echo "channel:   " & nydra.voie
WScript.Echo "raw:       " & raw
WScript.Echo "quantity:  " & nydra.NomGrandeur & " " & nydra.NomSymbole & " = " & nydra.valgrandeur & " " & nydra.NomUnite
WScript.Echo "scale:     " & nydra.CalMin & " to " & nydra.CalMax & " " & nydra.NomUnite
WScript.Echo "time:      " & nydra.Temps & " ms"
' A raw reading without scale, text or time: LireEA for the analog inputs 0 to 15.
If channel < 16 Then WScript.Echo "LireEA:    " & nydra.LireEA(channel)
