// The sanitizers' run-time options for the sanitized test builds (cmake/Sanitizers.cmake links
// this into each of their executables): the first report ends the process with a failure, so
// it fails the test; the environment's *SAN_OPTIONS still come after these.

const char* __asan_default_options(void) {
  return "halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
         ":detect_stack_use_after_return=1";
}

const char* __ubsan_default_options(void) { return "halt_on_error=1:abort_on_error=1:print_stacktrace=1"; }

const char* __tsan_default_options(void) { return "halt_on_error=1:abort_on_error=1:second_deadlock_stack=1"; }

// Only libraries we don't own, each with its reason.
const char* __tsan_default_suppressions(void) {
  return
      // GLib locks with futexes that ThreadSanitizer cannot see, so its own memory, handed
      // between its threads under those locks, reads as raced; our hand-overs through it are
      // annotated (src/platform/gtk/gtk_loop.cpp).
      "called_from_lib:libglib-2.0.so.0\n";
}
