// A plug-in library of the test: its entry is the function "main" (named
// through the assembler, as plug-ins do, since it is not a program's main).
extern "C" void* plugin_entry(void* host) __asm__("main");
extern "C" __attribute__((visibility("default"))) void* plugin_entry(void* host) { return host; }
