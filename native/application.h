#pragma once
// The platform's application object and event loop.

namespace quovex::native {

// Creates the application object once; later calls do nothing. `argc` and `argv` must outlive it.
void create_application(int& argc, char** argv);
bool application_exists();
// Runs the event loop until the last window closes or quit_application() is called.
int run_application();
void quit_application();
// Delivers the events that are waiting, without blocking.
void process_pending_events();

}  // namespace quovex::native
