' set_output.vbs - drives the outputs of the NYDRA interface through the nydraX1 control: analog
' output SA0 to a level, binary output SB0 on, then reads inputs EA1 and the binary block, where
' a wire from SA0 to EA1 (the stand-in driver of sim/ loops them inside) shows the level again.
'
'   cscript //nologo set_output.vbs [level]
'
' level: 0 to 255 (128 by default). The methods return the driver's result: 0 when done, a
' negative code otherwise. Needs nydraX1.ocx registered and nydracomm32.dll, as read_channel.vbs.
Option Explicit

Dim level
level = 128
If WScript.Arguments.Count > 0 Then level = CLng(WScript.Arguments(0))

Dim nydra
Set nydra = CreateObject("ZAVOVO.nydra")

WScript.Echo "SA(0, " & level & ") returns " & nydra.SA(0, level)
WScript.Echo "SB(0, 1) returns " & nydra.SB(0, 1)
' The 16-bit reading of EA1 divided by 256, as the demonstration program shows EA0.
WScript.Echo "EA1 reads " & nydra.LireEA(1) & ", that is " & nydra.LireEA(1) \ 256 & " / 255"
WScript.Echo "binary block reads " & nydra.LireEBloc()
WScript.Echo "SA(0, 0) returns " & nydra.SA(0, 0)
WScript.Echo "SB(0, 0) returns " & nydra.SB(0, 0)
