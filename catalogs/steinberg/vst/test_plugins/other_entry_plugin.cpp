// A library of the test whose only entry has another name: not listed.
extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void* host) { return host; }
