// Sanitizer builds only: libraries stay loaded once loaded. SDL's video drivers load
// Mesa's GL and DRI drivers and unload them at the end; the leak check after that
// can name neither the code that allocated nor the globals that still point at its
// blocks, and reports them as leaks of no module. Defined in the program, this
// dlclose takes the place of the C library's for every library.

extern "C" int dlclose(void*) {
    return 0;
}
