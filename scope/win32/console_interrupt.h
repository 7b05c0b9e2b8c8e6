// Ctrl+C, Ctrl+Break and the closing of the console that started an unattended recording: each
// is handed to the window as ScopeWindow::kInterrupt, which saves and ends the run. The system
// calls the handler on a thread of its own and ends the process once a close, log-off or
// shutdown event's handler returns, so the handler waits (a few seconds at most) for the save.
#pragma once

#include <windows.h>

namespace scope {

// Attaches to the console of the program that started this one, if any, and hands its events
// to `window`. False when there is no console to listen to.
bool ListenToConsole(HWND window);

// Where the handler sends the events, without a console (ListenToConsole does this too). For
// the tests, which have no console to attach to.
void HandConsoleEventsTo(HWND window);

// The window's run has saved what it recorded: a waiting handler may let the process end.
void ConsoleRunSaved();

// What the handler does with an event, apart from the system: true when it is handled (posted
// to the window, and for the events that end the process, waited for). Exposed for the tests.
BOOL HandleConsoleEvent(DWORD event);

}  // namespace scope
