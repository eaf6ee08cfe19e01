#pragma once
// The platform's application object and event loop.

namespace quovex::native {

// Creates the application object once; later calls do nothing. `argc` and `argv` must outlive it.
void create_application(int& argc, char** argv);
bool application_exists();
// Runs the event loop until the last window closes or quit_application() is called.
int run_application();
void quit_application();
// SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C in a terminal) end the event loop
// as a normal quit does, so the program closes its windows and exits with status 0.
void quit_on_termination_signals();
// A termination signal arrived: the session or the system is ending, and every window closes.
bool shutting_down();
// Delivers the events that are waiting, without blocking.
void process_pending_events();

}  // namespace quovex::native
