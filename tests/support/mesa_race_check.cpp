// For the tests that draw through Mesa: its threads hand work to each other through futexes of
// their own, which ThreadSanitizer cannot see, so the locks they take look like races to it.
// Calls into the system from Mesa's libraries are left out of the race check; everything the
// tests' own code does stays in it.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:swrast_dri.so\n"
           "called_from_lib:libOSMesa.so.8\n"
           "called_from_lib:libEGL_mesa.so.0\n"
           "called_from_lib:libglapi.so.0\n"
           "called_from_lib:libLLVM-15.so.1\n";
}
