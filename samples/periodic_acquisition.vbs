' periodic_acquisition.vbs - periodic measurement with the event TimerNydra: the control measures
' its channel every Interval milliseconds and raises TimerNydra(valeur, valgrandeur, tps) after
' each measurement, with the raw reading, the physical value and the time in milliseconds.
'
'   cscript //nologo periodic_acquisition.vbs [count [period_ms]]      (10 and 100 by default)
'
' The event reaches a script whose host connects it (WScript.ConnectObject) and lets the control's
' timer tick while the script waits (WScript.Sleep processes window messages): Windows' cscript
' and wscript do both. Wine's cscript (8.0) has neither ConnectObject nor Sleep; there the script
' says so and reads valeur at the same pace instead, which measures the same way without the
' event. (A compiled host can always have the event: see periodic_acquisition.cpp.)
Option Explicit

Dim count, period
count = 10
period = 100
If WScript.Arguments.Count > 0 Then count = CLng(WScript.Arguments(0))
If WScript.Arguments.Count > 1 Then period = CLng(WScript.Arguments(1))

Dim nydra, received
received = 0
Set nydra = CreateObject("ZAVOVO.nydra")
nydra.voie = 0                 ' EA0, and its scale (ticks do not recalibrate)
nydra.Temps = 0                ' times count from now

' Called by the control after each measurement. The arguments are by reference: a value assigned
' to valgrandeur or tps stays in the control.
Sub nydra_TimerNydra(valeur, valgrandeur, tps)
    received = received + 1
    Show received, valeur, valgrandeur, tps
End Sub

Sub Show(number, raw, value, milliseconds)
    WScript.Echo number & ": raw " & raw & ", " & value & " " & nydra.NomUnite & " at " & milliseconds & " ms"
End Sub

' True when the host connects the event and can wait while the control's timer ticks.
Function HostDeliversEvents()
    On Error Resume Next
    WScript.ConnectObject nydra, "nydra_"
    If Err.Number = 0 Then
        WScript.Sleep 0
        If Err.Number <> 0 Then WScript.DisconnectObject nydra
    End If
    HostDeliversEvents = (Err.Number = 0)
    On Error GoTo 0
End Function

If HostDeliversEvents() Then
    WScript.Echo "measuring every " & period & " ms, by the event TimerNydra"
    nydra.Interval = period    ' starts the measurements
    Do While received < count
        WScript.Sleep 10       ' the ticks come while the script waits
    Loop
    nydra.Interval = 0         ' stops them
Else
    WScript.Echo "this host does not deliver events: reading valeur every " & period & " ms instead"
    Dim i, raw, start
    For i = 1 To count
        start = Timer
        raw = nydra.valeur     ' one measurement, as a tick makes
        Show i, raw, nydra.valgrandeur, nydra.Temps
        Do While Timer >= start And Timer - start < period / 1000
        Loop                   ' no Sleep in this host: wait by watching the clock
    Next
End If
WScript.Echo "done"
