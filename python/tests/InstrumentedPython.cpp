// The Python interpreter as a program of the thread-sanitized build, for the package's thread tests. The
// system's python3 is not instrumented, and with the sanitizer's runtime preloaded it stops at once; here the
// runtime is in the program from its start, and libpython's locking goes through the runtime's pthread
// interceptors, so the sanitizer sees how the interpreter's lock orders the threads that call the module.
#include <Python.h>

int main(int argc, char** argv) { return Py_BytesMain(argc, argv); }
