// For the tests on an X display: the X and OpenGL libraries keep memory for the life of the
// process, and some of them are unloaded before the leak check could name them. Leaks are
// looked for in the other tests; memory faults and undefined behaviour are caught here too.
extern "C" int __lsan_is_turned_off();
extern "C" int __lsan_is_turned_off() {
    return 1;
}
